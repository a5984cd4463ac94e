/*
 * Carries out the host interface by passing each request on to the session, the shell or the
 * objects of the open company. Many members first fetch the company connection and give a neutral
 * answer while there is none, such as 0, an empty string or nullopt. Calls into the documents and
 * due date engines come in two kinds: some work on a DocumentContext handed in by the caller,
 * others build one through openCompanyDocuments. Since the connection is looked up at every call,
 * a change of company takes effect at the next one.
 */
#include "ProgramHostImpl.h"

#include "CollectionInvoiceRun.h"
#include "CompanyObjects.h"
#include "DemoDocuments.h"
#include "DocumentLayoutChooser.h"
#include "PrintCommands.h"
#include "app/ShellHost.h"
#include "app/cApplication.h"
#include "accounting/Contab.h"
#include "call/cReport.h"
#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "editor/StoredRowRecalc.h"
#include "cFTEL.h"
#include "FtelFolders.h"
#include "export/Doc2XML.h"
#include "export/DocExportData.h"
#include "context/ConfigContabile.h"
#include "windows/CollectionsGridActions.h"
#include "duedates/DueDateDeletion.h"
#include "duedates/DueDateGeneration.h"
#include "duedates/InstalmentStates.h"
#include "duedates/SavedDocumentDueDates.h"
#include "mail/Mailer.h"
#include "mail/MailSettings.h"
#include "mainwindow/frmMain.h"
#include "register/frmServizi.h"
#include "billrun/frmLog.h"
#include "procedures/ProcedureDocumentRights.h"
#include "session/Session.h"
#include "session/SettingsStore.h"
#include "users/SessionRights.h"

namespace velmarp {

ProgramHostImpl::ProgramHostImpl(velmarp::Session& session, ShellHost& shell, CompanyObjects& objects)
    : session_(session), shell_(shell), objects_(objects) {}

QStringList ProgramHostImpl::KeyRights(const QString& key) { return SessionKeyRights(session_.app(), key); }

// A std::exception from the lookup becomes an empty caption, so a missing caption cannot keep the
// caller from showing its message. Anything thrown that does not derive from std::exception still
// passes through.
QString ProgramHostImpl::KeyCaption(const QString& key) {
    try {
        return session_.app().FeatureCaption(key);
    } catch (const std::exception&) {
        return {};  // the refusal then names the key
    }
}

bool ProgramHostImpl::RunCommand(const QString& key) { return shell_.dispatcher().RunCommand(key); }

AppSession& ProgramHostImpl::Session() { return session_.session(); }

ConfigContabile& ProgramHostImpl::Context() { return session_.app().context(); }

// A borrowed pointer, null while no company is open. It is good only as long as cnn holds that
// connection, so callers should ask again rather than store it.
db::Connection* ProgramHostImpl::CompanyConnection() { return session_.app().cnn.get(); }

int ProgramHostImpl::EsercizioDaAnno(int calendarYear) {
    db::Connection* company = CompanyConnection();
    // The velmarp:: prefix is needed here and in the similar calls below: without it the name
    // would find the member itself and not the free function. The answer 0 stands for no open
    // company.
    return company ? velmarp::EsercizioDaAnno(*company, calendarYear) : 0;
}

int ProgramHostImpl::GetAnnoEsercizio(int esercizio) {
    return CompanyConnection() ? session_.app().GetAnnoEsercizio(esercizio) : 0;
}

void ProgramHostImpl::StatusText(const QString& text) { session_.app().AppMsg(text); }

void ProgramHostImpl::Hint(const QString& text) { session_.app().Hint(text); }

QString ProgramHostImpl::GetSetting(const QString& key, const QString& item) {
    return session_.app().GetSetting(key, item);
}

void ProgramHostImpl::SaveSetting(const QString& key, const QString& item, const QString& value) {
    session_.app().SaveSetting(key, item, value);
}

// Reads from the base connection cnnb, so no company has to be open. A missing connection and an
// unknown user both give an empty string, and the user name is bound as a parameter, so a quote in
// it cannot break the statement.
QString ProgramHostImpl::UserMailAddress() {
    db::Connection* base = session_.app().cnnb.get();
    if (!base) return {};
    db::Recordset account = base->query(QStringLiteral("SELECT Email FROM Accounts WHERE Codice = ?"),
                                        {Value(Session().UserName)});
    return account.isEmpty() ? QString() : account.text(QStringLiteral("Email")).trimmed();
}

void ProgramHostImpl::ShowDataWindow(QWidget* form) { shell_.window().openChild(form); }

void ProgramHostImpl::ShowRunResult(const std::vector<std::vector<Value>>& buffer) {
    services::frmLog::ShowRunResult(buffer);
}

bool ProgramHostImpl::PresetDocumentPrint(const QString& type, const QString& series, long long from, long long to) {
    return velmarp::PresetDocumentPrint(shell_.window(), type, series, from, to);
}

// The report stays with objects_; callers must not delete the pointer.
reports::cReport* ProgramHostImpl::ReportObject() { return objects_.report.get(); }

void ProgramHostImpl::MailSettingsChanged() {
    // The settings are read again from the store of the current AppName and handed to the mailer
    // as one set. Without a mailer the store is not even opened.
    if (objects_.mailer) objects_.mailer->setSettings(LoadMailSettings(*OpenUserSettingsStore(Session().AppName)));
}

QString ProgramHostImpl::GetClasseIva(const QString& code) {
    db::Connection* company = CompanyConnection();
    return company ? velmarp::GetClasseIva(*company, code) : QString();
}

int ProgramHostImpl::ControlloFido(const QString& type, const QString& code, const QDate& balancesFrom,
                                   const QDate& today, QString& message) {
    db::Connection* company = CompanyConnection();
    // With no company open the answer is kFidoOk and message is left untouched, so the caller goes
    // on as if nothing stood in the way.
    return company ? velmarp::ControlloFido(*company, type, code, balancesFrom, today, message) : kFidoOk;
}

std::optional<QString> ProgramHostImpl::DueDatesForSavedDocument(const documents::DocumentContext& context,
                                                                 int esercizio, long long numero) {
    return collections::DueDatesForSavedDocument(context, esercizio, numero);
}

// An empty answer can mean either that there is no mailer or that its settings name no recipient.
QString ProgramHostImpl::DebugMailRecipient() {
    return objects_.mailer ? objects_.mailer->settings().debugRecipient : QString();
}

void ProgramHostImpl::EinvoiceFoldersInit() {
    if (session_.app().cnn) ReadEinvoiceFolders(session_, objects_);
}

bool ProgramHostImpl::Doc2XML(int esercizio, long long numero, QString* warnings) {
    const Doc2XMLResult result = velmarp::Doc2XML(esercizio, numero);
    // Filled whether or not the document was written, so a caller can show the warnings after a
    // false answer too. A null pointer means they are not wanted.
    if (warnings) *warnings = result.warnings;
    return result.written;
}

QString ProgramHostImpl::InstalmentPayee(long long idRata) {
    db::Connection* company = CompanyConnection();
    return company ? InstalmentPayeeText(*company, idRata) : QString();
}

QString ProgramHostImpl::ChooseDocumentLayout(const QString& category, QWidget* owner) {
    return ChooseShippedDocumentLayout(category, owner);
}

// Without an ftel object this is empty, as is the list of earlier folders below; callers have to
// treat an empty path as no folder, not as the current one.
QString ProgramHostImpl::EinvoiceWorkFolder() { return objects_.ftel ? objects_.ftel->FTELFolderTMP : QString(); }

QStringList ProgramHostImpl::EinvoiceEarlierWorkFolders() {
    return objects_.ftel ? objects_.ftel->EarlierWorkFolders : QStringList();
}

QString ProgramHostImpl::EinvoiceFolderOf(const QString& typed) {
    return FtelFolderPath(typed, EinvoiceCompanyFolder(session_.app(), session_));
}

// Gives the number of the check and drops its text. AvvisoScadenzeDoc makes the same call for the
// text alone, so a caller that wants both runs the check twice.
int ProgramHostImpl::VerificaScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numero) {
    QString text;
    return collections::VerificaScadenzeDoc(context, esercizio, 0, numero, text);
}

// The number is ignored here; the text stays empty when the check writes none.
QString ProgramHostImpl::AvvisoScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numero) {
    QString text;
    collections::VerificaScadenzeDoc(context, esercizio, 0, numero, text);
    return text;
}

std::optional<int> ProgramHostImpl::CreaScadenze(const documents::DocumentContext& context, int esercizio,
                                                 long long numRegMag, int sign, QStringList* warnings) {
    return collections::CreaScadenze(context, esercizio, 0, numRegMag, sign, warnings);
}

bool ProgramHostImpl::ConfermaRigenerazioneScadenze(const documents::DocumentContext& context, int esercizio,
                                                    long long numRegMag) {
    return collections::ConfermaRigenerazioneScadenze(context, esercizio, numRegMag);
}

bool ProgramHostImpl::DeleteScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag) {
    return collections::DeleteScadenze(context, esercizio, numRegMag);
}

std::optional<std::vector<host::CollectionSource>> ProgramHostImpl::SelectCollectionSources(
    const documents::DocumentContext& context, const QString& procedure, const std::vector<long long>& ids,
    const QDateTime& date, QString* refusal) {
    return SelectCollectionSourcesByDocumentsRun(context, procedure, ids, date, refusal);
}

QStringList ProgramHostImpl::GenerationProcedureTypes(db::Connection& company, const QString& procedure) {
    // toInt turns text that is not a number into 0, which is then looked up like any other: "7"
    // asks for procedure 7, "abc" for procedure 0.
    return services::ProcedureDocumentTypes(company, procedure.toInt());
}

std::optional<host::CollectionInvoice> ProgramHostImpl::GenerateCollectionInvoice(
    const documents::DocumentContext& context, const host::CollectionInvoiceRequest& request) {
    return GenerateCollectionInvoiceByDocumentsRun(context, request);
}

void ProgramHostImpl::SeedDemoDocuments(db::Connection& company, const QString& companyCode) {
    velmarp::SeedDemoDocuments(company, companyCode);
}

std::vector<PopupEntry> ProgramHostImpl::RegisterGridActions(const host::RegisterGridContext& context) {
    return collections::CollectionsGridEntries(context);
}

host::RegisterGridOutcome ProgramHostImpl::RunRegisterGridAction(const QString& key,
                                                                 const host::RegisterGridContext& context) {
    return collections::RunCollectionsGridAction(key, context);
}

// Builds a new context at each call, so the user, currency and year are the current ones. The
// values are given by position and must follow the order of DocumentContext's fields. A year
// without a currency code gets EUR, while one with USD keeps USD.
std::optional<documents::DocumentContext> ProgramHostImpl::openCompanyDocuments() {
    db::Connection* company = CompanyConnection();
    if (!company) return std::nullopt;
    cApplication& app = session_.app();
    return documents::DocumentContext{*company, Session().UserName, Session().IDPC,
                                      app.context().CodValuta.isEmpty() ? QStringLiteral("EUR")
                                                                        : app.context().CodValuta,
                                      app.context().Esercizio};
}

bool ProgramHostImpl::RecalcDocTotals(int esercizio, long long numero) {
    const std::optional<documents::DocumentContext> context = openCompanyDocuments();
    if (!context) return false;
    Money total;
    // Only the code 0 counts as success. The total is needed for the call but not handed on, so a
    // caller that wants it has to get it elsewhere.
    return documents::RecalcDocTotals(*context, esercizio, numero, total) == 0;
}

bool ProgramHostImpl::RecalcDocDueDates(int esercizio, long long numero) {
    const std::optional<documents::DocumentContext> context = openCompanyDocuments();
    if (!context) return false;
    collections::DueDatesForChangedDocument(*context, esercizio, numero);
    // Says only that a company was open and the call returned; no result of the due date work is
    // reported.
    return true;
}

bool ProgramHostImpl::RecalcDocRow(int esercizio, long long numero, long long numRiga,
                                   std::optional<Decimal8> contributionPercent) {
    const std::optional<documents::DocumentContext> context = openCompanyDocuments();
    // The && keeps an empty context from being dereferenced. An empty contributionPercent is
    // passed on as it is, not replaced by 0.
    return context && documents::RecalcStoredRow(*context, esercizio, numero, numRiga, contributionPercent);
}

std::optional<std::pair<QString, int>> ProgramHostImpl::GetCurrencyFormat(const QString& code) {
    db::Connection* company = CompanyConnection();
    if (!company) return std::nullopt;
    // Shorter than the context of openCompanyDocuments: the currency and year are left at
    // DocumentContext's defaults, and the code to look up is passed separately.
    const documents::DocumentContext context{*company, Session().UserName, Session().IDPC};
    const documents::CurrencyFormat format = documents::GetCurrencyFormat(context, code);
    return std::pair{format.format, format.decimals};
}

int ProgramHostImpl::RaiseHook(const QVariantList& event, QVariant* reply) {
    // The list is wrapped in one QVariant, so an event of three items reaches the hook as a single
    // argument and not as three.
    return shell_.extensions().RunExtensionHook(QVariant(event), reply);
}

std::optional<std::vector<long long>> ProgramHostImpl::PickServices(const QString& partyType,
                                                                    const QString& partyCode) {
    // Without a company the register is not opened, and nullopt comes back, which a caller can
    // tell from an empty list.
    if (!CompanyConnection()) return std::nullopt;
    return services::PickServicesInRegister(partyType, partyCode);
}

}  // namespace velmarp
