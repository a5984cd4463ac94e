// The pre-check on documents stored in a company database: the company
// record through its saved query, the document with its type and client, and
// the natures of the VAT codes its lines and summary rows use.
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "PrecheckData.h"
#include "core/LocalDateTime.h"
#include "db/schema/DatabaseCreation.h"
#include "seeds/ShippedDocumentTypes.h"
#include "seeds/ShippedVatCodes.h"
#include "support/DbTestSupport.h"

namespace velmarp::test {
namespace {

class PrecheckDataTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        db::CreateDatabase(c(), schema::CompanyCatalogue());
        schema::AddShippedDocumentTypes(c());
        schema::AddShippedVatCodes(c());
        const db::Dialect& d = c().dialect();
        c().execute("INSERT INTO Ditta (DtCodice_Ditta, DtDenominazione, Nazione, " + d.identifier("DtCodice Fiscale") +
                        ", " + d.identifier("DtPartita IVA") + ", " + d.identifier("DtE-mail") +
                        ", RegimeFiscale, DtCap) VALUES ('DEMO', 'Studio Demo', 'IT', 'RSSMRA80A01H501U', "
                        "'01234567897', 'studio@example.it', 'RF01', '00184')");
        c().execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcodnaz, cmclpiva, CodUfficioPA, PEC, cmclcap) "
                    "VALUES ('C1', 'Cliente Uno', 'IT', '09876543217', 'ABC1234', '', '20121')");
    }
    db::Connection& c() { return db_.connection(); }

    // A fee note of client C1 with one line per VAT code; returns its ID.
    int64_t document(int numero, const QDate& date, const QStringList& vatCodes) {
        c().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, TipoControparte, "
                    "Contropartita) VALUES (1, ?, 'NOTA', ?, ?, 'C', 'C1')",
                    {Value(numero), Value(numero), Value(LocalDateTime(date))});
        const int64_t id = c().query("SELECT ID FROM MovMagTestata WHERE Numero = ?", {Value(numero)}).integer("ID");
        int row = 0;
        for (const QString& code : vatCodes) {
            const Decimal8 rate = c().query("SELECT Aliquota FROM TabIVA WHERE Codice_IVA = ?", {Value(code)}).decimal("Aliquota");
            c().execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, CodIVA, Aliquota, TotImp) "
                        "VALUES (1, ?, ?, ?, ?, ?)",
                        {Value(numero), Value(++row), Value(code), Value(rate), Value(Money::fromInt(100))});
        }
        return id;
    }

    TestDatabase db_{GetParam()};
};

TEST_P(PrecheckDataTest, StoredDocumentsAreCheckedFromTheDatabase) {
    EXPECT_EQ(Doc2XMLCheck(c(), document(1, QDate(2026, 3, 2), {"22", "E10"})), "1;");
    EXPECT_EQ(Doc2XMLCheck(c(), 999), "0;Documento non esistente.");
    EXPECT_EQ(Doc2XMLCheck(c(), document(2, QDate(2026, 3, 2), {})), "0;Il documento non ha righe.");

    // A zero-rate code whose stored nature was removed falls back to the
    // generic N3, which the exchange system refuses on current documents.
    c().execute("UPDATE TabIVA SET NaturaFE = '' WHERE Codice_IVA = 'NI8'");
    const QString refused = Doc2XMLCheck(c(), document(3, QDate(2026, 3, 2), {"22", "NI8"}));
    EXPECT_TRUE(refused.startsWith("0;")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("NI8")) << refused.toStdString();

    // A summary row of a code with neither a nature nor any flag is named too.
    c().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('Z0', 'Zero', 0)");
    const int64_t id = document(4, QDate(2026, 3, 2), {"22"});
    c().execute("INSERT INTO MovMagExt (IDRec, Tipo, Codice, Sng1) VALUES (?, 'IVA', 'Z0', 0)", {Value(id)});
    const QString noNature = Doc2XMLCheck(c(), id);
    EXPECT_TRUE(noNature.startsWith("0;") && noNature.contains("Z0")) << noNature.toStdString();
}

TEST_P(PrecheckDataTest, CompanyRecordComesFromItsSavedQuery) {
    PrecheckAzienda a = ReadPrecheckAzienda(c());
    EXPECT_EQ(a.CF, "RSSMRA80A01H501U");
    EXPECT_EQ(a.PIVA, "01234567897");
    EXPECT_EQ(a.Email, "studio@example.it");
    EXPECT_EQ(a.RegimeFiscale, "RF01");
    EXPECT_EQ(a.Cap, "00184");
    c().execute("UPDATE Ditta SET " + c().dialect().identifier("DtE-mail") + " = NULL");
    EXPECT_EQ(Doc2XMLCheck(c(), document(1, QDate(2026, 3, 2), {"22"})),
              "0;Email aziendale non impostata, verificare i dati in anagrafica Azienda.\r\n");
}

VELMARP_ON_BOTH_ENGINES(PrecheckDataTest);

}  // namespace
}  // namespace velmarp::test
