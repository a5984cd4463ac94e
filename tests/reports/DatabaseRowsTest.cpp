/*
 * Prints reports from a real SQLite file and checks them against the same movements held in
 * memory. The fixture makes a new database in a temporary folder for each test: first the
 * catalogue and the connection, then the tables, then rows fetched from the memory source. The
 * tests go through the template, the request and the renderer, and read back the drawn texts. They
 * also look at the SQL last sent, to see which part of a selection became a bound parameter.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ReportFixtures.h"
#include "db/Connection.h"
#include "db/ConnectionSettings.h"
#include "db/SchemaModel.h"
#include "engine/ConnectionRowSource.h"
#include "engine/FormulaLiteral.h"
#include "engine/ReportError.h"
#include "engine/ReportRequest.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

namespace {

// The movements of ReportFixtures.h in a real SQLite file.
class DatabaseRows : public ::testing::Test {
protected:
    void SetUp() override {
        // The catalogue carries what the SQLite column types do not: Importo and Sconto are
        // currency here but plain INTEGER columns in the table created below.
        db::TableDef mov{"Movimenti", {}, {}, false};
        mov.columns = {{"IDPC", db::adVarWChar, 30}, {"Numero", db::adInteger}, {"Cliente", db::adVarWChar, 10},
                       {"Importo", db::adCurrency}, {"Sconto", db::adCurrency}};
        db::TableDef cli{"Clienti", {}, {}, false};
        cli.columns = {{"Codice", db::adVarWChar, 10}, {"Nome", db::adVarWChar, 60}};
        catalogue_.tables = {mov, cli};

        db::ConnectionSettings s;
        s.path = dir_.filePath("azienda.db");
        s.createIfMissing = true;
        conn_ = db::OpenConnection(s);
        conn_->setCatalogue(&catalogue_);
        conn_->execute("CREATE TABLE Movimenti (IDPC TEXT COLLATE NOCASE, Numero INTEGER, Cliente TEXT COLLATE NOCASE,"
                       " Importo INTEGER, Sconto INTEGER) STRICT");
        conn_->execute("CREATE TABLE Clienti (Codice TEXT COLLATE NOCASE PRIMARY KEY, Nome TEXT COLLATE NOCASE) STRICT");
        MemoryRowSource mem = MovementsSource(2);
        DataRequest all;
        all.tables = {DataTable{"Movimenti"}};
        // This field order must match the columns of CREATE TABLE, because the INSERT below binds
        // the values of each row by position.
        for (const char* f : {"IDPC", "Numero", "Cliente", "Importo", "Sconto"}) all.fields.push_back({"Movimenti", f});
        const FetchResult rows = mem.fetch(all);
        for (const auto& row : rows.rows.rows())
            conn_->execute("INSERT INTO Movimenti VALUES (?, ?, ?, ?, ?)", row);
        conn_->execute("INSERT INTO Clienti VALUES ('A', 'Alfa srl'), ('B', 'Beta \"la migliore\"'), ('C', 'Gamma & figli')");
    }

    // Destroyed in reverse order: the connection closes first, then the catalogue it points to
    // goes, and the folder with the database file goes last.
    QTemporaryDir dir_;
    db::SchemaCatalogue catalogue_;
    std::unique_ptr<db::Connection> conn_;
};

}  // namespace

TEST_F(DatabaseRows, PrintsFromTheCompanyDatabaseLikeFromMemory) {
    ConnectionRowSource src(*conn_);
    MemoryRowSource mem = MovementsSource(2);
    ReportRequest req;
    req.formulas = QStringList{FormulaAssignment("IDPC", Value("pc1"))};  // text compares without case
    req.selection = "{Movimenti.IDPC} = {@IDPC} and {@Netto} > 9.5";
    // The template is read again for each source because ApplyRequest writes the request into it.
    for (RowSource* s : std::initializer_list<RowSource*>{&src, &mem}) {
        ReportTemplate t = ReadTemplateFile(ReportFixture("movimenti.rpt"));
        ApplyRequest(t, req, *s);
        const DrawnReport r = RenderReport(t, *s);
        QStringList texts;
        for (int p = 0; p < int(r.pages.size()); ++p) texts << r.texts(p);
        EXPECT_TRUE(texts.contains("Totale generale: 31,50")) << texts.join("|").toStdString();
    }
    // The workstation's condition went to the database as a parameter, the rest stayed in memory.
    EXPECT_TRUE(src.lastSql().contains("WHERE Movimenti.IDPC = ?")) << src.lastSql().toStdString();
    EXPECT_FALSE(src.lastSql().contains("pc1"));
    // Names are matched without case: the table was created as Movimenti with a column Importo.
    EXPECT_TRUE(src.hasColumn("movimenti", "importo"));
    EXPECT_FALSE(src.hasColumn("Movimenti", "Manca"));
}

TEST_F(DatabaseRows, SubReportsAndQuotesReachTheDatabaseAsParameters) {
    // The doubled quote is one quote in SQL, so the stored code is X'; DROP TABLE Movimenti; --
    // and the sub-report has to select by it.
    conn_->execute("INSERT INTO Clienti VALUES ('X''); DROP TABLE Movimenti; --', 'Ospite')");
    ConnectionRowSource src(*conn_);
    ReportTemplate t = ReadTemplateFile(ReportFixture("clienti-con-movimenti.rpt"));
    const DrawnReport r = RenderReport(t, src);
    QStringList texts;
    for (int p = 0; p < int(r.pages.size()); ++p) texts << r.texts(p);
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"Alfa srl", "997", "10,00", "996", "11,00", "fine Alfa srl"}));
    EXPECT_TRUE(texts.contains("Ospite"));
    // This query would throw if the table had been dropped while printing.
    EXPECT_NO_THROW(conn_->query("SELECT COUNT(*) FROM Movimenti"));

    ReportRequest bad;
    bad.formulas = QStringList{"Netto={Movimenti.Manca}"};
    ReportTemplate m = ReadTemplateFile(ReportFixture("movimenti.rpt"));
    // ApplyRequest stands outside the try: the column that does not exist is expected to come up
    // only when the report is rendered.
    ApplyRequest(m, bad, src);
    try {
        RenderReport(m, src);
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.number(), kDataSource);
    }
}
