#pragma once
// A company database made from the catalogue, with rows of two workstations
// in the generic list's work table, the shipped templates copied into a
// reports folder of their own, and the report object over them.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Catalogues.h"
#include "ReportFixtures.h"
#include "core/LocalDateTime.h"
#include "call/cReport.h"
#include "db/schema/DatabaseCreation.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::reports::test {

inline QString ShippedTemplate(const QString& name) {
    return QDir(VELMARP_TESTS_DIR).filePath(QStringLiteral("../templates/") + name);
}

// A company database created today from the catalogue, with this session's
// work tables, and its report object ready for a print without dialogs.
inline std::unique_ptr<cReport> NewCompanyReportObject(velmarp::test::TestDatabase& company) {
    db::Connection& c = company.connection();
    c.setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(c, schema::CompanyCatalogue());
    db::CreateSessionWorkTables(c, schema::CompanyCatalogue());
    auto report = CreateReportObject(c, company.settings().path, nullptr, nullptr);
    report->Init();
    report->PDF_ShowUI = false;
    return report;
}

class ReportCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::Connection& c = company.connection();
        report = NewCompanyReportObject(company);
        // Client "C" first, so that the print's order is not the table's.
        int riga = 0;
        for (const char* client : {"C", "A", "B"}) {
            for (int i = 1; i <= 3; ++i) {
                c.execute(QStringLiteral("INSERT INTO zTEMP_StampaElenco (IDPC, Riga, Gruppo, GruppoDes, Codice, "
                                         "Descrizione, Data, Importo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {Value("PC1"), Value(++riga), Value(client), Value(QStringLiteral("Cliente %1").arg(client)),
                           Value(QStringLiteral("%1%2").arg(client).arg(i)),
                           Value(QStringLiteral("Voce %1 del cliente %2").arg(i).arg(client)),
                           Value(LocalDateTime(QDate(2024, 3, i), QTime(0, 0))), Value(Money::fromInt(100 * i))});
            }
        }
        c.execute(QStringLiteral("INSERT INTO zTEMP_StampaElenco (IDPC, Riga, Gruppo, GruppoDes, Codice, Descrizione, "
                                 "Importo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {Value("PC2"), Value(1), Value("Z"), Value("Altra postazione"), Value("Z1"), Value("Non mia"),
                   Value(Money::fromInt(5))});
        for (const char* name : {"elenco.generico.rpt", "lettera.generica.rpt", "griglia.rpt"})
            QFile::copy(ShippedTemplate(name), reports.filePath(name));
    }

    QString elenco() const { return reports.filePath(QStringLiteral("elenco.generico.rpt")); }

    velmarp::test::TestDatabase company{db::Engine::SQLite};
    QTemporaryDir reports;
    QTemporaryDir out;
    velmarp::test::ScriptedPrompter prompts;
    std::unique_ptr<cReport> report;
};

}  // namespace velmarp::reports::test
