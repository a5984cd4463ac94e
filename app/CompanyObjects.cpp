/*
 * Ties the lifetime of the e-invoice, mail and report objects to the open company. Registration
 * only stores steps with the session; the objects are made when those steps run at an opening and
 * released by the closing steps. The objects are linked by plain pointers, so they are built from
 * the bottom up and released from the top down.
 */
#include "CompanyObjects.h"

#include <QFileInfo>

#include "FtelStylesheets.h"
#include "call/cReport.h"
#include "grid/UserSettingsStore.h"
#include "mail/MailSettings.h"
#include "mail/Mailer.h"
#include "secrets/SecretStore.h"
#include "session/SettingsStore.h"
#include "app/cApplication.h"
#include "cFTEL.h"
#include "files/IniAccess.h"
#include "records/RecurrencePass.h"
#include "session/DatabaseLocation.h"
#include "session/Session.h"

namespace velmarp {

namespace {

// Relative e-invoice folders live beside the company's database file; a
// company on a server keeps them under the program's data folder.
QString companyFolder(const cApplication& app, const Session& session) {
    // A file database at C:/firms/one.db gives C:/firms. A server location, or a path that is not
    // absolute, gives the data folder instead.
    const QFileInfo file(app.DBAzienda);
    if (!IsServerLocation(app.DBAzienda) && file.isAbsolute()) return file.absolutePath();
    return session.environment().folders.dataFolder();
}

}  // namespace

CompanyObjects::CompanyObjects() : downloader(std::make_unique<NetHttpDownloader>()) {}
// Defined here because the header only forward-declares the held types, and unique_ptr needs them
// complete to delete them.
CompanyObjects::~CompanyObjects() = default;

void ReadEinvoiceFolders(Session& session, CompanyObjects& objects) {
    cApplication& app = session.app();
    // Does nothing before the e-invoice object exists or while no connection is open, so it may be
    // called at any time.
    if (objects.ftel && app.cnn) objects.ftel->FoldersInit(*app.cnn, companyFolder(app, session));
}

void RegisterCompanySteps(Session& session, CompanyObjects& objects) {
    // The steps keep references to session and objects, so both must outlive every opening and
    // closing.
    session.companySteps().onOpen(QStringLiteral("Inizializzazione cartelle fattura elettronica"),
                                  [&session, &objects](cApplication& app) {
                                      // The HTTP folder that publishes the FatturaPA schema and stylesheet.
                                      const QString stylesheets = IniRead(QStringLiteral("FTEL"), QStringLiteral("StyleSheetURL"),
                                                                          session.session().IniFile);
                                      // The downloader is passed as a plain pointer. It is made
                                      // once with CompanyObjects and survives company changes,
                                      // while the e-invoice object is made anew.
                                      objects.ftel = std::make_unique<cFTEL>(objects.downloader.get(), stylesheets);
                                      ReadEinvoiceFolders(session, objects);
                                  });
    session.companySteps().onClose([&objects](cApplication&) { objects.ftel.reset(); });
    session.companySteps().onOpen(QStringLiteral("Stampa Report"), [&objects](cApplication& app) {
        objects.userSettings = std::make_unique<UserSettingsStore>(*app.cnn, app.session().UserName);
        objects.secrets = OpenSecretStore();
        // Without a secret store no mailer is made, and the report object below receives a null
        // mailer.
        if (objects.secrets) {
            const auto store = OpenUserSettingsStore(app.session().AppName);
            objects.mailer = std::make_unique<Mailer>(LoadMailSettings(*store), *objects.secrets);
        }
        objects.report = reports::CreateReportObject(*app.cnn, app.DBAzienda, objects.mailer.get(),
                                                     objects.userSettings.get());
        objects.report->ReportsPath = app.session().ReportsPath;
    });
    session.companySteps().onClose([&objects](cApplication&) {
        // The report goes first because it was given plain pointers to the mailer and the user
        // settings; the mailer goes before the secret store it was built on.
        objects.report.reset();
        objects.mailer.reset();
        objects.secrets.reset();
        objects.userSettings.reset();
    });
    // The next occurrences of the recurring services billed since the last open.
    session.companySteps().onOpen(QStringLiteral("Generazione servizi ricorrenti"),
                                  [](cApplication& app) { services::RunRecurringServicesPass(*app.cnn, app.session().UserName); });
}

}  // namespace velmarp
