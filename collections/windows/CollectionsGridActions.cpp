/*
 * Builds the collections entries of the register's context menus and carries out the one chosen.
 * The entry's key joins the two halves: CollectionsGridEntries writes it, and
 * RunCollectionsGridAction gets it back, lowers its case, asks for the right through mayRun and
 * branches on it. Keys that open a document, an instalment or the schedule are written here but
 * answered NotHandled. The other actions work on the current row, the selection or the service id
 * of the context, and their outcome says which grid must be read again.
 */
#include "windows/CollectionsGridActions.h"

#include "KeyRights.h"
#include "admin/AdminContext.h"
#include "calc/NothingOwed.h"
#include "editor/EditorKey.h"
#include "collect/CollectRun.h"
#include "collect/CollectionActions.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "lists/frmList2.h"
#include "windows/frmServiziPag.h"

namespace velmarp::collections {

namespace {

PopupEntry separator() { return PopupEntry{QString(), QString(), QString(), true, PopupEntryType::Separator}; }

// The connection is tested before OpenCompanyContext is called, so an empty answer means that no
// company is open.
std::optional<documents::DocumentContext> sessionContext() {
    if (!host::Host().CompanyConnection()) return std::nullopt;
    return documents::OpenCompanyContext();
}

// The typeName comes from a LEFT JOIN, so it can be blank for a header whose type has no row in
// TipiDoc, while the key is still usable.
struct DocumentKey {
    QString key;
    QString typeName;
};

// The command key that opens a document, with its type's name; empty when the header does not exist.
std::optional<DocumentKey> documentKey(db::Connection& c, const QString& condition, const std::vector<Value>& params,
                                       bool yearOfFiscalYear) {
    // The condition is joined to the statement as text, so callers pass fixed text over the alias
    // h, with one ? for each value of params, in the same order.
    db::Recordset h = c.query(QStringLiteral("SELECT h.Esercizio, h.TipoDoc, h.SerieDoc, h.NumDoc, h.DataDoc, "
                                             "t.Descrizione FROM MovMagTestata h LEFT JOIN TipiDoc t "
                                             "ON t.Codice = h.TipoDoc WHERE ") +
                                  condition,
                              params);
    if (h.isEmpty()) return std::nullopt;
    // The year in the key has two sources: the host's year for the header's Esercizio, or the
    // calendar year of DataDoc. A header dated 10/01/2024 gives 2024 by the second way, whatever
    // its Esercizio is.
    const int year = yearOfFiscalYear ? host::Host().GetAnnoEsercizio(int(h.integer(QStringLiteral("Esercizio"))))
                                      : h.dateTime(QStringLiteral("DataDoc")).date().year();
    return DocumentKey{documents::EditorKey(h.text(QStringLiteral("TipoDoc")), year, h.text(QStringLiteral("SerieDoc")),
                                            h.integer(QStringLiteral("NumDoc"))),
                       h.text(QStringLiteral("Descrizione"))};
}

// The row's tipoInfo, trimmed and in capitals, picks the entries, so " doc" counts as DOC. A row
// of another kind, or no current row, gets an empty list without the schedule entry.
std::vector<PopupEntry> accountEntries(db::Connection& c, const host::RegisterGridContext& context) {
    std::vector<PopupEntry> entries;
    if (!context.current) return entries;
    const host::AccountGridRow& row = *context.current;
    const QString kind = row.tipoInfo.trimmed().toUpper();
    if (kind == QLatin1String("INCASSO")) {
        entries.push_back(separator());
        // The row's id ends the key: id 512 gives contab\scadenzeexec\VIEW\512.
        // RunCollectionsGridAction has no branch for it and answers NotHandled.
        entries.push_back({QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(row.id), QStringLiteral("Dettaglio incasso...")});
        entries.push_back({QStringLiteral("eliminaincasso"), QStringLiteral("&Elimina incasso")});
        // Without a positive idFattura no query is made. A positive one whose header no longer
        // exists also leaves the invoice empty, so both cases count as not linked below.
        const std::optional<DocumentKey> invoice =
            row.idFattura > 0 ? documentKey(c, QStringLiteral("h.ID = ?"), {Value(row.idFattura)}, false) : std::nullopt;
        // The last flag is false once the linked invoice is found, and true again if that header
        // is gone, so the collection can then be linked to another.
        entries.push_back({QStringLiteral("linkdoc"), QStringLiteral("Collega fattura all'incasso..."), QString(),
                           !invoice.has_value()});
        // This separator is right even without an invoice, because the schedule entry added at the
        // end always follows it.
        entries.push_back(separator());
        if (invoice)
            entries.push_back({invoice->key, QStringLiteral("Apri ") + invoice->typeName + QStringLiteral(" generata...")});
    } else if (kind == QLatin1String("DOC")) {
        // An empty selection takes the singular wording too, since the action then falls back on
        // the current row.
        entries.push_back({QStringLiteral("incasso"), context.selected.size() <= 1
                                                          ? QStringLiteral("Genera incasso per il documento selezionato...")
                                                          : QStringLiteral("Genera incasso per i documenti selezionati...")});
        // Offered while money of it is owed: a note the documents run billed is
        // completed by its billing, not by its money.
        if (!documents::NothingOwed(row.residuo))
            entries.push_back({QStringLiteral("incassocompleto"),
                               QStringLiteral("Considera il documento 'interamente incassato'")});
        entries.push_back({QStringLiteral("statofromincassi"), QStringLiteral("Ripristina stato di incasso del documento...")});
        entries.push_back(separator());
        // A document row holds no header id, so the header is found by fiscal year and
        // registration number, and the key's year comes from that fiscal year, unlike the invoice
        // above.
        if (const std::optional<DocumentKey> doc =
                documentKey(c, QStringLiteral("h.Esercizio = ? AND h.Numero = ?"),
                            {Value(row.rifEsercizio), Value(row.rifNumReg)}, true))
            entries.push_back({doc->key, QStringLiteral("Apri documento...")});
    } else {
        return entries;
    }
    // Both kinds of row end with this entry. For party code 00123 the key is
    // contab\scadview\C\00123.
    entries.push_back({QStringLiteral("contab\\scadview\\C\\") + context.partyCode,
                       QStringLiteral("Apri scadenziario cliente..."), QStringLiteral("calendar")});
    return entries;
}

// A code chosen from a list window; empty when none was.
QString choose(QWidget* parent, db::Connection& c, const QString& sql, const std::vector<Value>& params,
               const QString& field, const QString& title, const QString& browseField) {
    // Both field and browseField must be column names or aliases of the statement, as the chosen
    // value is read back by name. A chosen row with a blank value gives the same empty string as
    // leaving the window, and callers treat both as no choice.
    frmList2 list(parent);
    list.RecordSource = c.query(sql, params);
    list.FieldsName = field;
    list.Title = title;
    list.BrowseField = browseField;
    if (!list.ShowList()) return QString();
    return list.GetData(Value(field)).toText();
}

// Gives a service to another client. Each early exit answers Done because nothing was written and
// the grid needs no new reading.
host::RegisterGridOutcome moveService(const documents::DocumentContext& ctx, const host::RegisterGridContext& context) {
    db::Connection& c = ctx.connection;
    if (context.serviceId <= 0) return host::RegisterGridOutcome::Done;
    db::Recordset s = c.query(QStringLiteral("SELECT RifNumero FROM Servizi WHERE ID = ?"), {Value(context.serviceId)});
    if (s.isEmpty()) return host::RegisterGridOutcome::Done;
    const QString client = choose(context.window, c,
                                  QStringLiteral("SELECT cmclcodcli AS Codice, cmclRagSoc AS \"Ragione sociale\" "
                                                 "FROM TbClient ORDER BY cmclcodcli"),
                                  {}, QStringLiteral("Codice"), QStringLiteral("Clienti"), QStringLiteral("Codice"));
    if (client.isEmpty()) return host::RegisterGridOutcome::Done;
    // A null or 0 RifNumero means not billed and passes without a question, while 57, for example,
    // asks first. The question follows the choice of client, so leaving the list never brings it
    // up.
    if (!s.value(0).isNull() && s.value(0).toInt() != 0 &&
        !AskYesNo(QStringLiteral("Il servizio corrente risulta già fatturato! Procedere comunque con l'assegnazione ad "
                                 "altro cliente?"),
                  QString(), PromptIcon::Warning))
        return host::RegisterGridOutcome::Done;
    // The update changes Codice alone and leaves RifNumero as it was. The services are read again
    // only when RunOperation reports success.
    const bool moved = db::RunOperation(c, QStringLiteral("Assegnazione servizio"), [&] {
        c.execute(QStringLiteral("UPDATE Servizi SET Codice = ? WHERE ID = ?"), {Value(client), Value(context.serviceId)});
    });
    return moved ? host::RegisterGridOutcome::ReloadServices : host::RegisterGridOutcome::Done;
}

// Every entry writes: the key of the register's page the grid is on decides
// (with the key the register was reached by), however the window was opened;
// deleting a collection needs the right to delete.
bool mayRun(const QString& key, host::RegisterGrid grid) {
    // The keys are compared in lower case, so the caller must lower them first. A new entry that
    // writes has to be added to this list, or it runs without asking for the right to write.
    static const QStringList writes{QStringLiteral("int\\moveto"), QStringLiteral("incasso"),
                                    QStringLiteral("incassocompleto"), QStringLiteral("statofromincassi"),
                                    QStringLiteral("linkdoc")};
    const QString pageKey = host::RegisterPageKey(grid);
    if (key == QLatin1String("eliminaincasso")) return host::CheckMayDelete(pageKey);
    // A key outside the list passes without asking for the right to write, which lets the keys
    // that merely open something reach the NotHandled answer.
    return !writes.contains(key) || host::CheckMayWrite(pageKey);
}

}  // namespace

// Without a company there are no entries at all, not even a separator. A grid other than the
// account grid gets the service move, whose last flag needs a positive service id.
std::vector<PopupEntry> CollectionsGridEntries(const host::RegisterGridContext& context) {
    db::Connection* c = host::Host().CompanyConnection();
    if (!c) return {};
    if (context.grid == host::RegisterGrid::Account) return accountEntries(*c, context);
    return {separator(), PopupEntry{QStringLiteral("int\\moveto"), QStringLiteral("&Assegna ad altro cliente..."),
                                    QString(), context.serviceId > 0}};
}

// NotHandled means that the key was not dealt with here, Done that it was but nothing needs
// reading again. A refused right therefore answers Done, not NotHandled.
host::RegisterGridOutcome RunCollectionsGridAction(const QString& key, const host::RegisterGridContext& context) {
    const std::optional<documents::DocumentContext> ctx = sessionContext();
    if (!ctx) return host::RegisterGridOutcome::NotHandled;
    const QString k = key.toLower();
    if (!mayRun(k, context.grid)) return host::RegisterGridOutcome::Done;
    // This comes before the test of the current row because a move needs the context's service id
    // and not an account row.
    if (k == QLatin1String("int\\moveto")) return moveService(*ctx, context);
    if (!context.current) return host::RegisterGridOutcome::NotHandled;
    const host::AccountGridRow& row = *context.current;
    if (k == QLatin1String("incasso")) {
        std::vector<long long> ids;
        // Rows that are not documents are dropped: a selection of two DOC rows and one INCASSO row
        // gives two ids. With nothing selected the current row stands in, and it passes the same
        // test.
        for (const host::AccountGridRow& r : context.selected.empty() ? std::vector{row} : context.selected)
            if (r.tipoInfo.trimmed().toUpper() == QLatin1String("DOC")) ids.push_back(r.id);
        const ConfigContabile year = host::Host().Context();
        const CollectSettings settings = ReadCollectSettings(*ctx, year);
        // The choices are asked through a callback, so the dialog opens when
        // CollectSelectedDocuments has a proposal to show. It gets the same year the settings were
        // read with, and a result other than CollectConfirmed leaves the grid as it is.
        const int result = CollectSelectedDocuments(*ctx, settings, context.partyCode, ids,
                                                    [&](const CollectProposal& proposal) {
                                                        return AskCollectChoices(*ctx, year, proposal, context.window);
                                                    });
        return result == CollectConfirmed ? host::RegisterGridOutcome::ReloadAccount : host::RegisterGridOutcome::Done;
    }
    // The residue passed on is the one in the grid's row, not a figure read again here.
    if (k == QLatin1String("incassocompleto"))
        return MarkDocumentCollected(*ctx, row.rifEsercizio, row.rifNumReg, row.residuo)
                   ? host::RegisterGridOutcome::ReloadAccount
                   : host::RegisterGridOutcome::Done;
    // The answer is Done however the restore ends, so this action never asks for the account to be
    // read again.
    if (k == QLatin1String("statofromincassi")) {
        RestoreDocumentState(*ctx, row.rifEsercizio, row.rifNumReg);
        return host::RegisterGridOutcome::Done;
    }
    // The right to delete was settled in mayRun. The right to post movements is a separate one,
    // handed to DeleteCollection as an argument.
    if (k == QLatin1String("eliminaincasso"))
        return DeleteCollection(*ctx, row.id, MayPostMovements()) ? host::RegisterGridOutcome::ReloadAccount
                                                                  : host::RegisterGridOutcome::Done;
    if (k == QLatin1String("linkdoc")) {
        // The list is limited to the context's party. The statement must offer IDFattura, which is
        // read back as the id to link, and Numero, which the list browses by.
        const QString id = choose(context.window, ctx->connection, ClientInvoicesQuery(ctx->connection),
                                  {Value(context.partyCode)}, QStringLiteral("IDFattura"),
                                  QStringLiteral("Scegli la fattura da collegare"), QStringLiteral("Numero"));
        if (id.isEmpty()) return host::RegisterGridOutcome::Done;
        return LinkInvoiceToCollection(*ctx, row.id, id.toLongLong()) ? host::RegisterGridOutcome::ReloadAccount
                                                                      : host::RegisterGridOutcome::Done;
    }
    // Keys written above without a branch here, such as those of documents and of the schedule,
    // end at this line.
    return host::RegisterGridOutcome::NotHandled;
}

}  // namespace velmarp::collections
