/*
 * Leads the user through changing a client's code: rights, choice of client, new code, consent to
 * a merge, then the change itself and its outcome. CambioCodice collects the answers in a
 * ClientCodeChange before any transaction starts, so no lock is held while a dialog is open. Since
 * the data may change in the meantime, the merge flag set here is checked again by
 * CambiaCodiceCliente.
 */
#include "codechange/CodeChangeCommand.h"

#include <QApplication>

#include "ProgramHost.h"
#include "RecordRights.h"
#include "browse/BrowseSql.h"
#include "codechange/ClientCodeChange.h"
#include "core/InputBox.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "lists/frmList2.h"

namespace velmarp::registries {

namespace {

const QString kTitle = QStringLiteral("Cambio codice cliente");

// The client list; the chosen client's code, empty when none was chosen.
QString chooseClient(db::Connection& company) {
    // A list already in use is treated like a cancelled choice, and the command ends without a
    // message.
    if (frmList2::Busy) return QString();
    try {
        QString fields, targets, title, search;
        const QString sql = GetBrowseSql(company, QStringLiteral("CLIENTIEXT"), QString(), fields, targets, title, search,
                                         host::Host().Session().CodCustom);
        frmList2 list(QApplication::activeWindow());
        list.RecordSource = company.query(sql);
        list.Title = title;
        list.FieldsName = fields;
        list.BrowseField = search;
        if (!list.ShowList()) return QString();
        // The first name in the comma-separated field list is taken as the code column, so the
        // CLIENTIEXT browse has to list the code first.
        return list.GetData(Value(fields.section(QLatin1Char(','), 0, 0))).toText();
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return QString();
    }
}

// The new code typed, in the client code's rule; empty when the user gave none.
QString askNewCode(const QString& oldCode) {
    // Declared outside the loop so that a refused text is passed to the next InputBox and can be
    // corrected instead of typed again.
    QString typed;
    for (;;) {
        typed = InputBox(QStringLiteral("Specificare il nuovo codice da sostituire al cod. ") + oldCode +
                             QStringLiteral(":"),
                         kTitle, typed)
                    .value_or(QString());
        const QString code = NormalisedClientCode(typed, host::Host().Context().MaskCli);
        // Cancelling and entering only blanks both arrive here as an empty code and end the loop,
        // the only way out besides an accepted code.
        if (code.isEmpty()) return QString();
        const QString refusal = NewClientCodeRefusal(oldCode, code);
        if (refusal.isEmpty()) return code;
        ShowMessage(refusal, kTitle, PromptIcon::Warning);
    }
}

}  // namespace

std::optional<QString> CambioCodice(db::Connection& company, const QString& partyType, const QString& oldCode) {
    if (partyType.trimmed().toUpper() != QLatin1String("CLI")) return std::nullopt;
    if (!CheckSaveRight(kClientRightsKey, kTitle, kClientCodeChangeKey)) return std::nullopt;
    ClientCodeChange change;
    try {
        const QString asked = oldCode.trimmed().isEmpty() ? chooseClient(company) : oldCode.trimmed();
        if (asked.isEmpty()) return std::nullopt;
        const std::optional<QString> stored = StoredClientCode(company, asked);
        if (!stored) {
            ShowMessage(QStringLiteral("Il codice cliente '%1' non esiste!").arg(asked), kTitle, PromptIcon::Warning);
            return std::nullopt;
        }
        // From here on the stored spelling is used, not the typed one, because the cascade
        // compares the code with what the tables hold.
        change.oldCode = *stored;
        change.newCode = askNewCode(change.oldCode);
        if (change.newCode.isEmpty()) return std::nullopt;
        // A code that is already taken turns the change into a merge, and the other client's
        // stored spelling replaces the typed code.
        if (const std::optional<QString> other = StoredClientCode(company, change.newCode)) {
            change.newCode = *other;
            change.merge = true;
            if (!AskYesNo(QStringLiteral("Il nuovo codice '%1' identifica già il cliente '%2'. Procedere con l'unione "
                                         "delle anagrafiche?")
                              .arg(change.newCode, ClientName(company, change.newCode)),
                          kTitle)) {
                ShowMessage(QStringLiteral("Il codice '%1' è già esistente!\nModifica codice non eseguita!")
                                .arg(change.newCode),
                            kTitle, PromptIcon::Warning);
                return std::nullopt;
            }
            // The right to delete is asked only on a merge, as a plain rename cancels no client.
            // It comes after the consent, so a user without it still sees the question first.
            if (!CheckDeleteRight(kClientRightsKey, kTitle, kClientCodeChangeKey)) return std::nullopt;
        }
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return std::nullopt;
    }
    const CodeChangeStamp stamp{host::Host().Session().UserName, host::Host().Session().IDPC,
                                host::Host().Context().ContoClienti};
    QString report;
    // The wait cursor covers only the change and is restored before the result messages appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CodeChangeResult result = CambiaCodiceCliente(company, change, stamp, report);
    QApplication::restoreOverrideCursor();
    switch (result) {
    case CodeChangeResult::Done:
        ShowMessage(QStringLiteral("Modifica codice avvenuta con successo!\n") + report, kTitle);
        // On a merge this is the other client's code, so the caller can go on with the surviving
        // record.
        return change.newCode;
    case CodeChangeResult::Stale:
        ShowMessage(QStringLiteral("I clienti sono stati modificati da un'altra postazione dopo la richiesta: "
                                   "ripetere il cambio codice.\nModifica codice non eseguita!"),
                    kTitle, PromptIcon::Warning);
        return std::nullopt;
    // Failed leaves the switch for the general message below; the error itself has already been
    // shown.
    case CodeChangeResult::Failed: break;
    }
    ShowMessage(QStringLiteral("Modifica codice non eseguita!"), kTitle, PromptIcon::Warning);
    return std::nullopt;
}

}  // namespace velmarp::registries
