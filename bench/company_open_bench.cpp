// Opening a company of 100,000 documents (two rows each, a due-date
// registration with its instalment) and showing the main window, as the
// program does after the login: base database, company database, context,
// menus, the company steps. On SQLite always; on PostgreSQL too when the
// private server's folder is given.
// Usage: company_open_bench [server folder] [documents]
// Prints "name: value unit" lines, the company connection's round trips
// among them (on SQLite, its statements).

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "SubsystemWiring.h"
#include "app/ShellHost.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/PostgresConnection.h"
#include "db/TableInserter.h"
#include "files/IniAccess.h"
#include "mainwindow/frmMain.h"
#include "session/LoginForm.h"
#include "session/Session.h"

using namespace velmarp;

namespace {

// The administrator's password: none at the installation's first login, then
// the one set there, typed at every later open.
QString administratorPassword;

// The login window answered at once: the administrator into the demonstration company.
class BenchHost : public ShellHost {
public:
    using ShellHost::ShellHost;
    bool runLogin(LoginForm& form, bool&) override {
        return form.confirm(QStringLiteral("Administrator"), administratorPassword, QStringLiteral("DEMO"), false) ==
               LoginForm::Outcome::Accepted;
    }
    bool runFirstCompany() override { return false; }
    // The password the administrator is asked to set at the first login, typed at the later ones.
    std::optional<QString> askNewPassword(const QString&) override {
        return administratorPassword = QStringLiteral("bench");
    }
};

// The program as its main() puts it together, up to the open company and the main window shown.
class Program {
public:
    explicit Program(const QString& folder)
        : host_(window_),
          session_(StartupEnvironment{ProgramFolders(QDir(folder).filePath("program"), "_velmarp",
                                                     QDir(folder).filePath("config"), QDir(folder).filePath("data"),
                                                     true),
                                      "_velmarp", {}},
                   host_) {
        host_.attach(session_);
    }

    bool open() {
        if (!session_.Main()) return false;
        wiring_ = std::make_unique<ProgramWiring>(session_, host_);
        session_.app().setStatusSink(&host_);
        session_.app().setMainForm(&window_);
        window_.setWindowTitle(session_.session().AppTitle);
        window_.showMaximized();
        QApplication::processEvents();
        if (!session_.OpenArchives()) return false;
        QApplication::processEvents();
        return true;
    }
    db::Connection& company() { return *session_.app().cnn; }

private:
    frmMain window_;
    BenchHost host_;
    Session session_;
    std::unique_ptr<ProgramWiring> wiring_;
};

QString clientCode(int n) { return QStringLiteral("B%1").arg(n, 5, 10, QLatin1Char('0')); }

// `documents` invoices of the company's current year, each with two rows and
// a due-date registration of one instalment, spread over 1,000 clients.
void fill(db::Connection& c, int documents) {
    const db::Recordset year = c.query(c.dialect().limit(
        QStringLiteral("SELECT escznum, esczanno FROM TbEsercizi ORDER BY esczanno DESC, escznum DESC"), 1));
    const int esercizio = int(year.integer("escznum"));
    const QDate first(int(year.integer("esczanno")), 1, 1);
    db::Transaction t = c.transaction();
    db::TableInserter clients(c, "TbClient", {"cmclcodcli", "cmclragsoc", "cmclcoivdf", "cmclcocopa"});
    for (int n = 1; n <= 1000; ++n)
        clients.add({Value(clientCode(n)), Value(QStringLiteral("Cliente %1").arg(n)), Value(QStringLiteral("22")),
                     Value(QStringLiteral("RD"))});
    clients.flush();
    db::TableInserter headers(c, "MovMagTestata",
                              {"Esercizio", "Numero", "DataReg", "TipoDoc", "SerieDoc", "NumDoc", "DataDoc", "Stato",
                               "TipoControparte", "Contropartita", "CodPag", "CodVal", "Imponibile", "Imposta",
                               "Totale", "c_Imponibile", "c_Imposta", "c_Totale"});
    db::TableInserter rows(c, "MovimentiMagazzino",
                           {"Esercizio", "Numero", "NumRiga", "TipoDoc", "Descrizione", "Quantita", "Costounitario",
                            "CodIVA", "Aliquota", "TotImp", "TotIVA", "TotRiga"});
    db::TableInserter due(c, "Scadenze",
                          {"Esercizio", "Numero", "NumRegMag", "Tipo", "CodAnag", "CodPag", "DataIni", "CodVal",
                           "TotImp", "TotIVA", "TotScad", "SerieDoc", "NumDoc", "DataDoc"});
    db::TableInserter instalments(
        c, "ScadRighe", {"Esercizio", "Numero", "NRata", "Tipo", "DataScad", "CodVal", "Importo", "c_Importo"});
    for (int n = 1; n <= documents; ++n) {
        const QDateTime day = LocalDateTime(first.addDays(n % 360));
        const QString client = clientCode(1 + n % 1000);
        const Money half = Money::fromUnits(500000), vat = Money::fromUnits(220000);
        headers.add({Value(esercizio), Value(n), Value(day), Value(QStringLiteral("FATT")), Value(QString()), Value(n),
                     Value(day), Value(0), Value(QStringLiteral("C")), Value(client), Value(QStringLiteral("RD")),
                     Value(QStringLiteral("EUR")), Value(half + half), Value(vat), Value(half + half + vat),
                     Value(half + half), Value(vat), Value(half + half + vat)});
        for (int r = 1; r <= 2; ++r)
            rows.add({Value(esercizio), Value(n), Value(r), Value(QStringLiteral("FATT")),
                      Value(QStringLiteral("Prestazione %1").arg(r)), Value(Decimal8::fromInt(1)),
                      Value(Decimal8::fromInt(50)), Value(QStringLiteral("22")), Value(Decimal8::fromInt(22)),
                      Value(half), Value(Money::fromUnits(110000)), Value(half + Money::fromUnits(110000))});
        due.add({Value(esercizio), Value(n), Value(n), Value(QStringLiteral("C")), Value(client),
                 Value(QStringLiteral("RD")), Value(day), Value(QStringLiteral("EUR")), Value(half + half), Value(vat),
                 Value(half + half + vat), Value(QString()), Value(n), Value(day)});
        instalments.add({Value(esercizio), Value(n), Value(1), Value(1),
                         Value(LocalDateTime(first.addDays(n % 360 + 30))), Value(QStringLiteral("EUR")),
                         Value(half + half + vat), Value(half + half + vat)});
        if (n % 5000 == 0 || n == documents) {
            headers.flush();
            rows.flush();
            due.flush();
            instalments.flush();
        }
    }
    t.commit();
}

// Sets up the installation in `folder` (the first open makes the base and
// company databases), fills the company, then times a second open.
void measure(const char* engine, const QString& folder, int documents) {
    administratorPassword.clear();
    {
        Program setup(folder);
        if (!setup.open()) {
            std::printf("company_open_failed_%s: 1 flag\n", engine);
            return;
        }
        fill(setup.company(), documents);
    }
    double ms = 0;
    bool opened = false;
    long long roundTrips = 0;
    {
        std::unique_ptr<Program> program;
        ms = bench::MillisOf([&] {
            program = std::make_unique<Program>(folder);
            opened = program->open();
        });
        if (opened) roundTrips = program->company().roundTrips();
    }
    if (!opened) std::printf("company_open_failed_%s: 1 flag\n", engine);
    std::printf("company_open_documents_%s: %d documents\n", engine, documents);
    std::printf("company_open_%s: %.3f s\n", engine, ms / 1000.0);
    std::printf("company_open_round_trips_%s: %lld round trips\n", engine, roundTrips);
    std::fflush(stdout);
}

// An installation folder whose program INI names the workstation (and the
// base database on the server, when given).
QString installation(QTemporaryDir& dir, const QString& baseLocation) {
    QDir().mkpath(dir.filePath("program"));
    const QString ini = dir.filePath("program/VELMARP.INI");
    IniWrite("GENERALE", "IDPC", "BENCH", ini);
    if (!baseLocation.isEmpty()) IniWrite("Percorsi", "Archivio_BASE", baseLocation, ini);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
    return dir.path();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMARP"));
    QString serverFolder;
    int documents = 100000;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (number && n > 0)
            documents = n;
        else
            serverFolder = QString::fromLocal8Bit(argv[i]);
    }
    {
        QTemporaryDir dir;
        measure("sqlite", installation(dir, {}), documents);
    }
    if (serverFolder.isEmpty()) return 0;
    const bench::PostgresBenchDatabase server(serverFolder, QStringLiteral("velmarp_open_bench"));
    if (!server.settings()) {
        std::printf("company_open_postgres_skipped: 1 flag\n");
        return 0;
    }
    // The program makes the base database itself; the company databases take its name with their code.
    const db::ConnectionSettings& s = *server.settings();
    db::ConnectionSettings admin = s;
    admin.database.clear();
    db::DropPostgresDatabase(admin, s.database);
    QTemporaryDir dir;
    measure("postgres",
            installation(dir, QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
                                  .arg(s.user, s.database, s.host)
                                  .arg(s.port)),
            documents);
    for (const char* suffix : {"_demo", "_demo_p"}) {
        try {
            db::DropPostgresDatabase(admin, s.database + QLatin1String(suffix));
        } catch (...) {
        }
    }
    return 0;
}
