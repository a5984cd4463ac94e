// The registry lookup lists: every definition's statement runs, the active
// rule, the states in words and a company's own service list.
#include <gtest/gtest.h>

#include "browse/BrowseSql.h"
#include "registries/RegistriesTestSupport.h"

namespace velmarp::registries {
namespace {

// Runs the lookup statements against a registries test database, with the engine as the test
// parameter. The tests call GetBrowseSql, which returns a statement or the name of a stored query
// and fills four strings passed by reference. They check those strings or run the result, and
// codes() reduces a statement to its sorted first column. Each test gets its own fixture object
// and so its own database member, which lets a test add views or change services freely.
class BrowseData : public ::testing::TestWithParam<db::Engine> {
protected:
    test::RegistriesDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }
    // The statement becomes a derived table so that the sort can be added from outside, and ORDER
    // BY 1 sorts by the same first column that is collected. Returning true asks for the next row.
    QStringList codes(const QString& sql) {
        QStringList out;
        c().forEachRow("SELECT * FROM (" + sql + ") q ORDER BY 1", {}, [&](const db::RowView& r) {
            out << r.value(0).toText();
            return true;
        });
        return out;
    }
};

TEST_P(BrowseData, EveryDefinitionRuns) {
    const struct {
        const char* key;
        const char* fields;
        const char* title;
        const char* search;
    } cases[] = {
        {"clienti", "codice", "Clienti", "Codice"},      {"CLIENTIEXT", "codice", "Clienti", "Codice"},
        {"Fornitori", "codice", "Fornitori", "Codice"},  {"FORNITORIEXT", "codice", "Fornitori", "Codice"},
        {"ARTICOLI", "Codice", "Servizi", "Descrizione"},
    };
    for (const auto& k : cases) {
        QString fields, ctls, title, search;
        // The keys come in upper, lower and mixed case, so this also holds the lookup to ignoring
        // case.
        const QString sql = GetBrowseSql(c(), k.key, "txt(0)", fields, ctls, title, search);
        ASSERT_FALSE(sql.isEmpty()) << k.key;
        EXPECT_EQ(fields, k.fields);
        EXPECT_EQ(ctls, "txt(0)");
        EXPECT_EQ(title, k.title);
        EXPECT_EQ(search, k.search);
        // The service list is the archive's stored query when it has one.
        EXPECT_NO_THROW(c().query(sql.startsWith("SELECT") ? sql : "SELECT * FROM " + sql)) << k.key;
    }
    QString fields, ctls, title, search;
    EXPECT_EQ(GetBrowseSql(c(), "ARTICOLI", "", fields, ctls, title, search), "qry_brArticoli");
    // The strings are filled beforehand so that a key without a definition can be seen to leave
    // all four alone while the returned statement is empty.
    fields = "kept", ctls = "kept", title = "kept", search = "kept";
    EXPECT_EQ(GetBrowseSql(c(), "CONTI", "txt(1)", fields, ctls, title, search), "");
    EXPECT_EQ(fields + ctls + title + search, "keptkeptkeptkept");
}

TEST_P(BrowseData, ActiveClientsAndStatesInWords) {
    QString f, t, ti, s;
    // 000003 is missing here because it is blocked. The extended list below still finds it, with
    // its state as a word.
    EXPECT_EQ(codes(GetBrowseSql(c(), "CLIENTI", "", f, t, ti, s)), (QStringList{"000001", "000002", "000004"}));
    const db::Recordset all = c().query("SELECT * FROM (" + GetBrowseSql(c(), "CLIENTIEXT", "", f, t, ti, s) +
                                        ") q WHERE Codice = '000003'");
    ASSERT_EQ(all.recordCount(), 1);
    EXPECT_EQ(all.text("Stato"), "Bloccato");
    EXPECT_EQ(all.text("Ragione sociale"), "Verdi Costruzioni S.p.A.");
}

TEST_P(BrowseData, CompanyOwnServiceList) {
    QString f, t, ti, s;
    c().execute("CREATE VIEW X1qry_brArticoli AS SELECT CodArt AS Codice, Descrizione FROM Articoli");
    // The company prefix and the standard query name together make the view's name, X1 +
    // qry_brArticoli, and an existing view is answered by name.
    EXPECT_EQ(GetBrowseSql(c(), "articoli", "", f, t, ti, s, "X1"), "X1qry_brArticoli");
    // No view was made for X2, so the answer is a full SELECT, which can be wrapped as a subquery
    // below.
    const QString standard = GetBrowseSql(c(), "articoli", "", f, t, ti, s, "X2");
    ASSERT_TRUE(standard.startsWith("SELECT"));
    // The merchandise group of a service in one column, its two levels joined by a dot.
    c().execute("UPDATE Articoli SET grMerc1 = 'CONS', grMerc2 = 'FISC', Tipologia = 'Prestazione' WHERE CodArt = "
                "(SELECT MIN(CodArt) FROM Articoli WHERE Stato = 0)");
    const db::Recordset grouped = c().query("SELECT Gruppo, Tipologia FROM (" + standard + ") q WHERE Gruppo = 'CONS.FISC'");
    ASSERT_EQ(grouped.recordCount(), 1);
    EXPECT_EQ(grouped.text("Tipologia"), "Prestazione");
}

// A TEST_P suite runs nothing until it is instantiated, so the tests above depend on this line.
VELMARP_ON_BOTH_ENGINES(BrowseData);

}  // namespace
}  // namespace velmarp::registries
