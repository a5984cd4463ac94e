// What the e-invoice object reads from a demonstration company: its folder
// parameters, with the folders made at company open, and the natures of the
// shipped VAT codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "CompanyEinvoiceData.h"
#include "Catalogues.h"
#include "cFTEL.h"
#include "db/schema/DatabaseCreation.h"
#include "seeds/ShippedVatCodes.h"
#include "support/DbTestSupport.h"

namespace velmarp::test {
namespace {

class CompanyEinvoiceDataTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        db::CreateDatabase(company(), schema::CompanyCatalogue());
        schema::AddShippedVatCodes(company());
    }
    db::Connection& company() { return db_.connection(); }
    void setParam(const char* name, const QString& value) {
        company().execute("INSERT INTO AziendaCFG (Parametro, Tipo, Valore) VALUES (?, 'FTEL', ?)",
                          {Value(name), Value(value)});
    }

    TestDatabase db_{GetParam()};
};

TEST_P(CompanyEinvoiceDataTest, FoldersComeFromTheCompanyParameters) {
    QTemporaryDir base;
    EXPECT_EQ(GetAziendaCfg(company(), "FTELFolderOUTTmp"), "");

    setParam("FTELFolderOUTTmp", "fe/lavoro");
    setParam("FTELFolderRIC", base.filePath("ricevute"));
    setParam("FTELFolderIN", "");
    EXPECT_EQ(GetAziendaCfg(company(), "ftelfolderouttmp"), "fe/lavoro");

    cFTEL ftel;
    EXPECT_EQ(ftel.FoldersInit(company(), base.path()), 0);
    EXPECT_EQ(ftel.FTELFolderTMP, base.filePath("fe/lavoro") + "/");
    EXPECT_EQ(ftel.FTELFolderRIC, base.filePath("ricevute") + "/");
    EXPECT_EQ(ftel.FTELFolderOUT, "");
    EXPECT_EQ(ftel.FTELFolderIN, "");
    EXPECT_TRUE(QDir(base.filePath("fe/lavoro")).exists());
    EXPECT_TRUE(QDir(base.filePath("ricevute")).exists());
}

TEST_P(CompanyEinvoiceDataTest, ShippedVatCodesCarryTheirNature) {
    struct Case {
        const char* code;
        const char* nature;
    } cases[] = {{"22", ""}, {"E10", "N4"}, {"NI8", "N3.1"}, {"E15", "N1"}, {"FC2", "N2.2"}, {"FORF", "N2.2"},
                 {"NOPE", ""}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(NaturaIVA(company(), c.code), c.nature) << c.code;

    // Without a stored nature the flags decide, as for codes of older archives.
    company().execute("UPDATE TabIVA SET NaturaFE = NULL WHERE Codice_IVA IN ('E10', 'NI8', 'E15')");
    EXPECT_EQ(NaturaIVA(company(), "E10"), "N4");
    EXPECT_EQ(NaturaIVA(company(), "NI8"), "N3");
    EXPECT_EQ(NaturaIVA(company(), "E15"), "N1");

    schema::AddShippedVatCodes(company());  // a second run keeps what the office changed
    EXPECT_EQ(NaturaIVA(company(), "E10"), "N4");
    EXPECT_TRUE(company().query("SELECT NaturaFE FROM TabIVA WHERE Codice_IVA = 'E10'").value(0).isNull());
}

VELMARP_ON_BOTH_ENGINES(CompanyEinvoiceDataTest);

}  // namespace
}  // namespace velmarp::test
