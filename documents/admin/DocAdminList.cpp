/*
 * Supplies the administration list with its document types and the SELECT texts for its rows and
 * their count, and applies a lock or unlock to the ticked documents. Both SELECTs share one WHERE
 * clause, so the count covers the same documents as the list. A change passes the rights check,
 * then the reason, then the check for an empty selection, before any document is touched.
 */
#include "admin/DocAdminList.h"

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/InputBox.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "parties/PartyJoin.h"
#include "records/DocumentStates.h"

namespace velmarp::documents {

std::vector<DocTypeItem> DocumentTypesByDescription(db::Connection& connection) {
    std::vector<DocTypeItem> out;
    connection.forEachRow(QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc ORDER BY Descrizione, Codice"), {},
                          [&](const db::RowView& r) {
                              // A null description becomes an empty text, so a type without one
                              // still appears in the list.
                              out.push_back({r.value(0).toText(), r.value(1).isNull() ? QString() : r.value(1).toText()});
                              return true;
                          });
    return out;
}

namespace {

QString typeAndYear(const db::Dialect& d, const QString& tipoDoc, int esercizio) {
    // The values are written as literals through the dialect because the callers hand out plain
    // SQL text, with no parameters beside it.
    return QStringLiteral(" WHERE t.TipoDoc = %1 AND t.Esercizio = %2")
        .arg(d.textLiteral(tipoDoc), d.integerLiteral(esercizio));
}

}  // namespace

QString AdminDocumentsSelect(const db::Dialect& d, const QString& tipoDoc, int esercizio) {
    const registries::PartyJoin party(QStringLiteral("t.TipoControparte"), QStringLiteral("t.Contropartita"));
    const QString name = d.identifier(QStringLiteral("ragione sociale"));
    // The WHERE clause is appended after arg() has run, so a percent sign in a type code cannot be
    // taken for a place marker.
    return QStringLiteral("SELECT %1 AS Selected, t.TipoDoc, t.Esercizio, t.SerieDoc, t.NumDoc, t.DataDoc, t.Stato, "
                          "%2 AS %3, t.Causale, t.Deposito, t.Numero FROM MovMagTestata t%4")
               .arg(d.boolLiteral(false), party.column(QStringLiteral("ragione sociale")), name, party.joins()) +
           typeAndYear(d, tipoDoc, esercizio);
}

QString AdminDocumentsCountSelect(const db::Dialect& d, const QString& tipoDoc, int esercizio) {
    return QStringLiteral("SELECT t.Numero FROM MovMagTestata t") + typeAndYear(d, tipoDoc, esercizio);
}

int ChangeTickedDocuments(const DocumentContext& context, AdminAction action,
                          const std::vector<TickedDocument>& ticked) {
    // Only the actions that also touch the rows have a key of their own; plain lock and unlock are
    // checked against the main key alone.
    const QString subKey = action == AdminAction::LockWithRows     ? kLockWithRowsKey
                           : action == AdminAction::UnlockWithRows ? kUnlockWithRowsKey
                                                                   : QString();
    if (!host::MayWrite(QStringLiteral("vendite\\docmgr"), subKey)) {
        ShowMessage(host::OperationDeniedText(QStringLiteral("vendite\\docmgr"), QStringLiteral("edit"), subKey), QString(),
                    PromptIcon::Warning);
        return 0;
    }
    const std::optional<QString> reason =
        InputBox(QStringLiteral("Specificare il motivo per il cambio di stato del documento:"),
                 QStringLiteral("Modifica stato"), QStringLiteral("amministrazione documenti"));
    if (!reason || reason->trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Nessuna modifica eseguita!"), QString(), PromptIcon::Information);
        return 0;
    }
    if (ticked.empty()) {
        ShowMessage(QStringLiteral("Nessun documento selezionato!"), QString(), PromptIcon::Information);
        return 0;
    }
    // The four actions come down to two flags: UnlockWithRows gives lock false and rows true, so
    // the document goes back to DocStateNew together with its rows.
    const bool lock = action == AdminAction::Lock || action == AdminAction::LockWithRows;
    const bool rows = action == AdminAction::LockWithRows || action == AdminAction::UnlockWithRows;
    int changed = 0;
    for (const TickedDocument& doc : ticked) {
        // There is no transaction around the loop, so documents changed before a failure stay
        // changed: with five ticked and the third failing, the answer is 2.
        if (ModificaStatoDocumento(context, doc.esercizio, doc.numero, lock ? DocStateCompleted : DocStateNew, rows,
                                   *reason) != 0)
            break;
        ++changed;
    }
    return changed;
}

}  // namespace velmarp::documents
