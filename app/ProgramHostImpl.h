/*
 * Implements host::ProgramHost by forwarding, so code that knows only that interface reaches the
 * session, the main window and the company's objects through virtual calls. The three references
 * are its sole state; what depends on the open company is looked up at the time of the call.
 * Members that fetch the company connection themselves cope with there being none, whereas those
 * that take a connection or a context rely on the caller to have a valid one.
 */
#pragma once
// The program host of the real program: the session, the main window's
// dispatcher and extension components, and the open company's objects.

#include "ProgramHost.h"
#include "records/DocumentContext.h"

namespace velmarp {

class Session;
class ShellHost;
struct CompanyObjects;

class ProgramHostImpl : public host::ProgramHost {
public:
    ProgramHostImpl(velmarp::Session& session, ShellHost& shell, CompanyObjects& objects);

    QStringList KeyRights(const QString& key) override;
    QString KeyCaption(const QString& key) override;
    bool RunCommand(const QString& key) override;
    // Inside the class this name hides the type velmarp::Session, which is why the constructor and
    // the field spell the type out in full.
    AppSession& Session() override;
    ConfigContabile& Context() override;
    // May be null, so test it before use.
    db::Connection* CompanyConnection() override;
    int EsercizioDaAnno(int calendarYear) override;
    int GetAnnoEsercizio(int esercizio) override;
    QString GetSetting(const QString& key, const QString& item) override;
    void SaveSetting(const QString& key, const QString& item, const QString& value) override;
    QString UserMailAddress() override;
    void StatusText(const QString& text) override;
    void Hint(const QString& text) override;
    void ShowDataWindow(QWidget* form) override;
    void ShowRunResult(const std::vector<std::vector<Value>>& buffer) override;
    bool PresetDocumentPrint(const QString& type, const QString& series, long long from, long long to) override;
    reports::cReport* ReportObject() override;
    void MailSettingsChanged() override;
    QString ChooseDocumentLayout(const QString& category, QWidget* owner) override;
    QString EinvoiceWorkFolder() override;
    QStringList EinvoiceEarlierWorkFolders() override;
    QString EinvoiceFolderOf(const QString& typed) override;
    QString DebugMailRecipient() override;
    void EinvoiceFoldersInit() override;
    bool Doc2XML(int esercizio, long long numero, QString* warnings) override;
    QString InstalmentPayee(long long idRata) override;
    QString GetClasseIva(const QString& code) override;
    int ControlloFido(const QString& type, const QString& code, const QDate& balancesFrom, const QDate& today,
                      QString& message) override;
    std::optional<QString> DueDatesForSavedDocument(const documents::DocumentContext& context, int esercizio,
                                                    long long numero) override;
    int VerificaScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numero) override;
    QString AvvisoScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numero) override;
    std::optional<int> CreaScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag,
                                    int sign, QStringList* warnings) override;
    bool ConfermaRigenerazioneScadenze(const documents::DocumentContext& context, int esercizio,
                                       long long numRegMag) override;
    bool DeleteScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag) override;
    // The caller's context is used as given, with no test for an open company, as in the due date
    // members above.
    std::optional<std::vector<host::CollectionSource>> SelectCollectionSources(
        const documents::DocumentContext& context, const QString& procedure, const std::vector<long long>& ids,
        const QDateTime& date, QString* refusal) override;
    QStringList GenerationProcedureTypes(db::Connection& company, const QString& procedure) override;
    std::optional<host::CollectionInvoice> GenerateCollectionInvoice(
        const documents::DocumentContext& context, const host::CollectionInvoiceRequest& request) override;
    void SeedDemoDocuments(db::Connection& company, const QString& companyCode) override;
    std::vector<PopupEntry> RegisterGridActions(const host::RegisterGridContext& context) override;
    host::RegisterGridOutcome RunRegisterGridAction(const QString& key, const host::RegisterGridContext& context) override;
    // This and the two recalculations below build their own context and answer false while no
    // company is open, so false does not prove that a calculation was tried.
    bool RecalcDocTotals(int esercizio, long long numero) override;
    bool RecalcDocDueDates(int esercizio, long long numero) override;
    bool RecalcDocRow(int esercizio, long long numero, long long numRiga,
                      std::optional<Decimal8> contributionPercent) override;
    // The pair holds the format text first and the number of decimals second.
    std::optional<std::pair<QString, int>> GetCurrencyFormat(const QString& code) override;
    int RaiseHook(const QVariantList& event, QVariant* reply) override;
    std::optional<std::vector<long long>> PickServices(const QString& partyType, const QString& partyCode) override;

private:
    // The documents engines' context on the open company; nothing while none is open.
    std::optional<documents::DocumentContext> openCompanyDocuments();

    // Not owned: the session, the shell and the objects must all outlive the host. Being
    // references, they cannot be pointed elsewhere later, so the class cannot be assigned.
    velmarp::Session& session_;
    ShellHost& shell_;
    // The struct stays while its contents may be absent: mailer and ftel are tested for null at
    // each use, and report is handed out as it is.
    CompanyObjects& objects_;
};

}  // namespace velmarp
