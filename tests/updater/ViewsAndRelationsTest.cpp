#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "CompanyUpgrade.h"
#include "db/Recordset.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaTools.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class ViewsAndRelationsTest : public ::testing::TestWithParam<Engine> {};

}  // namespace

TEST_P(ViewsAndRelationsTest, ViewsAreReplacedOwnViewsKeptAndBrokenRelationsLeftOut) {
    test::CompanyDatabase company(GetParam());
    {
        auto c = company.open();
        test::CreateWithRows(*c, schema::CompanyCatalogue());
        c->execute("UPDATE TbClient SET cmclcoivdf = 'ZZ'");  // no such VAT code
        c->execute("CREATE VIEW mia_vista AS SELECT cmclcodcli FROM TbClient");
        c->execute("CREATE TABLE zTEMP_Stampa (IDPC TEXT)");
    }
    // The next version: one view changed, two relations new, one of which
    // the client's row breaks.
    SchemaCatalogue next = schema::CompanyCatalogue();
    for (ViewDef& v : next.views)
        if (v.name.compare("qry_TabNA", Qt::CaseInsensitive) == 0) v.sql = "SELECT Cod, 1 AS Nuova FROM Tabelle WHERE Cat = 'NA'";
    next.relations.push_back({"RelClientiIVA", "TbClient", {"cmclcoivdf"}, "TabIVA", {"Codice_IVA"}});
    next.relations.push_back({"RelArticoliIVA", "Articoli", {"CodIva"}, "TabIVA", {"Codice_IVA"}});
    UpgradeOptions options;
    options.installedVersion = "2.6.0";
    options.catalogue = &next;
    const CompanyUpgradeResult r = UpgradeCompany(company.settings(), UpgradeType::Quick, options);
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    EXPECT_EQ(r.log, QStringList{"Relazione RelClientiIVA non creata: 1 righe non hanno la riga collegata"});

    auto c = company.open();
    EXPECT_NO_THROW(c->query("SELECT Nuova FROM qry_TabNA"));
    EXPECT_EQ(c->query("SELECT cmclcodcli FROM mia_vista").recordCount(), 1);
    EXPECT_FALSE(TableExists(*c, "zTEMP_Stampa"));
    const LiveSchema live = DescribeDatabase(*c);
    EXPECT_TRUE(live.table("Articoli")->foreignKey("RelArticoliIVA"));
    EXPECT_FALSE(live.table("TbClient")->foreignKey("RelClientiIVA"));
    EXPECT_EQ(c->query("SELECT cmclcoivdf FROM TbClient").value(0).toText(), "ZZ");
}

VELMARP_ON_BOTH_ENGINES(ViewsAndRelationsTest);
