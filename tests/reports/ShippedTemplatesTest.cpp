#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ReportCallFixtures.h"
#include "core/LocalDateTime.h"
#include "engine/FormulaLiteral.h"
#include "engine/TemplateReader.h"
#include "lookup/ReportFileLookup.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

namespace {

// A company created today: the catalogue's tables, an empty reports folder.
class ShippedTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        report = NewCompanyReportObject(company);
        report->ReportsPath = reports.path();
    }

    // One row of this workstation in each table the template reads: every
    // text column says "Prova <column>", as much of it as the column holds.
    void fillTablesOf(const QString& path) {
        db::Connection& c = company.connection();
        // The rows stand for themselves: a child may come before its parent.
        c.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        for (const DataTable& t : ReadTemplateFile(path).tables) {
            const db::TableDef* table = schema::CompanyCatalogue().table(t.name);
            ASSERT_NE(table, nullptr) << t.name.toStdString();
            // Several templates read one table (the coded tables): it is filled once.
            if (!c.query(QStringLiteral("SELECT * FROM ") + c.dialect().identifier(t.name)).isEmpty()) continue;
            QStringList columns, marks;
            std::vector<Value> values;
            for (const db::ColumnDef& col : table->columns) {
                if (col.autoIncrement) continue;
                Value v;
                switch (*db::StorageOf(col.type)) {
                case db::StorageKind::Text:
                    v = col.name.compare(QStringLiteral("IDPC"), Qt::CaseInsensitive) == 0
                            ? Value("PC1")
                            : Value(QStringLiteral("Prova %1").arg(col.name).left(col.size > 0 ? col.size : 255));
                    break;
                case db::StorageKind::Money: v = Value(Money::fromInt(12)); break;
                case db::StorageKind::DateTime: v = Value(LocalDateTime(QDate(2026, 3, 15))); break;
                case db::StorageKind::Boolean: v = Value(false); break;
                case db::StorageKind::Decimal8: v = Value(Decimal8::fromInt(1)); break;
                default: v = Value(1); break;
                }
                columns << c.dialect().identifier(col.name);
                marks << QStringLiteral("?");
                values.push_back(v);
            }
            c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(c.dialect().identifier(t.name), columns.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))),
                      values);
        }
    }

    velmarp::test::TestDatabase company{db::Engine::SQLite};
    QTemporaryDir reports;
    QTemporaryDir out;
    velmarp::test::ScriptedPrompter prompts;
    std::unique_ptr<cReport> report;
};

TEST_F(ShippedTemplatesTest, EveryShippedTemplatePrintsOnANewCompany) {
    const QStringList shipped = QDir(ShippedTemplatesFolder()).entryList(QDir::Files, QDir::Name);
    ASSERT_TRUE(shipped.contains(QStringLiteral("elenco.generico.rpt"))) << shipped.join(' ').toStdString();
    for (const QString& name : shipped) {
        if (!name.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive)) continue;
        SCOPED_TRACE(name.toStdString());
        const QString path = FindReportFile(reports.path(), QStringLiteral("XY"), name.toUpper(), false);
        ASSERT_TRUE(IsShippedTemplate(path)) << path.toStdString();
        fillTablesOf(path);
        // A coded table's print ("tab" + category) selects its category: the filled row takes it.
        if (name.startsWith(QStringLiteral("tab"), Qt::CaseInsensitive))
            company.connection().execute(QStringLiteral("UPDATE Tabelle SET Cat = ?"),
                                         {Value(name.mid(3).section(QLatin1Char('.'), 0, 0).toUpper())});
        const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
        EXPECT_EQ(report->StampaReport(path, QStringLiteral("Modello %1").arg(name),
                                       QStringList{FormulaAssignment(QStringLiteral("IDPC"), Value("PC1"))},
                                       DestinationPdf, 0, pdf),
                  0);
        // A layout's sample reads no data: it shows what the layout looks like.
        if (name.startsWith(QStringLiteral("sample_"), Qt::CaseInsensitive))
            EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Cliente di esempio")));
        else
            EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Prova "))) << "the row printed";
    }
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(ShippedTemplatesTest, TheOfficesOwnCopyWinsAndUpdateModeNeverWritesTheShippedOne) {
    // Update mode on a shipped template saves the office's copy into the reports folder.
    const QString shipped = FindReportFile(reports.path(), QString(), QStringLiteral("elenco.generico.rpt"), true);
    ASSERT_TRUE(IsShippedTemplate(shipped));
    QFile original(shipped);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray shippedBytes = original.readAll();
    original.close();
    report->UpdateReportMode = true;
    EXPECT_EQ(report->StampaReport(shipped, QStringLiteral("Copia"), QStringList{"IDPC=\"PC1\""}, DestinationPdf, 0,
                                   out.filePath(QStringLiteral("copia.pdf"))),
              0);
    const QString copy = reports.filePath(QStringLiteral("elenco.generico.rpt"));
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(QDir(reports.path()).entryList(QDir::Files), QStringList{QStringLiteral("elenco.generico.rpt")});
    EXPECT_EQ(FindReportFile(reports.path(), QString(), QStringLiteral("Elenco.Generico.rpt"), true), copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), shippedBytes);
    original.close();

    // The office's own copy, changed, is what prints from now on.
    QFile own(copy);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    QByteArray xml = own.readAll();
    own.close();
    ASSERT_TRUE(xml.contains("title=\"Elenco\""));
    xml.replace("title=\"Elenco\"", "title=\"Elenco dello studio\"");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write(xml);
    own.close();
    EXPECT_EQ(ReadTemplateFile(FindReportFile(reports.path(), QString(), QStringLiteral("elenco.generico.rpt"), true)).title,
              QStringLiteral("Elenco dello studio"));

    // Without a reports folder the shipped template is not saved anywhere: an error, no file.
    report->ReportsPath.clear();
    prompts.answer(PromptAnswer::Ok);
    EXPECT_NE(report->StampaReport(shipped, QStringLiteral("Copia"), QStringList{"IDPC=\"PC1\""}, DestinationPdf, 0,
                                   out.filePath(QStringLiteral("copia2.pdf"))),
              0);
    EXPECT_EQ(prompts.asked().size(), 1u);
}

}  // namespace
