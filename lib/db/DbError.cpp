/*
 * Turns failures of SQLite and PostgreSQL into one set of error numbers, so that callers can react
 * alike whichever engine is at work. Each mapper masks the statement first, then picks a number
 * from the engine's code, or from its message where SQLite's code is too general. The engine's
 * code and text travel on in the result, and a condition without a number of its own becomes
 * ErrEngine.
 */
#include "db/DbError.h"

#include <sqlite3.h>

namespace velmarp::db {

// One pass, with inText telling whether the scan is inside quotes. The '?' is written as soon as a
// text opens, so name = 'O''Brien' becomes name = '?', and an empty text gives '?' as well.
QString MaskSqlValues(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    bool inText = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!inText) {
            out += c;
            if (c == QLatin1Char('\'')) { inText = true; out += QLatin1Char('?'); }
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // A doubled quote belongs to the value and does not end it; taking it for the end
            // would copy the rest of the value out.
            if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('\'')) { ++i; continue; }
            inText = false;
            out += c;
        }
    }
    if (inText) out += QLatin1Char('\'');
    return out;
}

namespace {

QString withLead(const char* italian, const QString& engineText) {
    return QString::fromUtf8(italian) + QStringLiteral(": ") + engineText;
}

}  // namespace

DbError SqliteError(int extendedCode, const QString& engineText, const QString& sql) {
    const QString native = QString::number(extendedCode);
    const QString masked = MaskSqlValues(sql);
    auto make = [&](long number, const QString& text) { return DbError(number, text, native, masked); };
    // The low byte of an extended code is the primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT. The inner switch needs the full code; a bare 19
    // matches none of its cases and ends as ErrEngine.
    switch (extendedCode & 0xff) {
    case SQLITE_ERROR:
        // SQLITE_ERROR covers many faults, so only the message tells a missing table or column
        // apart.
        if (engineText.startsWith(QLatin1String("no such table"))) return make(ErrTableMissing, engineText);
        if (engineText.startsWith(QLatin1String("no such column")) ||
            engineText.contains(QLatin1String("has no column named")))
            return make(ErrColumnMissing, engineText);
        break;
    case SQLITE_BUSY:
        return make(ErrTableLocked, engineText);
    case SQLITE_LOCKED:
        return make(ErrTableLockedExclusively, engineText);
    case SQLITE_CANTOPEN:
        return make(ErrPathNotValid, engineText);
    case SQLITE_TOOBIG:
        return make(ErrFieldTooSmall, engineText);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return make(ErrEngine, withLead("Il file non è un archivio valido o è danneggiato", engineText));
    case SQLITE_CONSTRAINT:
        switch (extendedCode) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return make(ErrDuplicateKey, withLead("Valore già presente in un indice univoco", engineText));
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return make(ErrRelatedRecordRequired,
                        withLead("Il record è collegato ad altri dati o manca il record correlato", engineText));
        case SQLITE_CONSTRAINT_NOTNULL:
            return make(ErrNullNotAllowed, withLead("Un campo obbligatorio non è valorizzato", engineText));
        case SQLITE_CONSTRAINT_CHECK:
            return make(ErrValidationRule, withLead("Valore non ammesso dalla regola del campo", engineText));
        default:
            break;
        }
        break;
    default:
        break;
    }
    return make(ErrEngine, engineText);
}

DbError PostgresError(const QString& sqlState, const QString& engineText, const QString& sql) {
    const QString masked = MaskSqlValues(sql);
    auto make = [&](long number, const QString& text) { return DbError(number, text, sqlState, masked); };
    if (sqlState == QLatin1String("42P01")) return make(ErrTableMissing, engineText);
    if (sqlState == QLatin1String("42703")) return make(ErrColumnMissing, engineText);
    // Lock not available, deadlock and serialization failure: all three count as lock conflicts
    // for isLockConflict. PostgreSQL has failed the transaction by then, so a retry has to repeat
    // its work, not just the last statement.
    if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01") ||
        sqlState == QLatin1String("40001"))
        return make(ErrTableLocked, engineText);
    if (sqlState == QLatin1String("23505"))
        return make(ErrDuplicateKey, withLead("Valore già presente in un indice univoco", engineText));
    if (sqlState == QLatin1String("23503"))
        return make(ErrRelatedRecordRequired,
                    withLead("Il record è collegato ad altri dati o manca il record correlato", engineText));
    if (sqlState == QLatin1String("23502"))
        return make(ErrNullNotAllowed, withLead("Un campo obbligatorio non è valorizzato", engineText));
    if (sqlState == QLatin1String("23514"))
        return make(ErrValidationRule, withLead("Valore non ammesso dalla regola del campo", engineText));
    if (sqlState == QLatin1String("22001")) return make(ErrFieldTooSmall, engineText);
    if (sqlState == QLatin1String("3D000")) return make(ErrPathNotValid, engineText);
    // The whole class 08, connection failures, is matched by its prefix; 08006 is one of them.
    if (sqlState.startsWith(QLatin1String("08"))) return make(ErrPathNotFound, engineText);
    return make(ErrEngine, engineText);
}

}  // namespace velmarp::db
