/*
 * Undoes, closes, recalculates and links payments recorded on the instalments of collected
 * documents. Deletion is the long path: from one payment row it gathers the others tied to it by
 * invoice or accounting movement, asks the user, then in one operation removes the movements,
 * resets the rows and has the documents' states worked out again. Questions and refusals come
 * before writing, so stopping at one leaves the data as it was. The link that ties an invoice to a
 * payment is the same column deletion reads later, so linking changes what is deleted together.
 */
#include "collect/CollectionActions.h"

#include <set>
#include <vector>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/TypedValue.h"
#include "payments/DocumentInstalments.h"
#include "payments/PaymentSpreading.h"
#include "records/ProformaCollections.h"

namespace velmarp::collections {

namespace {

const QString kDeleteTitle = QStringLiteral("Eliminazione incasso");
const QString kCollectedTitle = QStringLiteral("Documento interamente incassato");

// One ScadRighe row with the two keys deletion needs: the document whose state must be
// recalculated and the movement to remove. A null document or movement key is stored as 0, which
// the code below reads as none.
struct Payment {
    long long id = 0;
    Money paid;
    int esercizio = 0;        // of the document's due dates
    long long numRegMag = 0;  // the document
    int movEsercizio = 0;
    long long movNumero = 0;
};

// The condition is joined into the SQL as text, so callers pass fixed text using the aliases r and
// s, and hand the values over in params. The inner join leaves out a payment row that has no
// matching Scadenze row.
std::vector<Payment> payments(db::Connection& c, const QString& condition, const std::vector<Value>& params) {
    std::vector<Payment> list;
    c.forEachRow(QStringLiteral("SELECT r.IDRec, r.c_Pagato, s.Esercizio, s.NumRegMag, r.MovCoEsercizio, r.MovCoNumero "
                                "FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
                                "WHERE ") +
                     condition + QStringLiteral(" ORDER BY r.IDRec"),
                 params, [&](const db::RowView& v) {
                     list.push_back({v.value(0).toInt(), db::MoneyOf(v.value(1)), int(v.value(2).toInt()),
                                     v.value(3).isNull() ? 0 : v.value(3).toInt(),
                                     v.value(4).isNull() ? 0 : int(v.value(4).toInt()),
                                     v.value(5).isNull() ? 0 : v.value(5).toInt()});
                     return true;
                 });
    return list;
}

// The movement the posting wrote for a payment that carries no link to it.
std::optional<std::pair<int, long long>> searchedMovement(db::Connection& c, long long idRata) {
    // First step: from the payment's INCASSO row, find its document's series, number and date,
    // plus the client and the amount.
    db::Recordset r = c.query(
        QStringLiteral("SELECT p.Avere, p.CodAnag, h.SerieDoc, h.NumDoc, h.DataDoc FROM _Scad_Scheda01 p "
                       "JOIN MovMagTestata h ON h.Esercizio = p.RifEsercizio AND h.Numero = p.RifNumReg "
                       "WHERE p.TipoInfo = 'INCASSO' AND p.ID = ?"),
        {Value(idRata)});
    if (r.isEmpty()) return std::nullopt;
    // Second step: match those values against the client rows of the movements. The amount must be
    // equal, and when several movements match, the lowest year and number is taken.
    db::Recordset m = c.query(
        c.dialect().limit(QStringLiteral("SELECT MOVEsercizio, MOVNumero FROM MovimentiContabili WHERE MOVAutom = 17 "
                                         "AND MOVDocumentoSerie = ? AND MOVDocumentoNumero = ? AND MOVDocumentoData = ? "
                                         "AND MOVTipoConto = 'C' AND MOVCodiceConto = ? AND MovImportoAvere = ? "
                                         "ORDER BY MOVEsercizio, MOVNumero"),
                          1),
        {r.value(QStringLiteral("SerieDoc")), Value(QString::number(r.integer(QStringLiteral("NumDoc")))),
         r.value(QStringLiteral("DataDoc")), r.value(QStringLiteral("CodAnag")), Value(r.money(QStringLiteral("Avere")))});
    if (m.isEmpty()) return std::nullopt;
    return std::pair(int(m.integer(QStringLiteral("MOVEsercizio"))), m.integer(QStringLiteral("MOVNumero")));
}

// Year and number together identify a movement, so both go into each condition. The rows of the
// two detail tables go before the MovCoTestata row that shares their key. It opens no transaction
// of its own: the caller runs it inside one.
void deleteMovement(db::Connection& c, int esercizio, long long numero) {
    c.execute(QStringLiteral("DELETE FROM MovimentiContabili WHERE MOVEsercizio = ? AND MOVNumero = ?"),
              {Value(esercizio), Value(numero)});
    c.execute(QStringLiteral("DELETE FROM MovCoDetConti WHERE DTCEser = ? AND dtcidconti = ?"),
              {Value(esercizio), Value(numero)});
    c.execute(QStringLiteral("DELETE FROM MovCoTestata WHERE MCDEsercizio = ? AND MCNumero = ?"),
              {Value(esercizio), Value(numero)});
}

}  // namespace

// An empty level counts as no right, and is ruled out before the level is judged.
bool MayPostMovements() {
    const QString level = host::KeyLevel(kAccountingModuleKey);
    return !level.isEmpty() && host::LevelMayView(level);
}

bool DeleteCollection(const documents::DocumentContext& context, long long idRata, bool mayDeleteMovements) {
    db::Connection& c = context.connection;
    if (idRata <= 0) return false;
    if (!AskYesNo(QStringLiteral("Eliminare l'incasso corrente?"), kDeleteTitle)) return false;
    const std::vector<Payment> selected = payments(c, QStringLiteral("r.IDRec = ?"), {Value(idRata)});
    if (selected.empty()) return false;
    // Lng1 holds the ID of the linked invoice; null or 0 means there is none, and then both the
    // warning and the search by invoice are skipped.
    db::Recordset row = c.query(QStringLiteral("SELECT Lng1 FROM ScadRighe WHERE IDRec = ?"), {Value(idRata)});
    const long long idFattura = row.value(0).isNull() ? 0 : row.value(0).toInt();
    if (idFattura > 0) {
        db::Recordset inv = c.query(QStringLiteral("SELECT TipoDoc, SerieDoc, NumDoc FROM MovMagTestata WHERE ID = ?"),
                                    {Value(idFattura)});
        if (!inv.isEmpty() &&
            !AskYesNo(QStringLiteral("Attenzione: l'incasso corrente è correlato al documento ") +
                          inv.text(QStringLiteral("TipoDoc")) + QStringLiteral(" n. ") +
                          inv.text(QStringLiteral("SerieDoc")) + QString::number(inv.integer(QStringLiteral("NumDoc"))) +
                          QStringLiteral(". L'eliminazione dell'incasso non eliminarà il documento collegato. "
                                         "Proseguire comunque?"),
                      kDeleteTitle, PromptIcon::Warning))
            return false;
    }
    // Every payment the same invoice or the same movement recorded.
    std::vector<Payment> list = selected;
    // Ids already in the list, starting with the selected row, so that a payment found through
    // both the invoice and a movement is added, summed and reset once.
    std::set<long long> listed{idRata};
    const auto join = [&](const std::vector<Payment>& more) {
        for (const Payment& p : more)
            if (listed.insert(p.id).second) list.push_back(p);
    };
    // The reset below leaves Lng1 as it is, so rows reset earlier may still name this invoice; the
    // c_Pagato condition keeps them out.
    if (idFattura > 0)
        join(payments(c, QStringLiteral("r.Lng1 = ? AND r.c_Pagato <> 0"), {Value(idFattura)}));
    // The list grows while it is walked, so the loop goes by index and reads the size again at
    // each turn; push_back could invalidate iterators. Rows added here are examined in turn: if
    // payment 5 brings in 6 through the invoice, and 6 has a movement that also recorded 7, then 7
    // is added too.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].movNumero > 0)
            join(payments(c, QStringLiteral("r.MovCoEsercizio = ? AND r.MovCoNumero = ? AND r.c_Pagato <> 0"),
                          {Value(list[i].movEsercizio), Value(list[i].movNumero)}));
    // The sum covers the whole group: payments of 100 and 50 are announced as a multiple
    // collection of 150.
    Money total;
    for (const Payment& p : list) total += p.paid;
    if (list.size() > 1 &&
        !AskYesNo(QStringLiteral("Attenzione: l'incasso selezionato è un incasso multiplo (totale %1) quindi verrà "
                                 "eliminato anche per tutti gli altri documenti incassati. Proseguire?")
                      .arg(total.toItalian(2)),
                  kDeleteTitle, PromptIcon::Warning))
        return false;
    std::set<std::pair<int, long long>> movements;
    for (const Payment& p : list)
        if (p.movNumero > 0) movements.insert({p.movEsercizio, p.movNumero});
    // Fallback used when no payment in the group carries a link; it searches by the selected row
    // alone.
    if (movements.empty())
        if (const auto found = searchedMovement(c, idRata)) movements.insert(*found);
    // Checked once the group is complete, since a movement may come from a payment other than the
    // selected one, and before the operation starts, so a refusal changes nothing.
    if (!movements.empty() && !mayDeleteMovements) {
        ShowMessage(QStringLiteral("L'incasso è registrato in un movimento contabile: il profilo dell'utente non è "
                                   "abilitato a eliminarlo."),
                    kDeleteTitle, PromptIcon::Warning);
        return false;
    }
    return db::RunOperation(c, kDeleteTitle, [&] {
        for (const auto& [esercizio, numero] : movements) deleteMovement(c, esercizio, numero);
        // A set, because several instalments may belong to one document, whose state then needs
        // working out once.
        std::set<std::pair<int, long long>> documents;
        for (const Payment& p : list) {
            c.execute(QStringLiteral("UPDATE ScadRighe SET Pagato = 0, c_Pagato = 0, DataPag = NULL, flg1 = ?, "
                                     "Tipo = CASE WHEN Tipo = 'AB' THEN 'RD' ELSE Tipo END, MovCoEsercizio = 0, "
                                     "MovCoNumero = 0 WHERE IDRec = ?"),
                      {Value(false), Value(p.id)});
            if (p.numRegMag > 0) documents.insert({p.esercizio, p.numRegMag});
        }
        // Runs after the loop above has reset all the rows, so that a document with two
        // instalments in the group is not judged while one still counts as paid.
        for (const auto& [esercizio, numero] : documents)
            documents::RipristinaStatoDocDaIncassi(context, esercizio, numero);
    });
}

// The residuo passed in appears in the question and nowhere else; the amount settled is read
// again. If 12,50 was shown but nothing is open any more, no write-off is made and just the state
// is written.
bool MarkDocumentCollected(const documents::DocumentContext& context, int esercizio, long long numero, Money residuo) {
    if (!AskYesNo(QStringLiteral("Attenzione: considerare il documento corrente completamente incassato?  "
                                 "(Residuo risultante: %1)\n(Nota: per l'eventuale residuo verrà generato un abbuono "
                                 "passivo).")
                      .arg(residuo.toItalian(2)),
                  kCollectedTitle))
        return false;
    db::Connection& c = context.connection;
    return db::RunOperation(c, kCollectedTitle, [&] {
        // What is open now, read again inside the operation.
        const Money open = DocumentResidual(c, esercizio, numero);
        // A non-zero result is turned into an exception, so the operation fails and the state
        // below is not written over a settlement that did not succeed.
        if (open > Money() &&
            RipartisciPagamento(context, esercizio, numero, open, Today(), PaymentFlagWriteOff, 0, QString()) != 0)
            throw AppError(-1, QStringLiteral("Errore durante la registrazione del saldo delle scadenze!"));
        // Written after the settlement, so 10 stands whatever state the settlement may have left.
        c.execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 10 WHERE Esercizio = ? AND Numero = ?"),
                  {Value(esercizio), Value(numero)});
    });
}

// A state not listed gives an empty name, and the message after a restore then shows the bare
// number.
QString CollectionStateName(int state) {
    switch (state) {
    case 0: return QStringLiteral("Nuovo");
    case 7: return QStringLiteral("Parzialmente incassato");
    case 10: return QStringLiteral("Totalmente incassato");
    default: return QString();
    }
}

bool RestoreDocumentState(const documents::DocumentContext& context, int esercizio, long long numero) {
    if (!AskYesNo(QStringLiteral("Ripristinare lo stato del documento selezionato in base all'attuale situazione dei "
                                 "relativi incassi?")))
        return false;
    // A negative result means no state was reached: the caller gets false, as when the user
    // answers No, and no message is shown here.
    const int state = documents::RipristinaStatoDocDaIncassi(context, esercizio, numero);
    if (state < 0) return false;
    ShowMessage(QStringLiteral("Il documento è stato modificato in stato '%1: %2'.").arg(state).arg(CollectionStateName(state)),
                QString(), PromptIcon::Information);
    return true;
}

// The dialect's year expression fills %1, while the question mark stays for the caller to bind the
// client code. The left join keeps invoices whose client has no TbClient row. IDFattura is the
// value LinkInvoiceToCollection expects.
QString ClientInvoicesQuery(db::Connection& connection) {
    const db::Dialect& d = connection.dialect();
    return QStringLiteral("SELECT h.TipoDoc, %1 AS Anno, h.SerieDoc AS Serie, h.NumDoc AS Numero, h.DataDoc, "
                          "k.cmclragsoc AS Denominazione, h.c_Totale - h.c_TotRit AS Netto, h.ID AS IDFattura "
                          "FROM MovMagTestata h JOIN TipiDoc t ON t.Codice = h.TipoDoc "
                          "LEFT JOIN TbClient k ON k.cmclcodcli = h.Contropartita "
                          "WHERE t.Categoria = 'FA' AND h.TipoControparte = 'C' AND h.Contropartita = ? "
                          "ORDER BY h.DataDoc DESC, h.NumDoc DESC, h.ID DESC")
        .arg(d.datePart(db::DatePart::Year, QStringLiteral("h.DataDoc")));
}

// Overwrites any earlier link. Payments sharing the same invoice are afterwards treated by
// DeleteCollection as one multiple collection, while an idFattura of 0 reads there as no invoice.
bool LinkInvoiceToCollection(const documents::DocumentContext& context, long long idRata, long long idFattura) {
    db::Connection& c = context.connection;
    return db::RunOperation(c, kDeleteTitle, [&] {
        c.execute(QStringLiteral("UPDATE ScadRighe SET Lng1 = ? WHERE IDRec = ?"), {Value(idFattura), Value(idRata)});
    });
}

}  // namespace velmarp::collections
