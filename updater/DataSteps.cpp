/*
 * Brings the rows of a company up to what this version expects, once its tables and columns are in
 * place. RunDataSteps calls the small step functions in a fixed order on one connection, in a
 * transaction of its own, and gathers the log lines of those that report something. Many steps
 * touch only empty or old values, so the company's own entries are kept and a second run finds
 * little to do. The steps hand each other nothing but the rows they write.
 */
#include "DataSteps.h"

#include "PostcodeStep.h"
#include "RowWithholding.h"
#include "db/Recordset.h"
#include "db/Transaction.h"
#include "seeds/CodedRowLookup.h"
#include "seeds/PaymentSeeds.h"
#include "seeds/ShippedCodedRows.h"
#include "seeds/ShippedVatCodes.h"

namespace velmarp::updater {

namespace {

using db::Connection;

// For column names such as Desc and User, which are SQL keywords and must be quoted the way the
// engine wants.
QString id(Connection& c, const char* name) { return c.dialect().identifier(QString::fromLatin1(name)); }

void settlementPaymentTypes(Connection& c) { schema::AddShippedPaymentTypes(c, {QStringLiteral("AB"), QStringLiteral("PA")}); }

void paidTermsType(Connection& c) {
    // Changes nothing when the company has no 'PAGATO' row; paidTerms may add one later in the
    // run, and writes 'PA' itself for that reason.
    c.execute(QStringLiteral("UPDATE Tabelle SET str1 = 'PA' WHERE Cat = 'CP' AND Cod = 'PAGATO'"));
}

void outOfScopeVatCode(Connection& c) { schema::AddShippedVatCodes(c, {QStringLiteral("FC")}); }

void invoicingTypes(Connection& c) {
    // A single 'TFAT' row is enough to leave the company's list alone; the shipped types go only
    // into an empty one.
    if (c.query(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'TFAT'")).isEmpty())
        schema::AddShippedInvoicingTypes(c);
}

void clientVatDefault(Connection& c) {
    c.execute(QStringLiteral("UPDATE TbClient SET cmclcoivdf = '' WHERE cmclcoivdf = '20'"));
}

void adhocPriceList(Connection& c, const DataStepContext& context) {
    // Tied to the run that adds the column: on later runs this would overwrite what users have
    // since chosen for each client.
    if (context.adhocPriceListAdded) c.execute(QStringLiteral("UPDATE TbClient SET cmcllistinoadhoc = ?"), {Value(true)});
}

// The mail texts of each document type: only empty texts are filled.
void documentMailTexts(Connection& c) {
    const QString subject = QStringLiteral("{TipoDocumento} N. {NumeroDoc} del {DataDoc}");
    const QString body = QStringLiteral("In allegato copia del documento in oggetto.\r\nDistinti saluti.\r\n\r\n{InfoAzienda}");
    db::Recordset types = c.query(QStringLiteral("SELECT Codice FROM TipiDoc ORDER BY Codice"));
    for (types.moveFirst(); !types.eof(); types.moveNext()) {
        const QString code = types.text(QStringLiteral("Codice"));
        // The row has to exist before the two updates below, which would otherwise match nothing.
        // It is inserted without texts, and they then fill it like an old row with empty ones.
        if (c.query(QStringLiteral("SELECT Codice FROM TipiDocExt WHERE Codice = ? AND Tipo = 'DOC' AND CodSub = '1'"),
                    {Value(code)})
                .isEmpty())
            c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub) VALUES (?, 'DOC', '1')"), {Value(code)});
        c.execute(QStringLiteral("UPDATE TipiDocExt SET str255 = ? WHERE Codice = ? AND Tipo = 'DOC' AND CodSub = '1' "
                                 "AND (str255 IS NULL OR str255 = '')"),
                  {Value(subject), Value(code)});
        // Subject and body are tested apart, so a company that wrote only its own subject keeps it
        // and still gets the body.
        c.execute(QStringLiteral("UPDATE TipiDocExt SET memo1 = ? WHERE Codice = ? AND Tipo = 'DOC' AND CodSub = '1' "
                                 "AND (memo1 IS NULL OR memo1 = '')"),
                  {Value(body), Value(code)});
    }
}

void orphanGuidedCausals(Connection& c) {
    // A row whose CodiceCausaleGuidata is null goes too, since null equals no code and NOT EXISTS
    // is then true.
    c.execute(QStringLiteral("DELETE FROM TbCausGui WHERE NOT EXISTS "
                             "(SELECT 1 FROM TabCauCont WHERE TabCauCont.CodCauCont = TbCausGui.CodiceCausaleGuidata)"));
}

// One-letter codes of older versions become the two-letter ones.
void convertCodes(Connection& c, const QString& table, const QString& column,
                  const std::vector<std::pair<const char*, const char*>>& codes) {
    // The whole value must match, so 'F' becomes 'FA' while an existing 'FA' stays. The order of
    // the pairs does not matter as long as no new code is also an old one. Table and column go
    // into the text unquoted, so they must be plain fixed names.
    for (const auto& [from, to] : codes)
        c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column), {Value(to), Value(from)});
}

void documentCategories(Connection& c) {
    convertCodes(c, QStringLiteral("TipiDoc"), QStringLiteral("Categoria"),
                 {{"F", "FA"}, {"P", "PF"}, {"N", "NC"}, {"X", "XX"}});
}

void collectionsCategory(Connection& c) {
    convertCodes(c, QStringLiteral("Ditta"), QStringLiteral("TipoGestioneIncassi"), {{"P", "PF"}, {"F", "FA"}});
}

void italianVatNumberLength(Connection& c) {
    // Only a length of zero or null is replaced; another length already entered for 'IT' stays.
    c.execute(QStringLiteral("UPDATE Tabelle SET Lng1 = 11 WHERE Cat = 'NA' AND Cod = 'IT' AND (Lng1 = 0 OR Lng1 IS NULL)"));
}

// A company without the terms of a paid document gets them, with the payment
// type 'PA' at once (the rule of the second step), so a later run changes nothing.
void paidTerms(Connection& c) {
    // One Ditta row with a null or empty code is enough to make this true.
    const bool emptyTerms =
        !c.query(QStringLiteral("SELECT CodPagEff FROM Ditta WHERE CodPagEff IS NULL OR CodPagEff = ''")).isEmpty();
    if (!emptyTerms || schema::CodedRowExists(c, QStringLiteral("CP"), QStringLiteral("PAGATO"))) return;
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, str1, Lng1) VALUES ('CP', 'PAGATO', ?, 'PA', 1)")
                  .arg(id(c, "Desc")),
              {Value("PAGAMENTO AVVENUTO")});
    // Comes after the insert, so that Ditta does not point to terms that are not there yet. Rows
    // with their own code keep it.
    c.execute(QStringLiteral("UPDATE Ditta SET CodPagEff = 'PAGATO' WHERE CodPagEff IS NULL OR CodPagEff = ''"));
}

void documentAccountingCausals(Connection& c) {
    db::Recordset types = c.query(
        QStringLiteral("SELECT Codice, CodCauCont, Protocollo, Serie FROM TipiDoc WHERE FlgMovCont = ? ORDER BY Codice"),
        {Value(true)});
    // Only movements without a causal are filled, and the register and series are written along
    // with it from the same document type, so the three values agree. A movement that already has
    // a causal keeps all three.
    for (types.moveFirst(); !types.eof(); types.moveNext())
        c.execute(QStringLiteral("UPDATE MovMagTestata SET CauCont = ?, RegIVA = ?, ProtSerie = ? "
                                 "WHERE TipoDoc = ? AND (CauCont IS NULL OR CauCont = '')"),
                  {types.value(QStringLiteral("CodCauCont")), types.value(QStringLiteral("Protocollo")),
                   types.value(QStringLiteral("Serie")), types.value(QStringLiteral("Codice"))});
}

// The document numbers of the old counters ('NN': type in characters 1-6,
// fiscal year number in 7-9, series from 10 on), when no number is kept yet.
// A second counter for the same type, year and series is passed over.
void documentNumbers(Connection& c) {
    // One row in TblNumeri is enough to skip the conversion, so numbers in use are not mixed with
    // those of the old counters.
    if (!c.query(QStringLiteral("SELECT TipoDoc FROM TblNumeri")).isEmpty()) return;
    db::Recordset old = c.query(QStringLiteral("SELECT Cod, Lng1 FROM Tabelle WHERE Cat = 'NN' ORDER BY Cod"));
    for (old.moveFirst(); !old.eof(); old.moveNext()) {
        const QString code = old.text(QStringLiteral("Cod"));
        const int64_t number = old.integer(QStringLiteral("Lng1"));
        bool isYear = false;
        // For a code 'FT    012a' this reads '012' and gives 12; the type becomes 'FT' and the
        // series 'A'. Text that is not a number leaves isYear false.
        const int yearNumber = code.mid(6, 3).trimmed().toInt(&isYear);
        // Codes too short to hold a year, counters at 1 or below and unreadable years are passed
        // over without a log line.
        if (code.size() < 9 || number <= 1 || !isYear) continue;
        const QString type = code.left(6).trimmed();
        // A code of exactly nine characters gives an empty series.
        const QString series = code.mid(9).toUpper();
        db::Recordset year = c.query(QStringLiteral("SELECT esczanno FROM TbEsercizi WHERE escznum = ?"), {Value(yearNumber)});
        // Fiscal year number 12 is looked up in TbEsercizi for its calendar year; when no such row
        // exists, the number itself is kept as the year.
        const int64_t calendarYear = year.isEmpty() ? yearNumber : year.integer(QStringLiteral("esczanno"));
        // Upper-casing the series can make two old counters equal, such as those ending in 'a' and
        // 'A'. The query's order by Cod decides which comes first and is kept.
        if (!c.query(QStringLiteral("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = ? AND Anno = ? AND Serie = ?"),
                     {Value(type), Value(calendarYear), Value(series)})
                 .isEmpty())
            continue;
        c.execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc, %1) VALUES (?, ?, ?, ?, 'AUTO')")
                      .arg(id(c, "User")),
                  {Value(type), Value(calendarYear), Value(series), Value(number)});
    }
}

}  // namespace

// In this order; the version test runs in the company upgrade itself. No
// list of postcodes ships with the program: the office's own list, when it
// placed one, fills the postcode table.
QStringList RunDataSteps(Connection& c, const DataStepContext& context) {
    // Within the company upgrade this is nested in the larger transaction, so the commit below
    // does not make the data final; the outer one does.
    db::Transaction tx = c.transaction();
    settlementPaymentTypes(c);
    paidTermsType(c);
    outOfScopeVatCode(c);
    // Runs before the other reporting step, so its lines open the log returned to the caller.
    QStringList log = FillPostcodes(c, context.postcodeFile);
    invoicingTypes(c);
    clientVatDefault(c);
    adhocPriceList(c, context);
    documentMailTexts(c);
    schema::AddShippedSavedViews(c);
    orphanGuidedCausals(c);
    documentCategories(c);
    collectionsCategory(c);
    italianVatNumberLength(c);
    paidTerms(c);
    documentAccountingCausals(c);
    documentNumbers(c);
    log << AlignRowWithholdingWithHeaders(c);
    tx.commit();
    return log;
}

}  // namespace velmarp::updater
