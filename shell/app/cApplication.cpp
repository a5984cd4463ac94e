/*
 * Holds the state the rest of the program works on: the base archive connection (cnnb), the
 * company connection (cnn), the session and the accounting context. It answers questions about
 * parameters, settings, rights and financial years from them. The connections are opened on
 * request, with a retry on failure; the context is loaded from the company and must be reloaded
 * when the year changes. Messages go to a sink that may be absent. Operations that need windows
 * are looked up by name in a table of members, which other parts of the program fill through
 * registerMember.
 */
#include "app/cApplication.h"

#include <QApplication>
#include <QWidget>
#include <QHash>
#include <functional>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "app/ApplicationMembers.h"
#include "app/IWinReg.h"
#include "call/cReport.h"
#include "dispatch/Dispatcher.h"
#include "app/StatusSink.h"
#include "companies/SessionServices.h"
#include "tax/PartyTaxChecks.h"
#include "core/LocalDateTime.h"
#include "core/Prompt.h"
#include "db/DatabaseUse.h"
#include "db/PlannerStatistics.h"
#include "errors/ErrorReporter.h"
#include "files/FileError.h"
#include "grid/UserSettingsStore.h"
#include "secrets/BaseDbPassword.h"
#include "text/AccessKeys.h"
#include "session/UserAccounts.h"
#include "users/RightsDatabase.h"
#include "users/SessionRights.h"

namespace velmarp {

namespace {

// Standard child-window sizes, in twips.
constexpr double kW800 = 11940, kH800 = 7230, kW1024 = 15280, kH1024 = 9690;

const QString kYearChangeTitle = QStringLiteral("Cambio anno di esercizio");

// True when the menu catalogue (Features) of the database lists the key.
bool catalogueLists(db::Connection& c, const QString& key) {
    // One row is enough to answer, so the query is limited to it. The key is bound as a parameter
    // and needs no quoting.
    return !c.query(c.dialect().limit(QStringLiteral("SELECT ID FROM Features WHERE Chiave = ? ORDER BY ID"), 1),
                    {Value(key)})
                .isEmpty();
}

// If a key has several rows, the one with the lowest ID gives the caption. The access key marks of
// the menu text are removed so that it can be used in titles and messages.
QString catalogueCaption(db::Connection& c, const QString& key) {
    return WithoutAccessKeys(
        c.query(c.dialect().limit(QStringLiteral("SELECT Descrizione FROM Features WHERE Chiave = ? ORDER BY ID"), 1),
                {Value(key)})
            .text(QStringLiteral("Descrizione")));
}

}  // namespace

// The base archive's location is read through a callback each time it is needed, because DbBase
// may be set or changed after construction. The own members are registered in the body, when the
// table that holds them already exists.
cApplication::cApplication(AppSession& session, QString programFolder, PasswordSource baseDbPassword)
    : session_(session), programFolder_(std::move(programFolder)),
      serverPasswords_([this] { return BaseDbPasswordLocation(DbBase); }, std::move(baseDbPassword),
                       ServerPasswordBox(QStringLiteral("Connessione al server"))) {
    RegisterOwnMembers(*this);
}

cApplication::~cApplication() = default;

// Gives true with target open, or false with target still null once the user declines to retry. An
// open connection is kept as it is, even if location has changed since: it must be closed first to
// open another archive.
bool cApplication::openWithRetry(std::unique_ptr<db::Connection>& target, const QString& location,
                                 const QString& title) {
    if (target) return true;
    for (;;) {
        try {
            target = db::OpenConnection(serverPasswords_.settingsFor(location));
            return true;
        } catch (const std::exception& e) {
            // Must come before the question to the user: otherwise a retry would use the same
            // wrong password again and fail in the same way.
            serverPasswords_.forget(location);  // a password typed for it is asked again on a retry
            if (MngError(e, title) != ErrAnswerRetry) return false;
        }
    }
}

bool cApplication::cnnbOpen() { return openWithRetry(cnnb, DbBase, QStringLiteral("Apertura archivio di base")); }
bool cApplication::cnnOpen() {
    // Taken before the opening, since afterwards cnn is set in both cases. It keeps the shared
    // hold and the statistics step to the moment a connection is really made.
    const bool wasOpen = bool(cnn);
    if (!openWithRetry(cnn, DBAzienda, QStringLiteral("Apertura archivio azienda"))) return false;
    if (wasOpen) return true;
    try {
        db::HoldCompanyShared(*cnn);  // keeps the updater out while the company is open
        db::KeepPlannerStatistics(*cnn);
    } catch (const std::exception& e) {
        // A connection without the shared hold must not stay in use, so it is dropped before the
        // error is shown. cnn is then null again and the next call starts afresh.
        cnn.reset();
        MngError(e, QStringLiteral("Apertura archivio azienda"));
        return false;
    }
    return true;
}

bool cApplication::cnnbClose() {
    cnnb.reset();
    return true;
}

bool cApplication::cnnClose() {
    cnn.reset();
    return true;
}

QVariant cApplication::AppParams(const QString& name) const {
    using Getter = std::function<QVariant(const cApplication&)>;
    // The table is built at the first call and shared by all instances, so the getters take the
    // object as an argument and capture nothing. The values are read at each call and follow
    // changes of session and context.
    static const QHash<QString, Getter> params = {
        {"IDAZIENDA", [](const cApplication& a) { return QVariant(a.session_.IDAzienda); }},
        {"DESAZIENDA", [](const cApplication& a) { return QVariant(a.session_.DesAzienda); }},
        {"REPORTSPATH", [](const cApplication& a) { return QVariant(a.session_.ReportsPath); }},
        {"USERNAME", [](const cApplication& a) { return QVariant(a.session_.UserName); }},
        {"USERPROFILE", [](const cApplication& a) { return QVariant(a.session_.UserProfile); }},
        {"FONTNAME", [](const cApplication& a) { return QVariant(a.session_.FontName); }},
        {"FONTSIZE", [](const cApplication& a) { return QVariant(a.session_.FontSize); }},
        {"ESERCIZIO", [](const cApplication& a) { return QVariant(a.context_.Esercizio); }},
        {"ANNOESER", [](const cApplication& a) { return QVariant(a.context_.AnnoEsercizio); }},
        {"DFT_CURRENCY", [](const cApplication& a) { return QVariant(a.context_.CodValuta); }},
        {"DFT_CURRFMT", [](const cApplication& a) { return QVariant(a.context_.FormatoValuta); }},
        {"DFT_CURRDEC", [](const cApplication& a) { return QVariant(a.context_.DecimaliValuta); }},
        {"CONTOCLI", [](const cApplication& a) { return QVariant(a.context_.ContoClienti); }},
        {"CONTOFOR", [](const cApplication& a) { return QVariant(a.context_.ContoFornitori); }},
        {"MAINFORM", [](const cApplication& a) { return QVariant::fromValue(a.mainForm_); }},
        {"LISTKEY", [](const cApplication& a) { return QVariant(a.session_.ListKey); }},
        {"IDPC", [](const cApplication& a) { return QVariant(a.session_.IDPC); }},
        {"W_800X600", [](const cApplication&) { return QVariant(kW800); }},
        {"H_800X600", [](const cApplication&) { return QVariant(kH800); }},
        {"W_1024X768", [](const cApplication&) { return QVariant(kW1024); }},
        {"H_1024X768", [](const cApplication&) { return QVariant(kH1024); }},
        {"INIFILE", [](const cApplication& a) { return QVariant(a.session_.IniFile); }},
        {"ACTIVEFORM",
         [](const cApplication&) { return QVariant::fromValue(static_cast<QObject*>(QApplication::activeWindow())); }},
        {"MASKCLI", [](const cApplication& a) { return QVariant(a.context_.MaskCli); }},
        {"MASKFOR", [](const cApplication& a) { return QVariant(a.context_.MaskFor); }},
        {"MASKART", [](const cApplication& a) { return QVariant(a.context_.MaskArt); }},
        {"ESERDADATA", [](const cApplication& a) { return QVariant(a.context_.DataInizio); }},
        {"ESERADATA", [](const cApplication& a) { return QVariant(a.context_.DataFine); }},
        {"DEBUGMODE", [](const cApplication& a) { return QVariant(a.session_.DebugMode); }},
    };
    // Names are matched in upper case, so "idpc" finds "IDPC"; a new entry written with small
    // letters would never be found. An unknown name gives an invalid QVariant, not an error.
    const auto it = params.constFind(name.toUpper());
    return it == params.constEnd() ? QVariant() : (*it)(*this);
}

void cApplication::AppMsg(const QString& message) {
    // An empty message brings back the idle text, which is how a caller clears panel 1 after its
    // work.
    if (sink_) sink_->setStatusPanel(1, message.isEmpty() ? QStringLiteral("Pronto") : message);
}

void cApplication::PrtMsg() {
    if (sink_) sink_->setStatusPanel(3, session_.PrinterDeviceName);
}

void cApplication::Hint(const QString& message) {
    if (sink_) sink_->setHint(message);
}

QString cApplication::SessionStatusText() const {
    // For company 3, year 2024, user ADMIN on PC5 the text is 3[2024]\ADMIN da PC5. The last two
    // values go in with one call, so a percent sign in the user name is not taken for a place to
    // fill.
    return QStringLiteral("%1[%2]\\%3 da %4")
        .arg(session_.IDAzienda)
        .arg(context_.AnnoEsercizio)
        .arg(session_.UserName, session_.IDPC);
}

// Run again after anything that changes the company or the year, since the texts are composed here
// and do not follow the session by themselves. Panel 1 returns to its idle text as well.
void cApplication::ShowSessionInfo() {
    if (!sink_) return;
    sink_->setCaption(session_.AppTitle + QStringLiteral("  -  ") + session_.DesAzienda);
    sink_->setStatusPanel(1, QStringLiteral("Pronto"));
    sink_->setStatusPanel(2, SessionStatusText());
}

// An empty string stands for three cases alike: no company open, no such setting, or a failed
// read. Callers supply their own default.
QString cApplication::GetSetting(const QString& key, const QString& item) {
    if (!cnn) return QString();
    try {
        return UserSettingsStore(*cnn, session_.UserName).get(key, item);
    } catch (const std::exception&) {
        return QString();
    }
}

void cApplication::SaveSetting(const QString& key, const QString& item, const QString& value) {
    // Settings are stored in the company database under the user's name, so with no company open
    // there is nowhere to write and the value is dropped.
    if (!cnn) return;
    try {
        UserSettingsStore(*cnn, session_.UserName).save(key, item, value);
    } catch (const std::exception&) {
        // A setting that cannot be written is lost.
    }
}

// Reads below the application's title in the machine part of the registry, so the value is common
// to all users of the computer. A registry error gives an empty string.
QString cApplication::GetRegValue(const QString& section, const QString& item) const {
    IWinReg reg;
    reg.regRoot = RegRoot::LocalMachine;
    reg.RegName = QStringLiteral("Software\\") + session_.AppTitle;
    reg.SecName = section;
    try {
        return reg.GetCode(item, QString());
    } catch (const RegistryError&) {
        return QString();
    }
}

void cApplication::SetRegValue(const QString& section, const QString& item, const QString& value) {
    IWinReg reg;
    reg.regRoot = RegRoot::LocalMachine;
    reg.RegName = QStringLiteral("Software\\") + session_.AppTitle;
    reg.SecName = section;
    // Registry errors are not caught here, unlike in GetRegValue, so a caller learns that the
    // value was not written.
    reg.PutCode(item, value);
}

// The rule set by setLevelRule decides once the shell has connected its dispatcher; until then the
// strictest level among the key's forms is used. Going through here keeps the application object's
// answers in line with what the dispatcher would carry out.
QString cApplication::LevelByRule(const QString& key, const RightsReader& rights) const {
    return levelRule_ ? levelRule_(key, rights) : host::StrictestFormLevel(key, rights);
}

int cApplication::usrGetUser(const QString& account, const QString& password) {
    // The qualification is needed: inside the class the plain name means this member, which hides
    // the free function. The accounts are read from the base archive.
    return velmarp::usrGetUser(*cnnb, account, password);
}

int cApplication::usrGetProfile(const QString& account, QString& profile, QString& profileDes) {
    return velmarp::usrGetProfile(*cnnb, account, profile, profileDes);
}

int cApplication::usrGetRights(const QString& profile, const QString& key, QString& rights, QString& locked,
                               QString& hidden) {
    // The level by the program's rule, whether or not the key has a row of its
    // own; the flags from that row.
    const std::optional<QStringList> row = RightsRow(profile, key);
    // The rule may ask about other forms of the key, so it gets a reader for the given profile
    // rather than one row. The level is handed back in lower case.
    rights = LevelByRule(key, [this, &profile](const QString& form) { return ProfileKeyRights(*this, profile, form); })
                 .toLower();
    // Positions 1 and 2 follow the order in which RightsRow builds its list: level, locked,
    // hidden. Without a row both flags are empty, while the level may still come from another form
    // of the key.
    locked = row ? row->value(1) : QString();
    hidden = row ? row->value(2) : QString();
    return 0;
}

// Chosen anew at each call between the base archive and the company, so the result should not be
// kept across a change of company. cnnb must be open; cnn may be null.
db::Connection* cApplication::rightsConnection() {
    return &RightsDatabase(*cnnb, cnn.get());
}

// No value means that the profile has no row for exactly this key; shorter forms are not tried
// here. That differs from a row whose fields are empty.
std::optional<QStringList> cApplication::RightsRow(const QString& profile, const QString& key) {
    db::Recordset rs = rightsConnection()->query(
        QStringLiteral("SELECT Abilitazione, ctlLocked, ctlHidden FROM Rights WHERE Profilo = ? AND Chiave = ?"),
        {Value(profile), Value(key)});
    if (rs.isEmpty()) return std::nullopt;
    return QStringList{rs.text(QStringLiteral("Abilitazione")), rs.text(QStringLiteral("ctlLocked")),
                       rs.text(QStringLiteral("ctlHidden"))};
}

QStringList cApplication::GetKeyRights(const QString& key, const QString& profile) {
    // An empty profile stands for that of the user logged in.
    return ProfileKeyLevel(*this, profile.isEmpty() ? session_.UserProfile : profile, key);
}

bool cApplication::GetFeatureStatus(const QString& feature) { return catalogueLists(*rightsConnection(), feature); }

QString cApplication::FeatureCaption(const QString& key) {
    db::Connection* c = rightsConnection();
    QString caption = catalogueCaption(*c, key);
    // The base catalogue is the fallback for captions missing from the company's. The pointer test
    // avoids the same query twice when the rights already come from the base archive.
    if (caption.isEmpty() && c != cnnb.get()) caption = catalogueCaption(*cnnb, key);
    return caption;
}

bool cApplication::CatalogueListsKey(const QString& key) {
    db::Connection* c = rightsConnection();
    // Accepts a key listed in either catalogue, whereas GetFeatureStatus asks only the one the
    // rights come from.
    return catalogueLists(*c, key) || (c != cnnb.get() && catalogueLists(*cnnb, key));
}

bool cApplication::CheckPIVA(const QString& value, const QString& tipoAnag, const QString& codanag) {
    // Whether a duplicate may be accepted is settled from the current user's rights before the
    // check runs. The key reader passes no profile, so GetKeyRights uses the session's.
    return VerificaPIVA(*cnn, MayAcceptDuplicateParty(session().UserProfile, [this](const QString& key) { return GetKeyRights(key); }), value, codanag, tipoAnag);
}

bool cApplication::CheckCodFis(const QString& value, const QString& tipoAnag, const QString& codanag) {
    return VerificaCodFis(*cnn, MayAcceptDuplicateParty(session().UserProfile, [this](const QString& key) { return GetKeyRights(key); }), value, codanag, tipoAnag);
}

int cApplication::GetAnnoEsercizio(int esercizio) {
    // The dates are only there to receive what EsercizioInfo fills in; the year alone is returned.
    QDate first, last;
    int year = 0;
    EsercizioInfo(*cnn, esercizio, first, last, year);
    return year;
}

int cApplication::GetEsercizioDaData(const QDate& date, QDate& first, QDate& last) {
    return EsercizioDaData(*cnn, date, first, last);
}

// Finds the date from which balances must be added up to be right at the given date: the start of
// the oldest open year if it comes before the year containing the date, otherwise the start of
// that year. With the date in year 5 and years 3 to 5 open, the answer is the start of year 3;
// with only year 5 open, the start of year 5.
QDate cApplication::GetDataInizioSaldi(const QDate& date) {
    QDate first, last;
    const int containing = EsercizioDaData(*cnn, date, first, last);
    // A date outside every financial year has no starting point, and the null date says so.
    if (containing == 0) return QDate();
    // A year whose flag was never set (Null) is open, as the list of years reads it.
    db::Recordset open = cnn->query(cnn->dialect().limit(
        QStringLiteral("SELECT escznum, esczdatini FROM TbEsercizi WHERE %1 IN (0, 1) ORDER BY escznum")
            .arg(cnn->dialect().coalesce(QStringLiteral("esczflag"), QStringLiteral("0"))),
        1));
    // With no open year the start is set at the beginning of 1900, so balances are taken from a
    // date before the recorded years.
    if (open.isEmpty()) return QDate(1900, 1, 1);
    if (open.integer(QStringLiteral("escznum")) < containing)
        return open.dateTime(QStringLiteral("esczdatini")).date();
    return first;
}

// The order matters: the browse statement is built from the customer and supplier accounts just
// loaded, and the callback comes last so that the extensions restart on the complete new context.
void cApplication::CaricaContesto() {
    if (!cnn) return;
    CaricaConfigContabile(*cnn, session_, context_, programFolder_);
    session_.AccountBrowseSql = InitAccountBrowseSql(cnn->dialect(), context_.ContoClienti, context_.ContoFornitori);
    if (contextReloaded_) contextReloaded_();
}

// The results differ by case: ErrPermissionDenied without the right, -9 for a year that does not
// exist. The year is checked before the update, so a wrong number leaves the company's record as
// it was.
int cApplication::CambiaEsercizio(int nuovoEsercizio) {
    // Reached by the window and by the components alike.
    if (!host::CheckMayWrite(QStringLiteral("tools\\cambia_esercizio"), kYearChangeTitle)) return ErrPermissionDenied;
    try {
        if (cnn->query(QStringLiteral("SELECT escznum FROM TbEsercizi WHERE escznum = ?"), {Value(nuovoEsercizio)})
                .isEmpty()) {
            ShowMessage(QStringLiteral("L'esercizio N° %1 non esiste.").arg(nuovoEsercizio), kYearChangeTitle,
                        PromptIcon::Warning);
            return -9;
        }
        cnn->execute(QStringLiteral("UPDATE Ditta SET DtNumeroEsercizio = ? WHERE DtCodice_Ditta = ?"),
                     {Value(nuovoEsercizio), Value(session_.IDAzienda)});
    } catch (const std::exception& e) {
        MngError(e, kYearChangeTitle);
        return 0;
    }
    // The year is kept in the user's settings too: for year 7, the item Esercizio under App
    // becomes "7". Then the context is reloaded, and only after that the status text is rewritten,
    // because it shows the year held by the context.
    SaveSetting(QStringLiteral("App"), QStringLiteral("Esercizio"), QString::number(nuovoEsercizio));
    CaricaContesto();
    ShowSessionInfo();
    return 0;
}

void cApplication::AppLOGW(const AppLogEntry& entry) {
    // Log entries go to the company database; without one open the entry is dropped.
    if (cnn) AppLOG(*cnn, session_.UserName, session_.IDPC, entry);
}

}  // namespace velmarp

namespace velmarp {

QVariant cApplication::Call(const QString& member, const QVariantList& arguments) {
    // Names are compared in lower case here and in registerMember, so "showview" reaches ShowView.
    // A name in the published list with no implementation tells the user that it is not available;
    // an unknown name returns an invalid QVariant in silence.
    const auto it = members_.constFind(member.toLower());
    if (it != members_.constEnd()) return (*it)(arguments);
    if (ApplicationMemberNames().contains(member, Qt::CaseInsensitive))
        ShowMessage(kNotYetAvailable, kCommandTitle, PromptIcon::Information);
    return {};
}

void cApplication::registerMember(const QString& member, Member implementation) {
    // A second registration under the same name replaces the first. This lets the shell register
    // its members again each time a company is opened.
    members_.insert(member.toLower(), std::move(implementation));
}

bool cApplication::hasMember(const QString& member) const { return members_.contains(member.toLower()); }

// The window is opened by the member registered under this name, which keeps this class free of
// the viewer. The order of the arguments, statement then title, is what that member reads.
void cApplication::ShowView(const QString& sql, const QString& title) { Call(QStringLiteral("ShowView"), {sql, title}); }

// An answer that is not a number, including the invalid one for a member without implementation,
// becomes 0.
int cApplication::GetAutomatismo(const QString& codice) { return Call(QStringLiteral("GetAutomatismo"), {codice}).toInt(); }

bool cApplication::BackupDB() {
    const QVariant answer = Call(QStringLiteral("BackupDB"));
    return !answer.isValid() || answer.toBool();
}

int cApplication::StampaReport(const QString& reportFileName, const QString& title, const QStringList& formulas,
                               int printDestination, int copies, const QString& deviceName) {
    if (reports::cReport* report = host::Host().ReportObject()) {
        // The destination and the number of copies are narrowed to short for the report object.
        // The destination goes in through a local variable, so the caller's value stays as it was.
        short destination = short(printDestination);
        report->StampaReport(reportFileName, title, formulas, destination, short(copies), deviceName);
    }
    return 0;
}

}  // namespace velmarp
