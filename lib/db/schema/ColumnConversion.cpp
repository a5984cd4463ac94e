/*
 * Builds SQL text and runs none of it: a caller passes a column expression with its old and new
 * storage kind and gets back an expression for the new kind, written for the given engine.
 * ConvertedColumn tests the kinds in a fixed order (same kind, number to number, then yes/no, text
 * and date cases), and each later branch relies on the earlier ones having returned. Pairs that
 * reach no branch end in refuse, which throws. StorageOfEngineType supplies a kind when just the
 * engine's type word is known.
 */
#include "db/schema/ColumnConversion.h"

#include "db/DbError.h"

namespace velmarp::db {

namespace {

// Digits after the decimal point held inside the stored whole number: with scale 4, 1.5 is stored
// as 15000.
int scaleOf(StorageKind kind) {
    switch (kind) {
    case StorageKind::Money: return 4;
    case StorageKind::Decimal8: return 8;
    default: return 0;
    }
}

bool isNumeric(StorageKind kind) {
    return kind == StorageKind::Integer || kind == StorageKind::Money || kind == StorageKind::Decimal8;
}

QString powerOfTen(int n) { return QStringLiteral("1") + QString(n, '0'); }

// Integer rescaling, half away from zero when decimals are lost.
QString rescale(const QString& e, int fromScale, int toScale) {
    if (fromScale == toScale) return e;
    if (toScale > fromScale) return QStringLiteral("(%1) * %2").arg(e, powerOfTen(toScale - fromScale));
    // Both engines cut integer division towards zero, so half the divisor is added first, with the
    // sign of the value. From scale 8 to 4, -123456789 becomes (-123456789 - 5000) / 10000 =
    // -12346. NULL stays NULL.
    const QString d = powerOfTen(fromScale - toScale);
    const QString half = QStringLiteral("5") + QString(fromScale - toScale - 1, '0');
    return QStringLiteral("((%1) + CASE WHEN (%1) < 0 THEN -%2 ELSE %2 END) / %3").arg(e, half, d);
}

[[noreturn]] void refuse(StorageKind from, StorageKind to) {
    throw DbError(ErrWrongValueType,
                  QStringLiteral("Conversione del tipo di colonna non ammessa (%1 -> %2)")
                      .arg(int(from))
                      .arg(int(to)));
}

}  // namespace

StorageKind StorageOfEngineType(const QString& engineType) {
    const QString t = engineType.toLower();
    if (t == QLatin1String("text") || t == QLatin1String("citext") || t.startsWith(QLatin1String("character")))
        return StorageKind::Text;
    if (t == QLatin1String("blob") || t == QLatin1String("bytea")) return StorageKind::Bytes;
    if (t == QLatin1String("boolean")) return StorageKind::Boolean;
    if (t.startsWith(QLatin1String("timestamp"))) return StorageKind::DateTime;
    // Any other word counts as a whole number, so a bigint holding amounts is not told apart from
    // a plain one.
    return StorageKind::Integer;
}

QString ConvertedColumn(const QString& e, StorageKind from, StorageKind to, Engine engine) {
    const bool sqlite = engine == Engine::SQLite;
    if (from == to) return e;
    // The bigint cast keeps the multiplication by up to 10^8 from overflowing a 32-bit PostgreSQL
    // integer column.
    if (isNumeric(from) && isNumeric(to))
        return rescale(sqlite ? e : QStringLiteral("(%1)::bigint").arg(e), scaleOf(from), scaleOf(to));
    // NULL and unlisted text become false, so the result is never NULL.
    if (to == StorageKind::Boolean) {
        if (isNumeric(from))
            return sqlite ? QStringLiteral("CASE WHEN (%1) <> 0 THEN 1 ELSE 0 END").arg(e)
                          : QStringLiteral("COALESCE((%1) <> 0, false)").arg(e);
        if (from == StorageKind::Text)
            return sqlite ? QStringLiteral("CASE WHEN lower(trim(%1)) IN ('1', '-1', 'true', 'vero') THEN 1 ELSE 0 END").arg(e)
                          : QStringLiteral("COALESCE(lower(trim(%1)) IN ('1', '-1', 'true', 'vero'), false)").arg(e);
        refuse(from, to);
    }
    if (from == StorageKind::Boolean) {
        const QString one = sqlite ? QStringLiteral("CASE WHEN (%1) <> 0 THEN %2 ELSE 0 END")
                                   : QStringLiteral("CASE WHEN (%1) THEN %2 ELSE 0 END");
        // True becomes one whole unit at the target scale: 10000 for Money, 1 for Integer. NULL
        // becomes 0.
        if (isNumeric(to)) return one.arg(e, powerOfTen(scaleOf(to)));
        if (to == StorageKind::Text) return one.arg(e, QStringLiteral("1")) + (sqlite ? QString() : QStringLiteral("::text"));
        refuse(from, to);
    }
    if (to == StorageKind::Text) {
        if (from == StorageKind::Integer) return sqlite ? QStringLiteral("CAST(%1 AS TEXT)").arg(e) : QStringLiteral("(%1)::text").arg(e);
        if (from == StorageKind::DateTime)
            return sqlite ? e : QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(e);
        // Integer has already returned above, so just the scaled kinds get here and are divided
        // back: 15000 units of Money give 1.5.
        if (isNumeric(from) && !sqlite)
            return QStringLiteral("((%1)::numeric / %2)::text").arg(e, powerOfTen(scaleOf(from)));
        if (isNumeric(from))
            return QStringLiteral("CAST((%1) / %2.0 AS TEXT)").arg(e, powerOfTen(scaleOf(from)));
        refuse(from, to);
    }
    if (from == StorageKind::Text) {
        if (to == StorageKind::DateTime) return sqlite ? e : QStringLiteral("(%1)::timestamp(0)").arg(e);
        if (isNumeric(to)) {
            // Blank text becomes NULL; without NULLIF, SQLite would read it as 0 and PostgreSQL
            // would reject the cast. For Money, '12.5' becomes 125000.
            const QString trimmed = QStringLiteral("NULLIF(trim(%1), '')").arg(e);
            if (sqlite)
                return scaleOf(to) == 0 ? QStringLiteral("CAST(%1 AS INTEGER)").arg(trimmed)
                                        : QStringLiteral("CAST(round(CAST(%1 AS REAL) * %2) AS INTEGER)")
                                              .arg(trimmed, powerOfTen(scaleOf(to)));
            return QStringLiteral("round((%1)::numeric * %2)::bigint").arg(trimmed, powerOfTen(scaleOf(to)));
        }
    }
    refuse(from, to);
}

}  // namespace velmarp::db
