/*
 * Loads one instalment into an InstalmentEdit and stores an edited copy of it. The copy returned
 * by LoadInstalmentEdit has to be kept untouched and handed to SaveInstalmentEdit as `loaded`,
 * since the save compares it with the row it re-reads under lock. Only when they agree does it
 * write the fields, add a reminder if asked and restore the document's state, all in one
 * operation. The user is told of a conflict after that operation has ended.
 */
#include "schedule/InstalmentEditing.h"

#include <optional>
#include <utility>

#include "KeyRights.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "duedates/DueDateRecords.h"
#include "duedates/InstalmentStates.h"
#include "records/OperationResult.h"
#include "records/ProformaCollections.h"
#include "schedule/CollectedDocument.h"
#include "schedule/DueDateActions.h"

namespace velmarp::collections {

namespace {

const QString kSaveTitle = QStringLiteral("Salvataggio dettaglio rata");

QDate dateOf(const db::Recordset& rs, const char* name) { return rs.dateTime(QLatin1String(name)).date(); }

// The columns whose change by another workstation makes a save unsafe.
bool sameAsLoaded(const db::Recordset& rs, const InstalmentEdit& loaded) {
    // A change to another column, such as Note, shows up only through Time, so code that writes
    // ScadRighe has to stamp it for this check to notice.
    return rs.money("Pagato") == loaded.Pagato && rs.boolean("flg1") == loaded.flg1 &&
           dateOf(rs, "DataPag") == loaded.DataPag && rs.dateTime("Time") == loaded.Time;
}

// What an instalment counts as collected for its document, in the company's
// currency: the whole amount once settled, else what was paid.
Money countedCollected(bool settled, Money amount, Money paid) { return settled ? amount : paid; }

}  // namespace

// The state is compared as text, which follows the order of the numbers only for two-digit codes:
// "09;" is open and "10;" closed, but a one-digit "2;x" would also sort after "10;". An empty
// state is open.
bool InstalmentEdit::closed() const { return flg3 || Stato.left(3) >= QLatin1String("10;"); }

bool LoadInstalmentEdit(const documents::DocumentContext& context, long long idRec, InstalmentEdit& edit) {
    db::Connection& c = context.connection;
    // The joins test s.Tipo so that a code existing among both clients and suppliers yields the
    // name of the right party. A party not found still lets the instalment load, without a name.
    // The Tipo read below is the instalment's payment type, not the header's 'C' or 'F'.
    db::Recordset rs = c.query(
        QStringLiteral("SELECT r.*, COALESCE(cl.cmclragsoc, fo.cmforagsoc) AS RagSoc FROM ScadRighe r "
                       "INNER JOIN Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
                       "LEFT JOIN TbClient cl ON s.Tipo = 'C' AND cl.cmclcodcli = s.CodAnag "
                       "LEFT JOIN TbFornitori fo ON s.Tipo = 'F' AND fo.cmfocodfor = s.CodAnag WHERE r.IDRec = ?"),
        {Value(idRec)});
    if (rs.isEmpty()) return false;
    // Clears whatever the caller's object held before. When no row is found, the object is left as
    // it was.
    edit = InstalmentEdit();
    edit.IDRec = idRec;
    edit.Esercizio = int(rs.integer("Esercizio"));
    edit.Numero = rs.integer("Numero");
    edit.NRata = int(rs.integer("NRata"));
    edit.Stato = GetStatoRata(context, idRec);
    edit.RagSoc = rs.text("RagSoc");
    edit.Tipo = rs.text("Tipo");
    edit.CodVal = rs.text("CodVal");
    edit.Cambio = rs.value("Cambio").toDecimal();
    edit.DataScad = dateOf(rs, "DataScad");
    edit.Importo = rs.money("Importo");
    edit.DataPag = dateOf(rs, "DataPag");
    edit.Pagato = rs.money("Pagato");
    edit.flg1 = rs.boolean("flg1");
    edit.flg3 = rs.boolean("flg3");
    edit.Sollecito = int(rs.integer("Sollecito"));
    edit.DtSollecito = rs.dateTime("DtSollecito");
    edit.Note = rs.text("Note");
    edit.BancaAppoggio = rs.text("BancaAppoggio");
    edit.DistEsercizio = int(rs.integer("DistEsercizio"));
    edit.DistNumero = rs.integer("DistNumero");
    edit.DataEmissione = rs.dateTime("DataEmissione");
    edit.RifNumReg = rs.integer("RifNumReg");
    edit.Time = rs.dateTime("Time");
    return true;
}

int SaveInstalmentEdit(const documents::DocumentContext& context, const InstalmentEdit& loaded,
                       const InstalmentEdit& edited, bool changed, bool remind) {
    if (!host::CheckMayWrite(host::kDueDatesRightsKey, kSaveTitle)) return InstalmentRefused;
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    // Set inside the operation to tell apart endings that are not database errors; an early return
    // there leaves the row unwritten.
    int outcome = InstalmentSaved;
    const int failure = documents::RunOperationForResult(c, kSaveTitle, [&] {
        // The document is locked before the instalment, the same order "-SALDO" uses. With the
        // opposite order, two workstations could each hold the lock the other waits for.
        const auto document = LockCollectedDocument(c, loaded.Esercizio, loaded.Numero);
        db::Recordset stored = c.query(
            QStringLiteral("SELECT Pagato, flg1, DataPag, c_Importo, c_Pagato, %1 FROM ScadRighe WHERE IDRec = ?%2")
                .arg(d.identifier(QStringLiteral("Time")), d.forUpdate()),
            {Value(loaded.IDRec)});
        if (stored.isEmpty()) {
            outcome = InstalmentGone;
            return;
        }
        if (!sameAsLoaded(stored, loaded)) {
            outcome = InstalmentChangedElsewhere;
            return;
        }
        // With no rate, an Importo of 100.00 is stored with Cambio 1 and c_Importo 100.00.
        const Decimal8 cambio = edited.Cambio.isZero() ? Decimal8::fromInt(1) : edited.Cambio;
        // The values follow the marks one for one. The reminder fields, RifNumReg, CodVal and
        // DataEmissione are not written, so changes made to them in `edited` are not stored.
        c.execute(QStringLiteral("UPDATE ScadRighe SET Tipo = ?, DataScad = ?, Importo = ?, Cambio = ?, c_Importo = ?, "
                                 "DataPag = ?, Pagato = ?, c_Pagato = ?, flg1 = ?, flg3 = ?, Note = ?, "
                                 "BancaAppoggio = ?, DistEsercizio = ?, DistNumero = ?, Flg2 = ?, %1 = ?, %2 = ? "
                                 "WHERE IDRec = ?")
                      .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time"))),
                  {Value(edited.Tipo), Value(edited.DataScad), Value(edited.Importo), Value(cambio),
                   Value(InCompanyCurrency(edited.Importo, cambio)), Value(edited.DataPag), Value(edited.Pagato),
                   Value(InCompanyCurrency(edited.Pagato, cambio)), Value(edited.flg1), Value(edited.flg3),
                   Value(edited.Note), Value(edited.BancaAppoggio), Value(edited.DistEsercizio),
                   Value(edited.DistNumero), Value(changed), Value(context.userName.left(20)), Value(Now()),
                   Value(loaded.IDRec)});
        // The counter grows from the stored value, not from edited.Sollecito, and no question is
        // asked.
        if (remind) ApplicaAzioneRate(context, {loaded.IDRec}, QStringLiteral("SOLLECITA"));
        // A payment recorded or settled by hand moves the document's state as its collections say.
        const Money before = countedCollected(stored.boolean("flg1"), stored.money("c_Importo"), stored.money("c_Pagato"));
        const Money after = countedCollected(edited.flg1, InCompanyCurrency(edited.Importo, cambio),
                                             InCompanyCurrency(edited.Pagato, cambio));
        // `stored` was read before the UPDATE, so it still holds the old figures. An open
        // instalment of 100.00 with 40.00 paid counts 40.00; settling it counts 100.00 and
        // restores the state. If 100.00 was already paid, settling it changes nothing here and the
        // document is left alone.
        if (document && before != after)
            documents::RipristinaStatoDocDaIncassi(context, document->first, document->second);
    });
    // Tested first, because after an error `outcome` may still say InstalmentSaved.
    if (failure != 0) return failure;
    if (outcome == InstalmentChangedElsewhere)
        ShowMessage(QStringLiteral("La rata è stata modificata da un'altra postazione dopo l'apertura del dettaglio: "
                                   "le modifiche non sono state salvate. Chiudere e riaprire la rata."),
                    kSaveTitle, PromptIcon::Warning);
    else if (outcome == InstalmentGone)
        ShowMessage(QStringLiteral("La rata non esiste più: le modifiche non sono state salvate."), kSaveTitle,
                    PromptIcon::Warning);
    return outcome;
}

}  // namespace velmarp::collections
