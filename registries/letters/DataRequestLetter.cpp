/*
 * Prints the data request letter for one party in two steps: its main address is staged as a row
 * of a shared work table, then the report is run with the workstation's IDPC as a formula. That
 * IDPC ties the steps together, since the staged row carries the same value. The staging has to
 * succeed before the print starts; a failed one ends the command.
 */
#include "letters/DataRequestLetter.h"

#include <QApplication>

#include "ProgramHost.h"
#include "call/cReport.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/WorkTables.h"
#include "db/schema/DatabaseCreation.h"
#include "engine/FormulaLiteral.h"
#include "errors/ErrorReporter.h"
#include "lookup/ReportFileLookup.h"

namespace velmarp::registries {

namespace {

const QString kTitle = QStringLiteral("Stampa lettera richiesta dati");
const QString kTable = db::SharedWorkTable(QStringLiteral("StampaElenchi"));

// The columns of qry_Anagrafiche the work table holds.
const QStringList kColumns{"TipoControparte", "Codice",  "Dest",    "ragione sociale", "Indirizzo", "Cap",
                           "località",        "Prov",    "Nazione", "EMail",           "Agente",    "CodCat",
                           "CodTipo",         "CodiceFatt", "StatoAnag", "ggVisita"};

}  // namespace

int StageDataRequestLetter(db::Connection& company, const QString& workstation, const QString& partyType,
                           const QString& code) {
    int staged = 0;
    const bool done = db::RunOperation(company, kTitle, [&] {
        db::EnsureWorkTable(company, kTable);
        db::ClearWorkRows(company, kTable, workstation);
        // This leaves only the operation's body: the clearing stands and the result is 0, not -1.
        if (code.trimmed().isEmpty()) return;
        const db::Dialect& d = company.dialect();
        const QString columns = d.identifiers(kColumns);
        // The placeholders bind in text order: the workstation fills IDPC in the select list, then
        // come the type and the code. One column list serves both sides, so each name in kColumns
        // must exist in the view and in the work table.
        staged = int(company.execute(
            QStringLiteral("INSERT INTO %1 (%2, IDPC) SELECT %2, ? FROM qry_Anagrafiche WHERE TipoControparte = ? AND "
                           "Codice = ? AND Dest = 0")
                .arg(d.identifier(kTable), columns),
            {Value(workstation), Value(partyType.trimmed().toUpper()), Value(code.trimmed())}));
        QStringList blanks;
        for (const char* column : {"Indirizzo", "Cap", "località", "Prov"}) {
            const QString name = d.identifier(QString::fromUtf8(column));
            blanks << name + QStringLiteral(" = ") + d.coalesce(name, d.textLiteral(QString()));
        }
        // The workstation's rows were cleared above, so IDPC alone limits this to what was just
        // staged. A null Cap, for one, becomes empty text.
        company.execute(QStringLiteral("UPDATE %1 SET %2 WHERE IDPC = ?").arg(d.identifier(kTable), blanks.join(", ")),
                        {Value(workstation)});
    });
    // A later statement can fail after staged was set, so the outcome of the operation decides,
    // not the count.
    return done ? staged : -1;
}

QStringList DataRequestLetterFormulas(const QString& workstation) {
    return {reports::FormulaAssignment(QStringLiteral("IDPC"), Value(workstation))};
}

void StampaLetteraRichiestaDati(const QString& partyType, const QString& code) {
    db::Connection* company = host::Host().CompanyConnection();
    reports::cReport* report = host::Host().ReportObject();
    if (!company || !report) return;
    const QString workstation = host::Host().Session().IDPC;
    try {
        report->Init();
        report->Title = QStringLiteral("Lettera di richiesta dati");
        if (!report->GetReportOutput()) return;
        host::Host().StatusText(QStringLiteral("Attendere: recupero anagrafiche in corso..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Only a negative count stops here; 0 rows staged still goes on to the print.
        if (StageDataRequestLetter(*company, workstation, partyType, code) < 0) {
            QApplication::restoreOverrideCursor();
            host::Host().StatusText(QString());
            return;
        }
        host::Host().StatusText(QStringLiteral("Attendere: elaborazione report in corso..."));
        const QString file = reports::FindReportFile(host::Host().Session().ReportsPath, host::Host().Session().CodCustom,
                                                     kDataRequestLetterReport, true);
        short destination = report->Destination;
        if (!file.isEmpty())
            report->StampaReport(file, report->Title, DataRequestLetterFormulas(workstation), destination);
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
    // Reached after the print and after a caught exception; the failed staging above restores the
    // cursor and status text itself.
    QApplication::restoreOverrideCursor();
    host::Host().StatusText(QString());
}

}  // namespace velmarp::registries
