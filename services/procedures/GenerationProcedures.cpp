/*
 * Reads the document type settings of a generation procedure and prepares the work table it runs
 * on. PreparazioneTipiDocTemp copies the chosen types into that table under the current
 * workstation, creating the table first if needed, and writeTypeRow lays the procedure's own
 * values from TipiDocExt over each copy. Apart from that, ReadServicesProcedure supplies the
 * settings from which BilledPartyType tells clients from suppliers, and SourcePartyType does the
 * same for a list of types.
 */
#include "procedures/GenerationProcedures.h"

#include <QRegularExpression>

#include "core/AppError.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/WorkTables.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/SchemaTools.h"
#include "errors/ErrorReporter.h"

namespace velmarp::services {

namespace {

const QString kTypeWorkTable = QStringLiteral("zTEMP_TipiDoc");

// The override columns of a 'DX' row and the work-table columns they replace.
struct Override {
    const char* source;
    const char* target;
};
// The last pair has the same name on both sides: there the procedure's value replaces the one
// copied from the type itself.
constexpr Override kOverrides[] = {
    {"str10a", "NewDocTipo"}, {"str10b", "NewDocCau"},        {"str10c", "NewDocSerie"},
    {"str255", "NewDocDes"},  {"flg1", "RichiediEvasione"},  {"str10d", "MovMagCau"},
    {"str1a", "NewDocRegIVATipo"}, {"str1b", "NewDocRegIVASerie"}, {"Flags", "Flags"},
};

// Fills the row in three steps: the type's own fields, the workstation, then the overrides. A
// later value replaces an earlier one of the same name, so this order is what lets the procedure
// win.
void writeTypeRow(db::Connection& c, const ServicesContext& context, const db::Recordset& type,
                  const QString& procedure) {
    const db::Dialect& d = c.dialect();
    QStringList columns;
    QStringList keys;  // the columns in lower case, to match names however they are spelled
    std::vector<Value> values;
    // Keeps columns, keys and values in step by position. A type field spelled "FLAGS" and the
    // override "Flags" end up as one column; listing both would make the INSERT name a column
    // twice.
    auto set = [&](const QString& name, const Value& v) {
        const qsizetype at = keys.indexOf(name.toLower());
        if (at >= 0) {
            values[size_t(at)] = v;
            return;
        }
        keys << name.toLower();
        columns << d.identifier(name);
        values.push_back(v);
    };
    for (int i = 0; i < type.fieldCount(); ++i) set(type.field(i).name, type.value(i));
    set(QStringLiteral("IDPC"), Value(context.documents.workstation));
    QStringList sources;
    for (const Override& o : kOverrides) sources << d.identifier(QString::fromLatin1(o.source));
    const db::Recordset ext = c.query(
        QStringLiteral("SELECT %1 FROM TipiDocExt WHERE Codice = ? AND Tipo = ? AND CodSub = ?").arg(sources.join(", ")),
        {type.value(QStringLiteral("Codice")), Value(ProcedureCategory), Value(procedure)});
    // Without a row for this procedure the type's values stand. With one, all the overrides are
    // taken, even those that are empty.
    if (!ext.isEmpty()) {
        for (const Override& o : kOverrides)
            set(QString::fromLatin1(o.target), ext.value(QString::fromLatin1(o.source)));
    }
    c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(d.identifier(kTypeWorkTable), columns.join(QStringLiteral(", ")),
                       db::ParameterMarks(size_t(columns.size()))),
              values);
}

}  // namespace

// No result means the procedure has no row at all. A row with empty columns still gives settings,
// and BilledPartyType copes with an empty causal.
std::optional<ServicesProcedureSettings> ReadServicesProcedure(db::Connection& c, const QString& procedure) {
    const db::Recordset r =
        c.query(QStringLiteral("SELECT str10a, str10b, str10c FROM TipiDocExt WHERE Codice = ? AND Tipo = ? AND CodSub = ?"),
                {Value(ServicesProcedureRow), Value(ProcedureCategory), Value(procedure)});
    if (r.isEmpty()) return std::nullopt;
    return ServicesProcedureSettings{r.text(QStringLiteral("str10a")), r.text(QStringLiteral("str10b")),
                                     r.text(QStringLiteral("str10c"))};
}

namespace {

// The causal (CodCauMag) a document type writes with; empty when none.
QString TypeCausal(db::Connection& c, const QString& type) {
    const db::Recordset r = c.query(QStringLiteral("SELECT CodCauMag FROM TipiDoc WHERE Codice = ?"), {Value(type)});
    return r.isEmpty() ? QString() : r.text(QStringLiteral("CodCauMag"));
}

// "F" for a causal of suppliers, else "C".
QString CausalPartyType(db::Connection& c, const QString& causal) {
    if (causal.isEmpty()) return QStringLiteral("C");
    const db::Recordset r =
        c.query(QStringLiteral("SELECT TipoControparte FROM TabCauMagaz WHERE Codice = ?"), {Value(causal)});
    // Spaces and case are ignored, so " f" counts as "F". A missing causal or another value falls
    // back to "C".
    const QString party = r.isEmpty() ? QString() : r.text(QStringLiteral("TipoControparte")).trimmed().toUpper();
    return party == QLatin1String("F") ? party : QStringLiteral("C");
}

}  // namespace

// The causal in the settings comes first; the target type's own is looked up only when that one is
// empty.
QString BilledPartyType(db::Connection& c, const ServicesProcedureSettings& settings) {
    return CausalPartyType(c, settings.causal.isEmpty() ? TypeCausal(c, settings.targetType) : settings.causal);
}

// Answers "F" only if every type is a supplier's: one "F" and one "C" give "C". The empty list
// needs its own test, or it would pass the loop and come out as "F".
QString SourcePartyType(db::Connection& c, const QStringList& sourceTypes) {
    if (sourceTypes.isEmpty()) return QStringLiteral("C");
    for (const QString& type : sourceTypes)
        if (CausalPartyType(c, TypeCausal(c, type)) != QLatin1String("F")) return QStringLiteral("C");
    return QStringLiteral("F");
}

// Accepts plain and SQL-quoted codes, parted by commas or bars: 'A1', B2|'D''E' gives A1, B2 and
// D'E. The split comes before the quotes are removed, so a comma inside quotes also separates.
QStringList ParseTypeList(const QString& text) {
    QStringList codes;
    static const QRegularExpression separators(QStringLiteral("[,|]"));
    for (QString part : text.split(separators)) {
        part = part.trimmed();
        // A lone quote is both the first and the last character; the size test keeps it from being
        // taken for a pair.
        if (part.size() >= 2 && part.startsWith(QLatin1Char('\'')) && part.endsWith(QLatin1Char('\'')))
            part = part.mid(1, part.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        if (!part.isEmpty()) codes << part;
    }
    return codes;
}

// Returns 0 when the table is ready, and also for another table name, which it leaves alone. On an
// error it tries again for as long as the user chooses to.
int CreazioneTabellaTemporanea(const ServicesContext& context, const QString& table) {
    if (table.compare(kTypeWorkTable, Qt::CaseInsensitive) != 0) return 0;
    db::Connection& c = context.connection();
    const QString title = QStringLiteral("Creazione tabella temporanea [%1]").arg(table);
    for (;;) {
        try {
            db::EnsureWorkTable(c, kTypeWorkTable);
            return 0;
        } catch (const AppError& e) {
            // Inside a transaction the error goes to the caller that opened it, instead of being
            // retried within it.
            if (c.inTransaction()) throw;
            // An error numbered 0 is returned as -1, because 0 would read as success.
            if (MngError(e, title) != ErrAnswerRetry) return e.number() != 0 ? int(e.number()) : -1;
        }
    }
}

int PreparazioneTipiDocTemp(const ServicesContext& context, const QStringList& sourceTypes, const QString& procedure) {
    db::Connection& c = context.connection();
    if (!db::TableExists(c, kTypeWorkTable)) {
        const int failure = CreazioneTabellaTemporanea(context, kTypeWorkTable);
        if (failure != 0) {
            ShowMessage(QStringLiteral("Attenzione: impossibile generare la tabella di appoggio per l'elaborazione. "
                                       "Impossibile continuare"),
                        QString(), PromptIcon::Error);
            return failure;
        }
    }
    // Clearing and refilling are committed together, so the new rows take the place of the old
    // ones in a single step.
    db::Transaction t = c.transaction();
    db::ClearWorkRows(c, kTypeWorkTable, context.documents.workstation);
    // An empty list skips the query, as IN () is not valid SQL in many databases, but the old rows
    // are still cleared. A code listed twice gives one row, since IN matches each type once.
    if (!sourceTypes.isEmpty()) {
        std::vector<Value> codes;
        for (const QString& code : sourceTypes) codes.push_back(Value(code));
        db::Recordset types = c.query(
            QStringLiteral("SELECT * FROM TipiDoc WHERE Codice IN (%1) ORDER BY Codice")
                .arg(db::ParameterMarks(codes.size())),
            codes);
        for (int row = 0; row < types.recordCount(); ++row) {
            types.moveTo(row);
            writeTypeRow(c, context, types, procedure);
        }
    }
    t.commit();
    return 0;
}

}  // namespace velmarp::services
