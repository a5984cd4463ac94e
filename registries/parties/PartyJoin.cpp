/*
 * Builds SQL fragments that read a party's main-row columns from whichever table holds its type. A
 * caller puts joins() in its FROM clause and may then use column() and found(), which refer to the
 * aliases joined there; listed() stands alone. Nothing is run here, and type and code go in as SQL
 * expressions, not as bound values.
 */
#include "parties/PartyJoin.h"

#include "db/DbError.h"

namespace velmarp::registries {

namespace {

// The columns of qry_Anagrafiche in each party table (empty: none there).
struct ColumnSource {
    const char* view;
    const char* client;
    const char* supplier;
    const char* other;
};

// Suppliers have no agent, so Agente has an empty name there and reads as NULL.
constexpr ColumnSource kColumns[] = {
    {"Codice", "cmclcodcli", "cmfocodfor", "CodAnag"},
    {"ragione sociale", "cmclragsoc", "cmforagsoc", "RagSoc"},
    {"Indirizzo", "cmclindirizzo", "cmfoindirizzo", "Ind"},
    {"Cap", "cmclcap", "cmfocap", "CAP"},
    {"località", "cmclcitta", "cmfocitta", "Loc"},
    {"Prov", "cmclcodprov", "cmfocodprov", "Prov"},
    {"Nazione", "cmclcodnaz", "cmfocodnaz", "CodNaz"},
    {"EMail", "cmclemail", "cmfoemail", "EMail"},
    {"Agente", "cmclcoagent", "", "CodAge"},
    {"CodCat", "CodCat", "", "CodCat"},
    {"CodTipo", "CodTipo", "CodTipo", "CodTipo"},
    {"CodiceFatt", "codiceFatt", "", "CodiceFatt"},
};

QString sourced(const QString& alias, const char* column) {
    return *column ? alias + QLatin1Char('.') + QLatin1String(column) : QStringLiteral("NULL");
}

}  // namespace

// The suffixes keep the three joined tables apart: alias "p" gives pc, pf and pa. Two joins in one
// statement need different aliases.
PartyJoin::PartyJoin(QString type, QString code, QString alias)
    : type_(std::move(type)), code_(std::move(code)), clients_(alias + QLatin1Char('c')),
      suppliers_(alias + QLatin1Char('f')), others_(alias + QLatin1Char('a')) {}

// The type tests let at most one of the three tables match a row. For other parties, NOT EXISTS
// keeps the lowest IDRec: of main rows 5 and 9 under one code only 5 joins, so the outer row is
// not doubled.
QString PartyJoin::joins() const {
    return QStringLiteral(" LEFT JOIN TbClient %3 ON %1 = 'C' AND %3.cmclcodcli = %2"
                          " LEFT JOIN TbFornitori %4 ON %1 = 'F' AND %4.cmfocodfor = %2"
                          " LEFT JOIN Anagrafiche %5 ON %1 NOT IN ('C', 'F') AND %5.TipoAnag = %1 AND %5.CodAnag = %2"
                          " AND %5.Nr = 0 AND NOT EXISTS (SELECT 1 FROM Anagrafiche %5x WHERE %5x.TipoAnag = %5.TipoAnag"
                          " AND %5x.CodAnag = %5.CodAnag AND %5x.Nr = 0 AND %5x.IDRec < %5.IDRec)")
        .arg(type_, code_, clients_, suppliers_, others_);
}

// Names match whatever their case; one not in kColumns throws instead of yielding broken SQL.
QString PartyJoin::column(const QString& viewColumn) const {
    for (const ColumnSource& c : kColumns)
        if (viewColumn.compare(QString::fromUtf8(c.view), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CASE %1 WHEN 'C' THEN %2 WHEN 'F' THEN %3 ELSE %4 END")
                .arg(type_, sourced(clients_, c.client), sourced(suppliers_, c.supplier), sourced(others_, c.other));
    throw db::DbError(db::ErrColumnMissing, QStringLiteral("Colonna assente dall'elenco delle anagrafiche: %1").arg(viewColumn));
}

// An unmatched LEFT JOIN leaves its key NULL, so one non-null key means a main row was joined.
QString PartyJoin::found() const {
    return QStringLiteral("COALESCE(%1.cmclcodcli, %2.cmfocodfor, %3.CodAnag) IS NOT NULL")
        .arg(clients_, suppliers_, others_);
}

// Needs no rule for shared codes: EXISTS is true once, however many main rows match.
QString PartyJoin::listed() const {
    return QStringLiteral("((%1 = 'C' AND %2 IN (SELECT cmclcodcli FROM TbClient)) OR (%1 = 'F' AND %2 IN "
                          "(SELECT cmfocodfor FROM TbFornitori)) OR (%1 NOT IN ('C', 'F') AND EXISTS (SELECT 1 FROM "
                          "Anagrafiche %3x WHERE %3x.TipoAnag = %1 AND %3x.CodAnag = %2 AND %3x.Nr = 0)))")
        .arg(type_, code_, others_);
}

}  // namespace velmarp::registries
