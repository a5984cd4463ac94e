/*
 * Reads the generation procedures from Tabelle and builds the SQL that lists what a billing run
 * can take: open services of a party type, or open documents of given types. Each list comes as a
 * full SELECT for display and a lighter one that starts with the ID, which ReadCandidateIds can
 * run. The two share their state filter, so a change to what counts as open reaches both. The
 * SELECT builders do not touch the database; they only return text in the given dialect.
 */
#include "BillingRunCandidates.h"

#include <algorithm>

#include "db/TypedValue.h"
#include "parties/PartyJoin.h"
#include "procedures/GenerationProcedures.h"
#include "records/BilledRows.h"
#include "records/ServiceStates.h"

namespace velmarp::services {

// Lists the procedures by number. Codes are stored as text, so those that are not whole numbers
// are dropped.
std::vector<GenerationProcedureItem> ReadGenerationProcedures(db::Connection& connection) {
    const db::Dialect& d = connection.dialect();
    std::vector<GenerationProcedureItem> items;
    connection.forEachRow(QStringLiteral("SELECT Cod, %1 FROM Tabelle WHERE Cat = ? ORDER BY Cod")
                              .arg(d.identifier(QStringLiteral("Desc"))),
                          {Value(ProcedureCategory)}, [&](const db::RowView& r) {
        bool ok = false;
        const int code = db::TextOf(r.value(0)).trimmed().toInt(&ok);
        if (ok) items.push_back({code, db::TextOf(r.value(1))});
        return true;
    });
    // The query sorts codes as text, which puts "10" before "2"; this puts 2 first. Being stable,
    // it leaves equal numbers in the order they were read.
    std::stable_sort(items.begin(), items.end(),
                     [](const GenerationProcedureItem& a, const GenerationProcedureItem& b) { return a.code < b.code; });
    return items;
}

// Gives the flag and the list of types of one procedure, or nullopt when no row has that code. The
// number is turned back into text to match the stored code.
std::optional<ProcedureKind> ReadProcedureKind(db::Connection& connection, int code) {
    std::optional<ProcedureKind> kind;
    connection.forEachRow(QStringLiteral("SELECT flg1, Memo1 FROM Tabelle WHERE Cat = ? AND Cod = ? ORDER BY Cod"),
                          {Value(ProcedureCategory), Value(QString::number(code))}, [&](const db::RowView& r) {
        kind = ProcedureKind{db::BooleanOf(r.value(0)), ParseTypeList(db::TextOf(r.value(1)))};
        // Ends the reading after the first row.
        return false;
    });
    return kind;
}

namespace {

// The invoicing type as listed: its code, "-" and its description; NULL
// where the party has none.
QString InvoicingTypeColumn(const db::Dialect& d, const QString& code) {
    // NULL and empty codes are treated alike. The description comes from alias t, so the calling
    // query must join Tabelle under that name.
    return QStringLiteral("CASE WHEN COALESCE(%1, '') = '' THEN NULL ELSE %2 END")
        .arg(code, d.concat({code, QStringLiteral("'-'"), QStringLiteral("t.") + d.identifier(QStringLiteral("Desc"))}));
}

}  // namespace

namespace {

// A service's amount, quantity × price in money, on the table aliased s.
QString ServiceAmount(const db::Dialect& d) { return d.moneyProduct(QStringLiteral("s.Qta"), QStringLiteral("s.Prz")); }

// The open services of that party type, not suspended, on the table aliased s.
QString OpenServices(const db::Dialect& d, const QString& partyType) {
    // A missing state counts as 0, hence as open. The values are written into the text as
    // literals, so the query runs without parameters.
    return QStringLiteral("s.Tipo = %1 AND %2 < %3 AND s.Sospeso = %4")
        .arg(d.textLiteral(partyType), d.coalesce(QStringLiteral("s.Stato"), QStringLiteral("0")),
             QString::number(ServiceBilled), d.boolLiteral(false));
}

}  // namespace

// The full list of open services with the data of their party. The aliases are the names by which
// the columns are read, and pratica is NULL because it has no source here.
QString ServiceCandidatesSelect(const db::Dialect& d, const QString& partyType) {
    const registries::PartyJoin party(QStringLiteral("s.Tipo"), QStringLiteral("s.Codice"));
    const QString invoicing = party.column(QStringLiteral("CodiceFatt"));
    // One arg() call takes nine texts at most, so the first fills %1 to %9 and a second fills %10.
    // Texts put in by the first must not contain a percent sign followed by a digit, or the second
    // would replace it.
    return QStringLiteral("SELECT %1 AS selected, s.Codice AS codanag, %2 AS ragsoc, s.Data AS datadoc, s.CodArt AS codart, "
                          "s.Des AS des, s.Qta AS qta, %3 AS totimp, s.Riferimento AS riferimento, NULL AS pratica, "
                          "%4 AS codagente, %5 AS codtipo, %6 AS tipofatt, s.ID AS id FROM Servizi s%7 "
                          "LEFT JOIN Tabelle t ON t.Cat = 'TFAT' AND t.Cod = %8 WHERE %9 AND %10")
        .arg(d.boolLiteral(false), party.column(QStringLiteral("ragione sociale")), ServiceAmount(d),
             party.column(QStringLiteral("Agente")), party.column(QStringLiteral("CodTipo")),
             InvoicingTypeColumn(d, invoicing), party.joins(), invoicing, OpenServices(d, partyType))
        .arg(party.found());
}

// Needs no party columns, so the party is tested with listed() in place of the joins and found().
// Both tests must accept the same services, or the count and the list would differ.
QString ServiceCandidatesCountSelect(const db::Dialect& d, const QString& partyType) {
    const registries::PartyJoin party(QStringLiteral("s.Tipo"), QStringLiteral("s.Codice"));
    return QStringLiteral("SELECT s.ID AS id, s.Codice AS codanag, s.Data AS datadoc, %1 AS totimp FROM Servizi s "
                          "WHERE %2 AND %3")
        .arg(ServiceAmount(d), OpenServices(d, partyType), party.listed());
}

namespace {

// The open documents of those types, on the header aliased h.
QString OpenDocuments(const db::Dialect& d, const QStringList& sourceTypes) {
    QStringList types;
    for (const QString& type : sourceTypes) types << d.textLiteral(type);
    // With no types the list becomes IN (NULL), which matches no row, where empty brackets would
    // be a syntax error. The brackets around the OR keep the type filter in force for both cases:
    // state 9 passes by itself, state 10 only through the second condition.
    return QStringLiteral("h.TipoDoc IN (%1) AND (%2 < 10 OR %3)")
        .arg(types.isEmpty() ? QStringLiteral("NULL") : types.join(QStringLiteral(", ")),
             d.coalesce(QStringLiteral("h.Stato"), QStringLiteral("0")), documents::CollectedNoteLeftToBill(d));
}

}  // namespace

// The full list of open documents. The LEFT JOINs to Tabelle keep documents whose payment or
// invoicing code has no entry there; those columns then stay without a description.
QString DocumentCandidatesSelect(const db::Dialect& d, const QStringList& sourceTypes) {
    const registries::PartyJoin party(QStringLiteral("h.TipoControparte"), QStringLiteral("h.Contropartita"));
    const QString invoicing = party.column(QStringLiteral("CodiceFatt"));
    return QStringLiteral("SELECT %1 AS selected, h.Esercizio AS esercizio, h.TipoDoc AS tipodoc, h.SerieDoc AS seriedoc, "
                          "h.NumDoc AS numdoc, h.DataDoc AS datadoc, h.Stato AS stato, h.Contropartita AS codanag, "
                          "h.NrDest AS nrdest, %2 AS ragsoc, h.Riferimento AS riferimento, h.Pratica AS pratica, "
                          "h.Causale AS causale, h.c_Totale AS c_totale, h.CodPag AS codpag, h.CodBanca AS codbanca, "
                          "cp.str1 AS tipopag, h.CodAgente AS codagente, %3 AS codtipo, %4 AS tipofatt, h.ID AS id "
                          "FROM MovMagTestata h%5 LEFT JOIN Tabelle cp ON cp.Cat = 'CP' AND cp.Cod = h.CodPag "
                          "LEFT JOIN Tabelle t ON t.Cat = 'TFAT' AND t.Cod = %6 WHERE %7 AND %8")
        .arg(d.boolLiteral(false), party.column(QStringLiteral("ragione sociale")), party.column(QStringLiteral("CodTipo")),
             InvoicingTypeColumn(d, invoicing), party.joins(), invoicing, OpenDocuments(d, sourceTypes), party.found());
}

// The counterpart of DocumentCandidatesSelect, with the same document filter and listed() for the
// party.
QString DocumentCandidatesCountSelect(const db::Dialect& d, const QStringList& sourceTypes) {
    const registries::PartyJoin party(QStringLiteral("h.TipoControparte"), QStringLiteral("h.Contropartita"));
    return QStringLiteral("SELECT h.ID AS id, h.Contropartita AS codanag, h.DataDoc AS datadoc, h.NumDoc AS numdoc "
                          "FROM MovMagTestata h WHERE %1 AND %2")
        .arg(OpenDocuments(d, sourceTypes), party.listed());
}

// Reads the first column of each row, so it suits the count SELECTs, which begin with the ID; the
// full lists have it last. The IDs keep the order of the query, and no rows give an empty vector.
std::vector<long long> ReadCandidateIds(db::Connection& connection, const QString& idsSelect) {
    std::vector<long long> ids;
    connection.forEachRow(idsSelect, {}, [&](const db::RowView& r) {
        ids.push_back(db::IntegerOf(r.value(0)));
        return true;
    });
    return ids;
}

}  // namespace velmarp::services
