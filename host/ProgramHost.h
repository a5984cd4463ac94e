#pragma once
// The one interface through which a subsystem reaches what lies above it in
// the link order (lib; schema; reports; host; registries; documents;
// einvoice, services, collections; shell; app): the session (rights of a
// command key, running a command key, the fiscal-year context, code masks,
// custom print code, debug flag, status text), the open company's objects,
// extension hooks and the engines of higher or sibling subsystems.
//
// app/ implements it once and installs it at start-up; tests install their
// own. Every member has a default that answers "nothing there" (no rights
// row, no command carried out, no extension answered), so a test host
// overrides only what its test needs.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "CollectionInvoice.h"
#include "context/FiscalYearContext.h"
#include "core/FixedDecimal.h"
#include "menus/PopupBand.h"
#include "register/RegisterGrids.h"
#include "session/AppSession.h"

class QWidget;

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {
class cReport;
}

namespace velmarp::documents {
struct DocumentContext;
}

namespace velmarp::host {

// What an extension hook answers when no component took the event.
inline constexpr int NoExtensionAnswered = -9;

class ProgramHost {
public:
    virtual ~ProgramHost() = default;

    // --- The session ---
    // Level (upper case), locked and hidden of a command key for the session
    // profile; three empty texts when the profile has no row.
    virtual QStringList KeyRights(const QString& key);
    // The command a key stands for as the profiles editor names it (the
    // feature's caption without its access key); empty when none is listed.
    virtual QString KeyCaption(const QString& key) { return {}; }
    // Carries out a command key as a menu entry would (rights checked by the
    // dispatcher); false when nothing handled it.
    virtual bool RunCommand(const QString& key);
    virtual AppSession& Session() { return session_; }
    virtual ConfigContabile& Context() { return context_; }
    // The open company's database; nullptr while none is open.
    virtual db::Connection* CompanyConnection() { return nullptr; }
    // The number of the first fiscal year of a calendar year, 0 when none.
    virtual int EsercizioDaAnno(int calendarYear) { return 0; }
    // The calendar year of a fiscal-year number, 0 when it does not exist.
    virtual int GetAnnoEsercizio(int esercizio) { return 0; }
    // The per-user settings store: an item of a key (empty when not set), and saving one.
    virtual QString GetSetting(const QString& key, const QString& item) { return {}; }
    virtual void SaveSetting(const QString& key, const QString& item, const QString& value) {}
    // The e-mail address of the session user's account; empty when it has none.
    virtual QString UserMailAddress() { return {}; }
    // Status bar (empty: "Pronto") and task-panel hint.
    virtual void StatusText(const QString& text) {}
    virtual void Hint(const QString& text) {}
    // Shows a data window (deleted on close) as a child of the main window;
    // with no main window it is shown on its own.
    virtual void ShowDataWindow(QWidget* form);

    // Shows a generation run's result rows (row 0 left empty) in the run
    // result list, which opens or takes them over; nothing by default.
    virtual void ShowRunResult(const std::vector<std::vector<Value>>& buffer) {}
    // The document print window preset for documents of one type and series
    // from one number to another; false when the program has none.
    virtual bool PresetDocumentPrint(const QString& type, const QString& series, long long from, long long to) {
        return false;
    }

    // --- The open company's objects ---
    // The report object; nullptr while no company is open.
    virtual reports::cReport* ReportObject() { return nullptr; }
    // The user saved the mail accounts: the open company's mailer takes them.
    virtual void MailSettingsChanged() {}

    // Where batch mailing sends every message in debug mode; empty when not set.
    virtual QString DebugMailRecipient() { return {}; }
    // The document layout the user chooses for a category of document types
    // ("FA", "PA" ...): its file name, empty when none was chosen.
    virtual QString ChooseDocumentLayout(const QString& category, QWidget* owner) { return {}; }

    // The e-invoice object's work folder; empty while none is set.
    virtual QString EinvoiceWorkFolder() { return {}; }
    // The work folders the open company used before the one it uses now, since it was opened.
    virtual QStringList EinvoiceEarlierWorkFolders() { return {}; }
    // The folder a typed e-invoice folder names, resolved as the export
    // resolves its stored one (a relative one under the company's folder);
    // without a company, as typed.
    virtual QString EinvoiceFolderOf(const QString& typed) { return typed; }
    // Reads the company's e-invoice folders again (the missing ones are created).
    virtual void EinvoiceFoldersInit() {}
    // Exports stored document (esercizio, numero) as an e-invoice file into
    // the work folder, telling the user what stops it; true when written, with
    // what the pre-check noted without refusing in `warnings`.
    virtual bool Doc2XML(int esercizio, long long numero, QString* warnings = nullptr) { return false; }
    // The account the client pays instalment `idRata` (ScadRighe.IDRec) into,
    // as the e-invoice names it ("IBAN ...", "ABI ... CAB ..."); empty when none.
    virtual QString InstalmentPayee(long long idRata) { return {}; }

    // --- The shell's accounting helpers, on the open company ---
    // The class of a VAT code ("ES", "FC", "NI", "VCEE", "ACEE", "REVC", "IM");
    // empty for an empty or unknown code, or while no company is open.
    virtual QString GetClasseIva(const QString& code) { return {}; }
    // The balance of a client ("C") or supplier ("F") from `balancesFrom` to
    // `today` against its credit limit: 9 with the message when it exceeds
    // it, else 0.
    virtual int ControlloFido(const QString& type, const QString& code, const QDate& balancesFrom,
                              const QDate& today, QString& message) {
        return 0;
    }

    // --- Engines of higher or sibling subsystems ---
    // Creates the due dates of a document another engine has just saved
    // inside its own transaction, and answers what to tell the user after the
    // commit (empty: nothing); throws to stop the caller's operation. Nothing
    // (std::nullopt) when no due-date engine is there: the document keeps no
    // due dates.
    virtual std::optional<QString> DueDatesForSavedDocument(const documents::DocumentContext& context, int esercizio,
                                                            long long numero) {
        return std::nullopt;
    }
    // Whether a document's instalments were worked on (settled or changed,
    // bank receipts issued, assigned or presented): the sum of their flags, 0
    // when nothing needs attention or no due-date engine is there.
    virtual int VerificaScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numero) {
        return 0;
    }

    // The warning listing what was done on a document's instalments (as
    // VerificaScadenzeDoc counts it); empty when nothing needs attention.
    virtual QString AvvisoScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numero) {
        return {};
    }
    // Creates, or creates again, the due dates of document (esercizio,
    // numRegMag) inside the caller's transaction, every amount times `sign`
    // (-1 for credit notes); 0 when done, else the generation's code. What to
    // tell the user after the commit lands in `warnings`. Nothing
    // (std::nullopt) when no due-date engine is there.
    virtual std::optional<int> CreaScadenze(const documents::DocumentContext& context, int esercizio,
                                            long long numRegMag, int sign, QStringList* warnings) {
        return std::nullopt;
    }
    // Asks, before a save's transaction, whether the due dates of a document
    // whose instalments were worked on may be generated again; true when there
    // is nothing to ask.
    virtual bool ConfermaRigenerazioneScadenze(const documents::DocumentContext& context, int esercizio,
                                               long long numRegMag) {
        return true;
    }
    // Deletes the due dates of a document, asking and telling as it goes;
    // true when they were deleted.
    virtual bool DeleteScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag) {
        return false;
    }

    // Writes the demonstration company's documents with their due dates
    // through the documents and due-date engines, inside the caller's
    // transaction. Nothing by default.
    virtual void SeedDemoDocuments(db::Connection& company, const QString& companyCode) {}

    // The documents run, for the invoice made at collection. The source
    // documents generation procedure `procedure` takes of the headers `ids`
    // on `date`; a date the run refuses is answered in `refusal` with none.
    // Throws on database errors. Nothing (std::nullopt) when no documents run
    // is there.
    virtual std::optional<std::vector<CollectionSource>> SelectCollectionSources(
        const documents::DocumentContext& context, const QString& procedure, const std::vector<long long>& ids,
        const QDateTime& date, QString* refusal) {
        return std::nullopt;
    }
    // The document types a run of generation procedure `procedure` writes
    // (the types it evades and makes); none when no documents run is there.
    virtual QStringList GenerationProcedureTypes(db::Connection& company, const QString& procedure) { return {}; }
    // Makes the invoice of the request's lines inside the caller's
    // transaction; throws (AppError, with the reason) when the run stopped or
    // made nothing. Nothing (std::nullopt) when no documents run is there.
    virtual std::optional<CollectionInvoice> GenerateCollectionInvoice(const documents::DocumentContext& context,
                                                                      const CollectionInvoiceRequest& request) {
        return std::nullopt;
    }

    // Recomputes the totals and VAT summary of a stored document of the open
    // company inside the caller's transaction, throwing to stop the caller's
    // operation; false when no documents engine is there.
    virtual bool RecalcDocTotals(int esercizio, long long numero) { return false; }
    // Works out row `numRiga` of a stored document of the open company again
    // as the document editor's row engine does (prices including VAT kept
    // gross), inside the caller's transaction, throwing to stop the caller's
    // operation; with a contribution percentage the row becomes the
    // contribution of the fee rows above it. The header's totals are left to
    // RecalcDocTotals. False when no documents engine or no such row is there.
    virtual bool RecalcDocRow(int esercizio, long long numero, long long numRiga,
                              std::optional<Decimal8> contributionPercent) {
        return false;
    }
    // Creates again the due dates of a stored document of the open company
    // whose amounts another engine changed, as the editor's save does (a type
    // that keeps none is left alone), inside the caller's transaction;
    // throws to stop the caller's operation when due dates it holds cannot
    // be made again. False when no due-date engine is there.
    virtual bool RecalcDocDueDates(int esercizio, long long numero) { return false; }
    // The amount format of a currency and its decimals; nothing when no
    // documents engine is there.
    virtual std::optional<std::pair<QString, int>> GetCurrencyFormat(const QString& code) { return std::nullopt; }

    // --- The services register's grids and picker ---
    // Entries the collections side adds, after the register's own, to the
    // context menu of a grid of the services register (on the account grid:
    // collect, link an invoice, mark collected, restore the state, delete a
    // collection, open the document or the schedule; on the services grid:
    // move the service to another client). None by default.
    virtual std::vector<PopupEntry> RegisterGridActions(const RegisterGridContext& context) { return {}; }
    // Carries out an entry of a register grid's menu ("eliminaincasso" also
    // stands for the register's collection delete); NotHandled for a key it
    // does not know, which the register then runs as a command key.
    virtual RegisterGridOutcome RunRegisterGridAction(const QString& key, const RegisterGridContext& context) {
        return RegisterGridOutcome::NotHandled;
    }
    // The services register as a picker for the party: the IDs of the
    // services ticked when "&Importa" was pressed, in list order (empty when
    // closed without importing or with nothing ticked). Nothing
    // (std::nullopt) when no register is there.
    virtual std::optional<std::vector<long long>> PickServices(const QString& partyType, const QString& partyCode) {
        return std::nullopt;
    }

    // --- Extension hooks ---
    // Broadcasts the event (name and arguments) to the loaded components in
    // load order until one answers 0; NoExtensionAnswered when none did. A
    // reply, when a component gives one, lands in `reply`.
    virtual int RaiseHook(const QVariantList& event, QVariant* reply = nullptr) { return NoExtensionAnswered; }

private:
    AppSession session_;
    ConfigContabile context_;
};

// What a command refused to the session profile shows.
inline const QString kKeyDenied =
    QStringLiteral("Accesso negato: il profilo dell'utente non è abilitato a questa funzione.");
// True when the session profile's level on the key is NONE.
bool KeyDenied(const QString& key);

// Installs the program's host (the caller keeps ownership); nullptr puts back
// the default one, which answers "nothing there" to everything.
void SetProgramHost(ProgramHost* host);
ProgramHost& Host();

}  // namespace velmarp::host
