// The editor's action menu and its print button.

#include "ProgramHost.h"
#include "actions/DocActions.h"
#include "actions/DocPrintAction.h"
#include "core/Prompt.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "menus/PopupMenus.h"

#include <QPushButton>

namespace velmarp::documents {

using host::Host;

// Works out which actions this document type offers and shows the Azioni button only if there is
// at least one. The `documents::` qualifier is needed because this method has the same name as the
// free function and would otherwise hide it.
void frmDoc::GetAzioni() {
    QStringList answers;
    QVariant reply;
    // The reply counts only when the hook returns 0. With another answer the list of extension
    // actions stays empty and the type's own actions are still worked out.
    if (Host().RaiseHook({QStringLiteral("DocGetActions"), QVariant::fromValue<QObject*>(this)}, &reply) == 0)
        answers = reply.toStringList();
    actions_ = documents::GetAzioni(type_.FlgScadenze, answers);
    button(doc_detail::Azioni)->setVisible(!actions_.empty());
}

// Runs one action. A key passed in runs directly; an empty one opens the menu built from
// `actions_`. A typed key that cannot be finished stops everything before the menu appears.
void frmDoc::ExecAzione(const QString& requested) {
    if (!finishTypedKey()) return;
    QString key = requested;
    if (key.isEmpty()) {
        const DocActionLists lists = ActionLists(actions_);
        key = ShowPopupMenu(lists.keys, lists.captions, lists.icons);
        if (key.isEmpty() || key == QLatin1String("pop\\cancel")) return;
    }
    // These act on the stored document by its registration number, which a
    // new document has only peeked: another workstation may store it first.
    static const QStringList onStoredOnly = {QStringLiteral("vendite\\doccambianumero"),
                                             QStringLiteral("vendite\\docbloccadettaglio"),
                                             QStringLiteral("vendite\\docsbloccadettaglio"),
                                             QStringLiteral("vendite\\docdeletescad")};
    // Tested after the menu, so it also covers keys passed in by a caller.
    if (newDocument_ && onStoredOnly.contains(key)) {
        ShowMessage(QStringLiteral("Per eseguire questa azione è necessario che il documento venga prima salvato!"),
                    windowTitle(), PromptIcon::Information);
        return;
    }
    // Tail shared by the commands on a stored document: year 2024 and number 15 give `\2024\15`.
    const QString document = QStringLiteral("\\%1\\%2").arg(held_.esercizio).arg(held_.numero);
    // The editor is emptied only if the command succeeds; otherwise the document stays on screen.
    const auto runThenClear = [&](const QString& command) {
        if (Host().RunCommand(command)) Clear(0);
    };
    if (key == QLatin1String("archivi\\dest")) {
        Host().RunCommand(QStringLiteral("archivi\\dest\\%1\\%2")
                              .arg(text(QStringLiteral("pnl(6)")).trimmed().toUpper(), text(QStringLiteral("txt(8)")).trimmed()));
    } else if (key == QLatin1String("vendite\\doccambianumero")) {
        runThenClear(QStringLiteral("vendite\\doccambianumero") + document);
    } else if (key == QLatin1String("vendite\\docbloccadettaglio")) {
        // The command has no `doc` before its verb, unlike the menu key, so the two strings are
        // not interchangeable. The unlock branch below does the same.
        runThenClear(QStringLiteral("vendite\\bloccadettaglio") + document);
    } else if (key == QLatin1String("vendite\\docsbloccadettaglio")) {
        runThenClear(QStringLiteral("vendite\\sbloccadettaglio") + document);
    } else if (key == QLatin1String("doc\\expdetail")) {
        ExportDettaglio();
    } else if (key == QLatin1String("doc\\impdetail")) {
        ImportDettaglio();
    } else if (key == QLatin1String("doc\\mailto")) {
        SendMail();
    } else if (key == QLatin1String("doc\\impservizi")) {
        ImportServizi();
    } else if (key == QLatin1String("vendite\\docdeletescad")) {
        // Here the document is shown again instead of cleared, so the user sees it without the
        // deleted entries.
        if (Host().DeleteScadenze(context(), held_.esercizio, held_.numero))
            ShowData();
    } else if (key == QLatin1String("doc\\doc2XML")) {
        Doc2XMLAction();
    } else {
        const ExtensionAction action = SplitExtensionKey(key);
        // A document that is not editable skips the save and still reaches the hook.
        if (action.saveBefore && editable_) {
            if (!DataOK() || !SaveData()) return;
            modified_ = false;
        }
        const int answer = Host().RaiseHook({action.key, QVariant::fromValue<QObject*>(this)});
        // Other keys ignore the hook's answer; only `PROPERTIES` answered with -1 switches the
        // view flag.
        if (action.key == QLatin1String("PROPERTIES") && answer == -1) propertiesView_ = true;
    }
}

void frmDoc::StampaDoc() {
    if (!finishTypedKey()) return;
    if (type_.Reports.empty()) {
        ShowMessage(QStringLiteral("Non è previsto alcun report per il documento corrente! Verificare nella procedura "
                                   "'Tipi documenti'"),
                    windowTitle(), PromptIcon::Information);
        return;
    }
    QString keys, captions;
    for (const TypeReport& r : type_.Reports) {
        // Keys and captions are built in the same order because the menu pairs them by position.
        // Report 7 becomes `007;` and is read back below as 7.
        keys += QStringLiteral("%1;").arg(r.number, 3, 10, QLatin1Char('0'));
        captions += r.title + QLatin1Char(';');
    }
    bool ok = false;
    const int chosen = ShowPopupMenu(keys, captions).toInt(&ok);
    // A cancelled menu gives text that is not a number, so `ok` is false and nothing is printed.
    if (!ok || chosen < 1 || chosen > 999) return;
    // Saving comes first because `PrintData` reads its target from the stored document, not from
    // the fields on screen.
    if (editable_) {
        if (!DataOK() || !SaveData()) return;
        modified_ = false;
    }
    PrintData(chosen);
}

// Returns 0 without printing when the type has no report of that number, the document is not
// stored, or no print target is found for it.
long frmDoc::PrintData(int reportIndex) {
    const auto report = std::find_if(type_.Reports.begin(), type_.Reports.end(),
                                     [&](const TypeReport& r) { return r.number == reportIndex; });
    if (report == type_.Reports.end()) return 0;
    const std::optional<DocPrintTarget> target =
        held_.stored ? ReadDocPrintTarget(held_.esercizio, held_.numero) : std::nullopt;
    if (!target) return 0;
    return PrintDocumentReport(*target, report->file);
}

long frmDoc::SendMail() {
    if (!finishTypedKey()) return 0;
    if (type_.Reports.empty()) {
        ShowMessage(QStringLiteral("Non è previsto alcun report per il documento corrente! Verificare nella procedura "
                                   "'Tipi documenti'"),
                    windowTitle(), PromptIcon::Information);
        return 0;
    }
    if (editable_) {
        if (!DataOK() || !SaveData()) return 0;
        modified_ = false;
    }
    const std::optional<DocPrintTarget> target =
        held_.stored ? ReadDocPrintTarget(held_.esercizio, held_.numero) : std::nullopt;
    if (!target) return 0;
    // Mail offers no choice of report: the first one of the type is sent.
    return SendDocumentMail(*target, type_.Reports.front().file);
}

}  // namespace velmarp::documents
