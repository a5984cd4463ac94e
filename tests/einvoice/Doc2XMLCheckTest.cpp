// The pre-check of a document before its export, and the VAT nature.
#include <gmock/gmock.h>

#include "Doc2XMLCheck.h"
#include "FatturaTestData.h"
#include "text/NaturaIVA.h"

namespace velmarp::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Values go by position and must follow the member order of PrecheckAzienda; two neighbours of the
// same type could be swapped without a compile error. With GoodDocument the result is "1;".
PrecheckAzienda GoodCompany() {
    return {"IT", "01234567890", "01234567890", "", "", "studio@rossi.it", "RF01", "20121"};
}

// Passes with GoodCompany, so a message comes from the fields a test changed. The recipient code
// is filled in, which keeps the certified mail out of the check until a test clears it.
PrecheckDocumento GoodDocument() {
    PrecheckDocumento d;
    d.Categoria = "FA";
    d.DataDoc = QDate(2024, 3, 15);
    d.HaRighe = true;
    d.ClienteTrovato = true;
    d.cmclcodcli = "C001";
    d.cmclcodnaz = "IT";
    d.cmclpiva = "09876543210";
    d.CodUfficioPA = "ABC1234";
    d.cmclcap = "10121";
    d.IvaUsi = {{"22", D("22"), ""}};
    return d;
}

// Doc2XMLCheck takes a function that loads the document, and std::nullopt from it means not found.
// The lambda holds d by reference, so it must not be kept after this call returns.
QString Check(const PrecheckAzienda& a, const std::optional<PrecheckDocumento>& d) {
    return Doc2XMLCheck(a, [&] { return d; });
}

TEST(Doc2XMLCheckTest, CompanyChecksAllReportAndTheDocumentIsNotRead) {
    // Three faults at once give three lines under a single "0;", each ending in \r\n, and the flag
    // shows that the loader was not called.
    PrecheckAzienda a = GoodCompany();
    a.CF.clear();
    a.PIVA.clear();
    a.Email.clear();
    bool read = false;
    const QString result = Doc2XMLCheck(a, [&] {
        read = true;
        return std::optional<PrecheckDocumento>(GoodDocument());
    });
    EXPECT_FALSE(read);
    EXPECT_EQ(result.toStdString(),
              "0;Codice Fiscale non impostato, verificare i dati in anagrafica Azienda.\r\n"
              "Partita IVA non impostata, verificare i dati in anagrafica Azienda.\r\n"
              "Email aziendale non impostata, verificare i dati in anagrafica Azienda.\r\n");
}

// Number and province go together: both empty or both filled pass, while 123 without a province or
// MI without a number names the missing half.
TEST(Doc2XMLCheckTest, CompanyRegistrationAndRegimeChecks) {
    struct Row {
        QString num, prv, regime;
        const char* expected;
    } rows[] = {
        {"", "", "RF01", "1;"},
        {"123", "MI", "RF01", "1;"},
        {"123", "", "RF01", "0;Codice provincia REA non impostato, verificare i dati in anagrafica Azienda.\r\n"},
        {"", "MI", "RF01", "0;Codice REA non impostato, verificare i dati in anagrafica Azienda.\r\n"},
        {"", "", "RF03",
         "0;Regime fiscale azienda RF03 non più ammesso nella fattura elettronica, verificare i dati in anagrafica "
         "Azienda.\r\n"},
    };
    for (const Row& r : rows) {
        PrecheckAzienda a = GoodCompany();
        a.NumREA = r.num;
        a.PrvREA = r.prv;
        a.RegimeFiscale = r.regime;
        // toStdString gives UTF-8, so the ù of the RF03 message matches only if this source is
        // compiled as UTF-8.
        EXPECT_EQ(Check(a, GoodDocument()).toStdString(), r.expected);
    }
}

TEST(Doc2XMLCheckTest, DocumentChecksStopAtTheFirstFailure) {
    EXPECT_EQ(Check(GoodCompany(), std::nullopt), "0;Documento non esistente.");
    PrecheckDocumento d = GoodDocument();
    d.Categoria = "ND";
    EXPECT_EQ(Check(GoodCompany(), d), "0;Documento non elaborabile.");
    d = GoodDocument();
    // Two faults are set, country and missing lines, yet only the country is reported, which fixes
    // the order of these checks. Unlike the company messages, these end without \r\n.
    d.cmclcodnaz = "DE";
    d.HaRighe = false;
    EXPECT_EQ(Check(GoodCompany(), d),
              "0;Documento non elaborabile: codice nazione IVA DE non valido. Codice cliente: C001");
    d = GoodDocument();
    d.HaRighe = false;
    EXPECT_EQ(Check(GoodCompany(), d), "0;Il documento non ha righe.");
}

TEST(Doc2XMLCheckTest, ClientChecksAndTheCertifiedMailWarning) {
    PrecheckDocumento d = GoodDocument();
    // Five characters are refused where the seven of ABC1234 pass; an empty code is accepted and
    // brings in the certified mail checks below.
    d.CodUfficioPA = "ABCDE";
    EXPECT_EQ(Check(GoodCompany(), d).toStdString(),
              "0;Codice destinatario cliente non correttamente codificato, codice cliente: C001\r\n");
    d = GoodDocument();
    d.cmclpiva.clear();
    EXPECT_THAT(Check(GoodCompany(), d).toStdString(),
                StartsWith("0;Partita IVA e Codice fiscale non specificati per il cliente, codice cliente: C001"));
    // A certified mail that goes into the file must be one the schema takes;
    // an empty one, or one the schema takes without a dot in its domain, is
    // only a warning for a company client.
    const std::string pecWarning =
        "1;PEC destinatario non impostata o non valida. Verificare l'anagrafica cliente, codice: C001\r\n";
    const std::string pecRefused = "0;PEC destinatario non valida. Verificare l'anagrafica cliente, codice: C001\r\n";
    struct Pec {
        const char* pec;
        bool naturalPerson;
        std::string expected;
    } pecs[] = {{"", false, pecWarning},         {"alfa@pec", false, pecWarning},    {"@pec.it", false, pecRefused},
                {"a@b@pec.it", false, pecRefused}, {" @pec.it", true, pecRefused},   {"alfa@.pec", true, pecRefused},
                {"alfa@pec.alfa.it", false, "1;"}, {"", true, "1;"},                 {" alfa@pec.it ", true, "1;"}};
    for (const Pec& p : pecs) {
        d = GoodDocument();
        d.CodUfficioPA.clear();
        d.PEC = p.pec;
        d.cmclpersfis = p.naturalPerson;
        EXPECT_EQ(Check(GoodCompany(), d).toStdString(), p.expected) << p.pec;
    }
    // A recipient code sends no certified mail: it is not looked at.
    d = GoodDocument();
    d.PEC = "@pec.it";
    EXPECT_EQ(Check(GoodCompany(), d), "1;");
}

TEST(Doc2XMLCheckTest, CodesPostcodesAndMailAreCheckedByTheSchemasRules) {
    const QString tail = ", verificare i dati in anagrafica Azienda.\r\n";
    // Each failing row has one bad field. Ten digits fail as a tax code where eleven pass, and the
    // sixteen-character form passes in capitals but not in lower case. A postcode of four digits
    // or none fails.
    struct CompanyRow {
        QString email, cf, cap;
        QString expected;
    } companies[] = {
        {"info@studio", "01234567890", "20121", "0;Email aziendale non valida" + tail},
        {"a@b.it", "01234567890", "20121", "0;Email aziendale non valida" + tail},
        {"studio@rossi.it", "0123456789", "20121", "0;Codice Fiscale non valido" + tail},
        {"studio@rossi.it", "rssmra80a01f205x", "20121", "0;Codice Fiscale non valido" + tail},
        {"studio@rossi.it", "RSSMRA80A01F205X", "", "0;CAP non impostato o non valido" + tail},
        {"studio@rossi.it", "01234567890", "2012", "0;CAP non impostato o non valido" + tail},
        {"studio@rossi.it", "RSSMRA80A01F205X", "00100", "1;"},
    };
    for (const CompanyRow& r : companies) {
        PrecheckAzienda a = GoodCompany();
        a.Email = r.email;
        a.CF = r.cf;
        a.Cap = r.cap;
        EXPECT_EQ(Check(a, GoodDocument()), r.expected) << r.email.toStdString() << r.cf.toStdString();
    }
    // An empty tax code passes here because the VAT number of GoodDocument is still set, so those
    // rows report on the postcode alone.
    struct ClientRow {
        QString cf, cap;
        const char* expected;
    } clients[] = {
        {"VRDMRA80A01A944X", "40100", "1;"},
        {"0987654321", "40100", "0;Codice fiscale del cliente non valido, codice cliente: C001\r\n"},
        {"vrdmra80a01a944x", "40100", "0;Codice fiscale del cliente non valido, codice cliente: C001\r\n"},
        {"", "4010", "0;CAP del cliente non valido, codice cliente: C001\r\n"},
        {"", "", "0;CAP del cliente non valido, codice cliente: C001\r\n"},
        // The export writes the first five characters.
        {"", "40100 BO", "1;"},
    };
    for (const ClientRow& r : clients) {
        PrecheckDocumento d = GoodDocument();
        d.cmclcfiscale = r.cf;
        d.cmclcap = r.cap;
        EXPECT_EQ(Check(GoodCompany(), d).toStdString(), r.expected) << r.cf.toStdString() << r.cap.toStdString();
    }
}

TEST(Doc2XMLCheckTest, NaturesTheExchangeSystemRefusesNameTheVatCode) {
    PrecheckDocumento d = GoodDocument();
    // FC appears twice but is reported once, and the messages keep the order of the list. E10 and
    // ES2 add nothing, as N4 and the detailed N2.2 are accepted.
    d.IvaUsi = {{"E10", D("0"), "N4"}, {"ES2", D("0"), "N2.2"}, {"FC", D("0"), "N2"}, {"FC", D("0"), "N2"},
                {"Z0", D("0"), ""},    {"X9", D("0"), "N9"}};
    EXPECT_EQ(Check(GoodCompany(), d).toStdString(),
              "0;Natura IVA generica N2 del codice IVA FC non più ammessa dal 01/01/2021: impostare la natura "
              "dettagliata (N2.1, N2.2, ...), verificare la tabella dei codici IVA.\r\n"
              "Natura IVA non impostata per il codice IVA Z0 ad aliquota zero, verificare la tabella dei codici "
              "IVA.\r\n"
              "Natura IVA N9 del codice IVA X9 non valida, verificare la tabella dei codici IVA.\r\n");
    // On the day before the cut-off the bare N2, N3 and N6 still pass, so the document's own date
    // decides, not today's.
    d.DataDoc = QDate(2020, 12, 31);
    d.IvaUsi = {{"FC", D("0"), "N2"}, {"NI", D("0"), "N3"}, {"N6", D("0"), "N6"}};
    EXPECT_EQ(Check(GoodCompany(), d), "1;");
}

// In these rows the first flag gives N3 whatever follows. Without it, the second gives N4, or N1
// when the third is also set with 15; the third alone gives N2 with 0 and N1 with 15. No flag
// gives an empty nature. A stored nature is returned without its surrounding blanks, as " N2.2 "
// shows.
TEST(NaturaIVATest, StoredNatureWinsElseTheFlagsDecide) {
    struct Row {
        VatCodeNature code;
        const char* expected;
    } rows[] = {
        {{"", true, false, false, 0}, "N3"},     {{"", true, true, true, 15}, "N3"},
        {{"", false, true, false, 0}, "N4"},     {{"", false, true, true, 15}, "N1"},
        {{"", false, false, true, 0}, "N2"},     {{"", false, false, true, 15}, "N1"},
        {{"", false, false, false, 15}, ""},     {{" N2.2 ", false, false, true, 0}, "N2.2"},
        {{"N6.9", false, false, false, 0}, "N6.9"},
    };
    for (const Row& r : rows) EXPECT_EQ(NaturaIVA(r.code).toStdString(), r.expected);
    EXPECT_TRUE(IsNaturaFattura("N3.5"));
    EXPECT_FALSE(IsNaturaFattura("N8"));
    EXPECT_TRUE(IsNaturaGenerica("N6"));
    EXPECT_FALSE(IsNaturaGenerica("N6.1"));
}

}  // namespace
}  // namespace velmarp::test
