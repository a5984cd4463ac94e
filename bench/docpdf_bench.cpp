// E-mails 200 stored invoices as PDF through the batch window (the document
// printed to a PDF, the message sent to the local SMTP server of the tests,
// the send log written) against sending the same 200 PDFs with the mailer
// alone. Prints "name: value unit" lines for each engine.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "StoredInvoices.h"
#include "Catalogues.h"
#include "ProgramHost.h"
#include "call/ReportDestination.h"
#include "call/cReport.h"
#include "lookup/ReportFileLookup.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "grid/DataGrid.h"
#include "mail/Mailer.h"
#include "pdfsend/frmDocPdfSend.h"
#include "print/DocPrint.h"
#include "secrets/FileSecretStore.h"

using namespace velmarp;

namespace {

// Measures the batch window's invoice mailing against bare sends through the same Mailer. main
// starts one SMTP server process and binds the mailer to its port, then runs the same steps on
// each engine's connection. The invoices are stored and printed to PDF first, the mailer alone
// sends those files, and then the window prints and sends the documents itself. BenchHost supplies
// the connection and report object to code that isn't handed them, so it has to be installed
// before the first DocPrint call.
constexpr int kDocuments = 200;

// Both pointers are borrowed: the connection and the report belong to the engine run, which must
// outlive their use through this host. KeyRights gives the same answer whatever the key, and the
// mail address equals that of the mailer's only account.
class BenchHost : public host::ProgramHost {
public:
    db::Connection* connection = nullptr;
    reports::cReport* report = nullptr;
    db::Connection* CompanyConnection() override { return connection; }
    reports::cReport* ReportObject() override { return report; }
    QStringList KeyRights(const QString&) override { return {QStringLiteral("FULL"), {}, {}}; }
    QString UserMailAddress() override { return QStringLiteral("studio@example.it"); }
};

// The SMTP server of the tests on a free loopback port; 0 when it did not start.
int StartSmtp(QProcess& server, const QString& spool) {
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELMARP_SOURCE_DIR "/tests/servers/smtp_server.py"), QStringLiteral("--spool"), spool,
                  QStringLiteral("--tls"), QStringLiteral("none")});
    QByteArray out;
    // Output can arrive in pieces, so it is gathered until the line is complete; otherwise "PORT
    // 25" might be taken from a half-read "PORT 2525". The 20 seconds apply to each wait, not to
    // the whole start.
    while (server.waitForReadyRead(20000)) {
        out += server.readAllStandardOutput();
        const qsizetype at = out.indexOf("PORT ");
        const qsizetype end = out.indexOf('\n', at);
        // For "PORT 2525" and a newline, at is 0 and end is 9, so four characters from position 5
        // are read. An unreadable number gives 0, the same as no start.
        if (at >= 0 && end > at) return out.mid(at + 5, end - at - 5).trimmed().toInt();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, since that is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir spool;
    QProcess server;
    const int port = StartSmtp(server, spool.path());
    if (port == 0) {
        std::fprintf(stderr, "the local SMTP server did not start: %s\n", server.readAllStandardError().constData());
        return 1;
    }
    QTemporaryDir secretsDir;
    FileSecretStore secrets(secretsDir.path());
    MailSettings settings;
    settings.timeoutSeconds = 30;
    settings.accounts.push_back({QStringLiteral("studio@example.it"), QStringLiteral("Studio Bianchi"),
                                 QStringLiteral("127.0.0.1"), port, MailTlsMode::None, QString()});
    Mailer mailer(settings, secrets);
    const int result = bench::RunOnBothEngines(argc, argv, "docpdf_bench", [&](db::Connection& c, const QString& engine) {
        c.setCatalogue(&schema::CompanyCatalogue());
        db::CreateDatabase(c, schema::CompanyCatalogue());
        db::CreateSessionWorkTables(c, schema::CompanyCatalogue());
        const documents::DocumentContext context{c, QStringLiteral("bench"), QStringLiteral("PC1")};
        bench::FillStoredInvoices(context, kDocuments);
        auto report = reports::CreateReportObject(c, QString(), &mailer, nullptr);
        report->PDF_ShowUI = false;
        BenchHost host;
        host.connection = &c;
        host.report = report.get();
        host.Session().IDPC = QStringLiteral("PC1");
        host.Session().UserName = QStringLiteral("bench");
        host::SetProgramHost(&host);

        const QString layout = reports::FindReportFile(QString(), QString(), QStringLiteral("doc.fattura.rpt"), false);
        // Baseline: the same PDFs, printed beforehand, sent with the mailer alone.
        QTemporaryDir pdfs;
        QStringList files;
        for (int n = 1; n <= kDocuments; ++n) {
            QString file = pdfs.filePath(QStringLiteral("Fattura 2026-%1.pdf").arg(n, 4, 10, QLatin1Char('0')));
            // Printing happens outside the timing, so the baseline holds sending only and the
            // ratio shows what printing and logging add.
            if (const long error = documents::DocPrint(1, n, layout, reports::DestinationPdf, 1, file); error != 0) {
                std::fprintf(stderr, "%s: printing failed (%ld)\n", qPrintable(engine), error);
                return;
            }
            files << file;
        }
        bool ok = true;
        const double mailerAlone = bench::MillisOf([&] {
            // After a failed send the && skips the remaining ones, and the batch too; no figures
            // are printed then.
            for (const QString& file : files)
                ok = ok && mailer.SendMailOutlook(QStringLiteral("studio@example.it"), QStringLiteral("rossi@example.it"),
                                                  QStringLiteral("Fattura"), QStringLiteral("In allegato."), file,
                                                  false, false) == 0;
        });
        auto* window = new frmDocPdfSend;
        window->setDocumentType(QStringLiteral("FATT"));
        window->selectAll();
        // Creating the window and selecting its rows are left out of the timing.
        const double batch = bench::MillisOf([&] { ok = ok && window->InviaDocumenti(); });
        const long long logged =
            c.query("SELECT COUNT(*) AS n FROM Doc_MailLOG WHERE Tipo = 'MAIL'").integer(QStringLiteral("n"));
        delete window;
        host::SetProgramHost(nullptr);
        // The window's own result isn't enough: the log must also hold exactly one MAIL row per
        // document, 200 in all.
        if (!ok || logged != kDocuments) {
            std::fprintf(stderr, "%s: sending failed (%lld logged)\n", qPrintable(engine), logged);
            return;
        }
        // Times are in milliseconds, so 200 documents in 4,000 ms print 50.0.
        std::printf("docpdf_%s_documents_per_second: %.1f documents/s\n", qPrintable(engine), kDocuments / (batch / 1000));
        std::printf("docpdf_%s_ratio_to_mailer_alone: %.2f x\n", qPrintable(engine), batch / mailerAlone);
    });
    server.kill();
    // Waits for the killed process to end before the QProcess and the spool folder are destroyed.
    server.waitForFinished();
    return result;
}
