/*
 * Saves and deletes parties kept in Anagrafiche, together with their bank accounts. Contacts (type
 * X) may share a code and are found by IDRec, while other types are found by code, and that
 * difference shapes both SaveParty and DeleteParty. DeleteParty does not look for references
 * itself; PartyDeleteRefusal gives the reason against a deletion and has to be asked beforehand.
 */
#include "parties/PartyStore.h"

#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/RecordPrimitives.h"
#include "db/Recordset.h"

namespace velmarp::registries {

namespace {

// Leaves the save transaction, rolled back, without an error box.
struct SaveStopped {};

// Limited to one row, since only the presence of a match matters.
bool exists(db::Connection& c, const QString& sql, const std::vector<Value>& params) {
    return !c.query(c.dialect().limit(sql, 1), params).isEmpty();
}

}  // namespace

// Any other type gives an empty name, C and F included.
QString PartyTypeName(const QString& type) {
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("A")) return QStringLiteral("Amministratori");
    if (t == QLatin1String("X")) return QStringLiteral("Contatti");
    if (t == QLatin1String("O")) return QStringLiteral("Operatori");
    return QString();
}

// An idRec in the request means an existing row is being saved, none means a new one. For types
// other than X its value is not compared; it only tells which of the two cases applies.
PartySaveResult SaveParty(db::Connection& company, const PartySave& save, const QString& userName, long long* idRec) {
    const QString type = save.type.trimmed().toUpper();
    const QString code = save.code.trimmed();
    PartySaveResult result = PartySaveResult::Saved;
    long long written = 0;
    try {
        const bool done = db::RunOperation(company, QStringLiteral("Salvataggio anagrafica"), [&] {
            result = PartySaveResult::Saved;
            const bool contact = type == QLatin1String("X");
            // Contacts may share a code: a new one is never looked up, a stored one by its key.
            db::Recordset row =
                contact ? company.openForEdit(QStringLiteral("Anagrafiche"),
                                              save.idRec ? QStringLiteral("TipoAnag = ? AND IDRec = ?") : QStringLiteral("1 = 0"),
                                              save.idRec ? std::vector<Value>{Value(type), Value(*save.idRec)}
                                                         : std::vector<Value>{})
                        : company.openForEdit(QStringLiteral("Anagrafiche"),
                                              QStringLiteral("TipoAnag = ? AND CodAnag = ? AND Nr = 0"),
                                              {Value(type), Value(code)}, QStringLiteral("IDRec"));
            // An empty set is right for a new party. With an idRec it means the row was deleted
            // since it was loaded, and the save stops rather than create it again.
            if (row.isEmpty()) {
                if (save.idRec) {
                    result = PartySaveResult::GoneMeanwhile;
                    throw SaveStopped{};
                }
                row.addNew();
                row.setValue(QStringLiteral("Nr"), Value(0));
            } else {
                row.moveFirst();
                // A row was found though a new one was asked for, so the code is already in use.
                // New contacts never get here, as their condition 1 = 0 finds nothing.
                if (!save.idRec) {
                    result = PartySaveResult::TakenMeanwhile;
                    throw SaveStopped{};
                }
                row.edit();
            }
            row.setValue(QStringLiteral("TipoAnag"), Value(type));
            // Runs before the assignments below, so the code, state, visit day and first bank
            // given in the request win over whatever fill wrote to those columns.
            if (save.fill) save.fill(row);
            row.setValue(QStringLiteral("CodAnag"), Value(code));
            row.setValue(QStringLiteral("Stato"), save.state.isBlank() ? Value(0) : save.state);
            row.setValue(QStringLiteral("GGVisita"), Value(save.visitDay));
            // CodBanca repeats the first account's bank; with no accounts, or a blank first one,
            // it is cleared to null.
            const QString firstBank = save.banks.empty() ? QString() : save.banks.front().bank.trimmed();
            row.setValue(QStringLiteral("CodBanca"), firstBank.isEmpty() ? Value::null() : Value(firstBank));
            db::StampRecord(row, userName);
            row.update();
            // The row written is read back: a new one's key comes from the database.
            written = row.value(QStringLiteral("IDRec")).tryInt().value_or(0);
            // Inside the same operation, so a failure here also undoes the party row.
            WritePartyBanks(company, type, code, save.banks, userName);
        });
        // Failed stands for a database error only. A deliberate stop arrives through SaveStopped
        // with result already set to its reason.
        if (!done) return PartySaveResult::Failed;
    } catch (const SaveStopped&) {
    }
    // The caller's idRec is left untouched unless the save went through.
    if (result == PartySaveResult::Saved && idRec) *idRec = written;
    return result;
}

// The first reason found is returned, empty text when there is none. The key binds code before
// type, the reverse of the order in DeleteParty.
QString PartyDeleteRefusal(db::Connection& company, const QString& type, const QString& code) {
    const QString head = QStringLiteral("Impossibile eliminare il codice anagrafico ") + code;
    const std::vector<Value> key{Value(code), Value(type.trimmed().toUpper())};
    if (exists(company, QStringLiteral("SELECT Contropartita FROM MovMagTestata WHERE Contropartita = ? AND "
                                       "TipoControparte = ?"),
               key))
        return head + QStringLiteral(" in quanto risulta referenziato nei documenti.");
    if (exists(company, QStringLiteral("SELECT Codice FROM Servizi WHERE Codice = ? AND Tipo = ?"), key))
        return head + QStringLiteral(" in quanto risultano associati dei servizi.");
    // Only administrators are named by clients through CodAdmin, so other types skip this query.
    if (type.trimmed().toUpper() == QLatin1String("A") &&
        exists(company, QStringLiteral("SELECT CodAdmin FROM TbClient WHERE CodAdmin = ?"), {Value(code)}))
        return head + QStringLiteral(" in quanto risulta associato a dei clienti.");
    return QString();
}

bool DeleteParty(db::Connection& company, const QString& type, const QString& code, long long idRec) {
    const QString t = type.trimmed().toUpper();
    return db::RunOperation(company, QStringLiteral("Eliminazione codice anagrafico"), [&] {
        const std::vector<Value> key{Value(t), Value(code)};
        if (t == QLatin1String("X")) {
            company.execute(QStringLiteral("DELETE FROM Anagrafiche WHERE TipoAnag = 'X' AND IDRec = ?"), {Value(idRec)});
            // Accounts and extension rows are keyed by type and code, not by IDRec. If two
            // contacts share a code and one is deleted, these rows must stay for the other; they
            // go with the last.
            if (exists(company, QStringLiteral("SELECT IDRec FROM Anagrafiche WHERE TipoAnag = ? AND CodAnag = ?"), key))
                return;
        } else {
            // No condition on Nr: the main row and any further rows under the code are deleted
            // together.
            company.execute(QStringLiteral("DELETE FROM Anagrafiche WHERE TipoAnag = ? AND CodAnag = ?"), key);
        }
        company.execute(QStringLiteral("DELETE FROM BancheCliFor WHERE Tipo = ? AND CodAnag = ?"), key);
        company.execute(QStringLiteral("DELETE FROM AnagraficheExt WHERE TipoAnag = ? AND CodAnag = ?"), key);
    });
}

}  // namespace velmarp::registries
