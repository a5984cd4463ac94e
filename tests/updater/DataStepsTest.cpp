/*
 * Runs the upgrade's data steps on a newly created company database and compares what they leave
 * behind with literal expectations. A case pairs SQL that plants rows with a query, its expected
 * text and the expected log; the test plants the rows, runs the steps, checks, then runs them
 * again to prove that a second pass changes nothing. The cases share one database and are kept
 * apart by a transaction that is rolled back after each, so their order has no bearing on the
 * result.
 */
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "DataSteps.h"
#include "db/Recordset.h"
#include "db/schema/DatabaseCreation.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

// The parameter is the database engine; GetParam() hands it to CompanyDatabase, so the same table
// of cases runs once per engine.
class DataStepsTest : public ::testing::TestWithParam<Engine> {};

// Aggregate filled by position in kCases. The two members with defaults come last so that a case
// can stop after its expected rows; a case that expects log lines must therefore write the ad-hoc
// flag first, as the withholding cases do with false.
struct DataCase {
    const char* name;
    // Run in list order inside the case's transaction. An empty list tries the steps on the
    // database as it was created.
    std::vector<const char*> setup;  // {Desc} and {User} stand for the quoted names
    // Needs an ORDER BY whenever it can return more than one row: SQL promises no order, and the
    // rows are compared as one string.
    const char* check;
    // Compared as it stands, without passing through sql(): braces such as {TipoDocumento} in the
    // mail texts are literal characters that have to be found in the table.
    const char* expected;            // rows joined by ",", values by "|"
    // Copied into the DataStepContext. The two ad-hoc cases plant the same client and differ in
    // this flag: without it no client has the price list set (count 0), with it one has (count 1).
    bool adhocPriceListAdded = false;
    // Left empty it asserts silence: a line that the test does not filter out fails the case.
    const char* logged = "";         // the lines the steps give the upgrade's log, joined by "\n"
};

// Desc and User collide with SQL keywords, so they have to be quoted. Asking the connection's
// dialect for the quoting lets one statement serve both engines.
QString sql(Connection& c, const char* text) {
    return QString::fromUtf8(text)
        .replace("{Desc}", c.dialect().identifier("Desc"))
        .replace("{User}", c.dialect().identifier("User"));
}

// Flattens a result into one string, so two rows of two values read "C1|,C2|22". A result without
// rows gives empty text, and so does a single row with one empty value.
QString rows(Connection& c, const char* query) {
    QStringList out;
    Recordset rs = c.query(sql(c, query));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        // Null becomes empty text, so a cleared value and one that was null from the start look
        // alike: C1 and C3 in the case of the old VAT code.
        for (int i = 0; i < rs.fieldCount(); ++i) values << (rs.value(i).isNull() ? QString() : rs.value(i).toText());
        out << values.join('|');
    }
    return out.join(',');
}

// Several steps have two cases: one where defaults are added, one where the office's own rows win.
// In the old counters, 'FT    003b' is a type padded to six characters, fiscal year 3 and series
// b; it becomes year 2019 through TbEsercizi, series B, number 7. Year 4 has no such row and stays
// 4; counters of 1 or 0 and the shorter key give nothing. In the first withholding case 1000,00 x
// 50 % x 20 % is 100,00 and 1000,00 x 20 % is 200,00, which meets the header's 300,00, while the
// stored rows add up to 400,00.
const DataCase kCases[] = {
    {"settlement payment types added", {}, "SELECT Cod FROM Tabelle WHERE Cat = 'TP' ORDER BY Cod", "AB,PA"},
    {"a payment type of the office kept",
     {"INSERT INTO Tabelle (Cat, Cod, {Desc}) VALUES ('TP', 'AB', 'Abbuono mio')"},
     "SELECT {Desc} FROM Tabelle WHERE Cat = 'TP' ORDER BY Cod", "Abbuono mio,Pagato"},
    {"paid terms take the paid type",
     {"INSERT INTO Tabelle (Cat, Cod, str1) VALUES ('CP', 'PAGATO', 'CO')"},
     "SELECT str1 FROM Tabelle WHERE Cat = 'CP'", "PA"},
    {"out-of-scope VAT code added",
     {}, "SELECT Codice_IVA, Descrizione, NaturaFE FROM TabIVA WHERE FuoriCampo = true ORDER BY Codice_IVA",
     "FC|Fuori campo applicazione IVA|N2.2"},
    {"invoicing types seeded when there are none", {},
     "SELECT Cod, Lng1 FROM Tabelle WHERE Cat = 'TFAT' ORDER BY Lng1, Cod",
     "LIB|0,MEN|1,BIM|2,TRIM|3,SEM|6,ANN|12"},
    {"invoicing types of the office left alone",
     {"INSERT INTO Tabelle (Cat, Cod, Lng1) VALUES ('TFAT', 'QUAD', 4)"},
     "SELECT Cod FROM Tabelle WHERE Cat = 'TFAT'", "QUAD"},
    {"old default VAT code 20 cleared",
     {"INSERT INTO TbClient (cmclcodcli, cmclcoivdf) VALUES ('C1', '20'), ('C2', '22'), ('C3', NULL)"},
     "SELECT cmclcodcli, cmclcoivdf FROM TbClient ORDER BY cmclcodcli", "C1|,C2|22,C3|"},
    {"ad-hoc price list untouched when the column was there",
     {"INSERT INTO TbClient (cmclcodcli) VALUES ('C1')"},
     "SELECT COUNT(*) FROM TbClient WHERE cmcllistinoadhoc = true", "0"},
    {"ad-hoc price list set in the upgrade adding it",
     {"INSERT INTO TbClient (cmclcodcli) VALUES ('C1')"},
     "SELECT COUNT(*) FROM TbClient WHERE cmcllistinoadhoc = true", "1", true},
    {"mail texts filled only where empty",
     {"INSERT INTO TipiDoc (Codice) VALUES ('FT'), ('NC')",
      "INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str255, memo1) VALUES ('NC', 'DOC', '1', 'Nota mia', '')"},
     "SELECT Codice, str255, memo1 FROM TipiDocExt ORDER BY Codice",
     "FT|{TipoDocumento} N. {NumeroDoc} del {DataDoc}|In allegato copia del documento in oggetto.\r\nDistinti "
     "saluti.\r\n\r\n{InfoAzienda},NC|Nota mia|In allegato copia del documento in oggetto.\r\nDistinti "
     "saluti.\r\n\r\n{InfoAzienda}"},
    {"saved view of the services", {},
     "SELECT {Desc}, memo1, memo2 FROM Tabelle WHERE Cat = 'VIEW'",
     "Elenco servizi|qry_brServizi|zaru\\anagservizi$grd:codice;Anagrafica servizio;anagservizi"},
    {"guided causals without their causal deleted",
     {"INSERT INTO TabCauCont (CodCauCont) VALUES ('C1')",
      "INSERT INTO TbCausGui (CodiceCausaleGuidata, ProgressivoCauGui) VALUES ('C1', 1), ('C9', 1), ('c1', 2)"},
     "SELECT CodiceCausaleGuidata, ProgressivoCauGui FROM TbCausGui ORDER BY ProgressivoCauGui", "C1|1,c1|2"},
    {"one-letter document categories converted",
     {"INSERT INTO TipiDoc (Codice, Categoria) VALUES ('A', 'F'), ('B', 'P'), ('C', 'N'), ('D', 'X'), ('E', 'FA')"},
     "SELECT Categoria FROM TipiDoc ORDER BY Codice", "FA,PF,NC,XX,FA"},
    {"collections category converted",
     {"INSERT INTO Ditta (DtCodice_Ditta, TipoGestioneIncassi, CodPagEff) VALUES ('1', 'P', 'RD'), ('2', 'F', 'RD')"},
     "SELECT TipoGestioneIncassi FROM Ditta ORDER BY DtCodice_Ditta", "PF,FA"},
    {"Italian VAT number length set when missing",
     {"INSERT INTO Tabelle (Cat, Cod, Lng1) VALUES ('NA', 'IT', NULL), ('NA', 'FR', 0)"},
     "SELECT Cod, Lng1 FROM Tabelle WHERE Cat = 'NA' ORDER BY Cod", "FR|0,IT|11"},
    {"Italian VAT number length of the office kept",
     {"INSERT INTO Tabelle (Cat, Cod, Lng1) VALUES ('NA', 'IT', 13)"},
     "SELECT Lng1 FROM Tabelle WHERE Cat = 'NA'", "13"},
    {"paid terms added for a company without them",
     {"INSERT INTO Ditta (DtCodice_Ditta, CodPagEff) VALUES ('1', '')"},
     "SELECT (SELECT CodPagEff FROM Ditta) || '|' || {Desc} || '|' || str1 || '|' || Lng1 FROM Tabelle WHERE Cat = 'CP'",
     "PAGATO|PAGAMENTO AVVENUTO|PA|1"},
    {"existing paid terms leave an empty choice empty",
     {"INSERT INTO Ditta (DtCodice_Ditta, CodPagEff) VALUES ('1', '')",
      "INSERT INTO Tabelle (Cat, Cod, {Desc}) VALUES ('CP', 'PAGATO', 'Pagato')"},
     "SELECT CodPagEff FROM Ditta", ""},
    {"accounting causal of documents of a posting type",
     {"INSERT INTO TipiDoc (Codice, FlgMovCont, CodCauCont, Protocollo, Serie) VALUES ('FT', true, 'VEN', 'V', 'A'), "
      "('PF', false, 'XXX', 'X', 'X')",
      "INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, CauCont) VALUES (1, 1, 'FT', ''), (1, 2, 'FT', NULL), "
      "(1, 3, 'FT', 'ALT'), (1, 4, 'PF', NULL)"},
     "SELECT Numero, CauCont, RegIVA, ProtSerie FROM MovMagTestata ORDER BY Numero",
     "1|VEN|V|A,2|VEN|V|A,3|ALT||,4|||"},
    {"document numbers from the old counters",
     {"INSERT INTO TbEsercizi (escznum, esczanno) VALUES (3, 2019)",
      "INSERT INTO Tabelle (Cat, Cod, Lng1) VALUES ('NN', 'FT    003b', 7), ('NN', 'FT    004', 5), "
      "('NN', 'NC    003', 1), ('NN', 'PF    003', 0), ('NN', 'XX0003', 9)"},
     "SELECT TipoDoc, Anno, Serie, NrDoc, {User} FROM TblNumeri ORDER BY Anno, TipoDoc",
     "FT|4||5|AUTO,FT|2019|B|7|AUTO"},
    {"document numbers left alone once kept",
     {"INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('FT', 2024, '', 3)",
      "INSERT INTO Tabelle (Cat, Cod, Lng1) VALUES ('NN', 'NC    003', 7)"},
     "SELECT TipoDoc, NrDoc FROM TblNumeri", "FT|3"},
    // Amounts in ten-thousandths, rates in units of 10^-8; the checks read
    // them in cents. "RH" withholds 20 % on half the fee, "RA" on all of it.
    {"rows brought to their header's withholding, as their codes withhold today",
     {"INSERT INTO Tabelle (Cat, Cod, sng1, dbl3) VALUES ('RI', 'RH', 2000000000, 5000000000), "
      "('RI', 'RA', 2000000000, 0)",
      "INSERT INTO MovMagTestata (Esercizio, Numero, c_TotRit, TipoDoc, SerieDoc, NumDoc, DataDoc) VALUES "
      "(1, 1, 3000000, 'NOTA', 'A', 7, '2024-03-15 00:00:00')",
      "INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, CodRit, AliqRit, c_TotImp, c_TotRit) VALUES "
      "(1, 1, 1, 'RH', 2000000000, 10000000, 2000000), (1, 1, 2, 'RA', 2000000000, 10000000, 2000000), "
      "(1, 1, 3, '', 0, 10000000, 0)"},
     "SELECT m.NumRiga, m.c_TotRit / 100, h.c_TotRit / 100 FROM MovimentiMagazzino m JOIN MovMagTestata h ON "
     "h.Esercizio = m.Esercizio AND h.Numero = m.Numero ORDER BY m.NumRiga",
     "1|10000|30000,2|20000|30000,3|0|30000", false,
     "Ritenuta delle righe riportata alla testata (300,00): documento NOTA n. 7/A del 15/03/2024, anno 2024 "
     "(esercizio 1, registrazione 1)"},
    {"a document whose rows agree with its header kept, though its code now spares half the fee",
     {"INSERT INTO Tabelle (Cat, Cod, sng1, dbl3) VALUES ('RI', 'RH', 2000000000, 5000000000)",
      "INSERT INTO MovMagTestata (Esercizio, Numero, c_TotRit) VALUES (1, 1, 2000000)",
      "INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, CodRit, AliqRit, c_TotImp, c_TotRit) VALUES "
      "(1, 1, 1, 'RH', 2000000000, 10000000, 2000000)"},
     "SELECT c_TotRit / 100 FROM MovimentiMagazzino", "20000"},
    {"rows a fraction of a cent apart agree once counted to the cent",
     {"INSERT INTO MovMagTestata (Esercizio, Numero, c_TotRit) VALUES (1, 1, 1000000)",
      "INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, CodRit, AliqRit, c_TotImp, c_TotRit) VALUES "
      "(1, 1, 1, 'RA', 2000000000, 1666667, 333333), (1, 1, 2, 'RA', 2000000000, 1666667, 333333), "
      "(1, 1, 3, 'RA', 2000000000, 1666666, 333333)"},
     "SELECT c_TotRit + 0 FROM MovimentiMagazzino ORDER BY NumRiga", "333333,333333,333333"},
    {"the header's figure shared to the cent, adding up exactly",
     {"INSERT INTO Tabelle (Cat, Cod, sng1, dbl3) VALUES ('RI', 'RA', 2000000000, 0)",
      "INSERT INTO MovMagTestata (Esercizio, Numero, c_TotRit, TipoDoc, NumDoc, DataDoc) VALUES "
      "(1, 1, 1000000, 'NOTA', 9, '2023-12-31 00:00:00')",
      "INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, CodRit, AliqRit, c_TotImp, c_TotRit) VALUES "
      "(1, 1, 1, 'RA', 2000000000, 1000000, 200000), (1, 1, 2, 'RA', 2000000000, 1000000, 200000), "
      "(1, 1, 3, 'RA', 2000000000, 1000000, 200000)"},
     "SELECT c_TotRit / 100 FROM MovimentiMagazzino ORDER BY NumRiga", "3333,3334,3333", false,
     "Ritenuta delle righe riportata alla testata (100,00): documento NOTA n. 9 del 31/12/2023, anno 2023 "
     "(esercizio 1, registrazione 1)"},
    {"rows without a withholding rate take the header's figure by their fees",
     {"INSERT INTO MovMagTestata (Esercizio, Numero, c_TotRit, TipoDoc, NumDoc) VALUES (1, 1, 600000, 'FATT', 3)",
      "INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, CodRit, AliqRit, c_TotImp, c_TotRit) VALUES "
      "(1, 1, 1, 'RX', 0, 1000000, 0), (1, 1, 2, 'RX', 0, 2000000, 0)"},
     "SELECT c_TotRit / 100 FROM MovimentiMagazzino ORDER BY NumRiga", "2000,4000", false,
     "Ritenuta delle righe riportata alla testata (60,00): documento FATT n. 3 (esercizio 1, registrazione 1)"},
    {"a header that states no withholding leaves its rows alone",
     {"INSERT INTO MovMagTestata (Esercizio, Numero, c_TotRit) VALUES (1, 1, NULL)",
      "INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, CodRit, AliqRit, c_TotImp, c_TotRit) VALUES "
      "(1, 1, 1, 'RA', 2000000000, 10000000, 2000000)"},
     "SELECT c_TotRit / 100 FROM MovimentiMagazzino", "20000"},
};

}  // namespace

// The schema is created once, outside the loop, and the cases reuse it. The checks are EXPECT and
// not ASSERT: a mismatch is recorded and the loop still reaches the rollback, so the next case
// starts from the database as created.
TEST_P(DataStepsTest, EachStepDoesItsWorkOnceAndKeepsTheOfficesRows) {
    test::CompanyDatabase company(GetParam());
    auto c = company.open();
    CreateDatabase(*c, schema::CompanyCatalogue());
    c->setCatalogue(&schema::CompanyCatalogue());  // as the upgrade reads: amounts and rates by their columns' types
    for (const DataCase& k : kCases) {
        // Puts the case's name into failure messages, which would otherwise point at the same
        // lines for any case.
        SCOPED_TRACE(k.name);
        // Opened before the setup so that the rollback also removes the planted rows. If they
        // stayed, the QUAD invoicing type of one case would keep the defaults from being seeded in
        // a later one.
        Transaction tx = c->transaction();
        for (const char* statement : k.setup) c->execute(sql(*c, statement));
        DataStepContext context;
        context.adhocPriceListAdded = k.adhocPriceListAdded;
        QStringList logged = RunDataSteps(*c, context);
        // Lines with this opening are dropped so that no case has to list them. What remains is
        // compared whole, order included.
        logged.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Elenco dei CAP")); });
        // Shares must add up to the header exactly: 100,00 over three equal fees is expected as
        // 3333, 3334 and 3333 cents, and 60,00 over fees of 100,00 and 200,00 as 2000 and 4000.
        EXPECT_EQ(rows(*c, k.check), QString::fromUtf8(k.expected));
        // Also proves that a document was left alone: three rows of 33,3333 add up to 99,9999,
        // which is 100,00 to the cent, so that case expects no line.
        EXPECT_EQ(logged.join('\n').toStdString(), k.logged);
        // Taken after the first run, so it already holds that run's changes; the second run has to
        // reproduce it.
        const QStringList once = test::TableChecksums(*c);
        // Runs with a default context and ignores the returned log: repeatability is judged by the
        // tables alone.
        RunDataSteps(*c, {});
        EXPECT_EQ(test::TableChecksums(*c), once);
        tx.rollback();
    }
}

// A TEST_P body runs for the parameters its suite is instantiated with, so the SQL in the cases
// has to be valid on both engines.
VELMARP_ON_BOTH_ENGINES(DataStepsTest);
