/*
 * Reads, saves and deletes a client together with its bank rows and its own price list, which live
 * in separate tables tied by the client code. ReadClient takes a snapshot that the caller hands
 * back as the loaded state when saving; without one SaveClient treats the client as new. Inside
 * one transaction SaveClient compares the snapshot with what is stored now, writes the client row,
 * then replaces the banks and the list in full. A conflict or a veto leaves the transaction
 * through SaveStopped, with the reason already in the result. ClientDeleteRefusal is a separate
 * question that DeleteClient does not ask itself.
 */
#include "clients/ClientStore.h"

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/RecordPrimitives.h"
#include "db/Recordset.h"
#include "db/TableInserter.h"

namespace velmarp::registries {

namespace {

// Leaves the save transaction, rolled back, without an error box.
struct SaveStopped {};

// The price-list key of a client: code 00012 has its rows under "C.00012". Reading, saving and
// deleting all go through this function, so they agree on the key.
QString ownList(const QString& code) { return QStringLiteral("C.") + code; }

// Takes every column of the current row, so a change to any of them, even one the card does not
// show, makes the comparison in SaveClient fail.
ItemValues rowValues(const db::Recordset& rs) {
    ItemValues values;
    for (int i = 0; i < rs.fieldCount(); ++i) values.insert(rs.field(i).name, rs.value(i));
    return values;
}

// The fixed order by ID matters beyond display: SaveClient compares this list with the loaded one,
// and the same rows in another order could look like a change.
std::vector<ClientBankRow> readBanks(db::Connection& c, const QString& code) {
    std::vector<ClientBankRow> banks;
    c.forEachRow(QStringLiteral("SELECT CodBanca, IBAN, Cin, CC, SWIFTCODE FROM BancheCliFor "
                                "WHERE Tipo = 'C' AND CodAnag = ? ORDER BY ID"),
                 {Value(code)}, [&](const db::RowView& r) {
                     // The values fill the fields of ClientBankRow by position, so the column
                     // order in the SELECT and the field order must be changed together.
                     banks.push_back({r.value(0).toText(), r.value(1).toText(), r.value(2).toText(),
                                      r.value(3).toText(), r.value(4).toText()});
                     return true;
                 });
    return banks;
}

// Reads six neighbouring columns starting at `first`: with 0 the service is column 0, the price 1
// and the end date 5. A recurrence that is null or unreadable becomes 0, which means not
// recurring.
ClientPriceRow priceRow(const db::RowView& r, int first) {
    ClientPriceRow p;
    p.service = r.value(first).toText();
    p.price = r.value(first + 1);
    p.quantity = r.value(first + 2);
    p.recurrence = int(r.value(first + 3).tryInt().value_or(0));
    p.start = r.value(first + 4);
    p.end = r.value(first + 5);
    return p;
}

// Reads Listini alone, so it also returns rows whose service is no longer in the catalogue.
// OpenShownPriceList joins the catalogue and leaves those out.
std::vector<ClientPriceRow> readOwnList(db::Connection& c, const QString& code) {
    std::vector<ClientPriceRow> rows;
    c.forEachRow(QStringLiteral("SELECT CodArt, Prezzo, Qta, Ricorrenza, dt1, dt2 FROM Listini WHERE CodLis = ? "
                                "ORDER BY IDRec"),
                 {Value(ownList(code))}, [&](const db::RowView& r) {
                     rows.push_back(priceRow(r, 0));
                     return true;
                 });
    return rows;
}

// Blank text is stored as NULL and the rest trimmed: "  " becomes NULL and " X " becomes "X".
Value textOrNull(const QString& text) { return text.trimmed().isEmpty() ? Value::null() : Value(text.trimmed()); }

// Each value goes in through its column's type: a price typed "12,50" is stored
// 12,5; a text that is no number stops the save (DbError) with nothing written.
void writeOwnList(db::Connection& c, const QString& code, const std::vector<ClientPriceRow>& list,
                  const QString& userName) {
    // The old list goes first and the new one is inserted whole, so this must run inside the
    // caller's transaction; otherwise a failing insert would leave the client without its list.
    c.execute(QStringLiteral("DELETE FROM Listini WHERE CodLis = ?"), {Value(ownList(code))});
    db::TableInserter rows(c, QStringLiteral("Listini"),
                           {QStringLiteral("CodLis"), QStringLiteral("CodArt"), QStringLiteral("Prezzo"),
                            QStringLiteral("Qta"), QStringLiteral("Ricorrenza"), QStringLiteral("dt1"),
                            QStringLiteral("dt2"), QStringLiteral("User"), QStringLiteral("Time")});
    for (const ClientPriceRow& p : list) {
        // Rows without a service are dropped silently, so an empty list or one of blank rows
        // simply clears what was stored.
        if (p.service.trimmed().isEmpty()) continue;
        // The values follow the column order given to the inserter above. The user name is cut to
        // 20 characters.
        rows.insert({Value(ownList(code)), Value(p.service.trimmed()), p.price, p.quantity, Value(p.recurrence),
                     p.start, p.end, Value(userName.left(20)), Value(Now())});
    }
}

bool exists(db::Connection& c, const QString& sql, const std::vector<Value>& params) {
    // One row is enough for the answer, so the query is limited to it.
    return !c.query(c.dialect().limit(sql, 1), params).isEmpty();
}

}  // namespace

std::optional<StoredClient> ReadClient(db::Connection& company, const QString& code) {
    const db::Recordset rs = company.query(QStringLiteral("SELECT * FROM TbClient WHERE cmclcodcli = ?"), {Value(code)});
    if (rs.isEmpty()) return std::nullopt;
    StoredClient client;
    // SaveClient builds its own snapshot from these same three helpers. A part added here has to
    // be added there as well, or untouched clients would be reported as changed.
    client.row = rowValues(rs);
    client.banks = readBanks(company, code);
    client.ownList = readOwnList(company, code);
    return client;
}

// A recurrence of 0 comes out as NULL, so that a grid shows an empty cell for a service that does
// not recur.
db::Recordset OpenShownPriceList(db::Connection& company, const QString& code) {
    return company.query(QStringLiteral("SELECT l.CodArt AS codart, a.Descrizione AS descrizione, CASE WHEN "
                                        "l.Ricorrenza = 0 THEN NULL ELSE l.Ricorrenza END AS ricorrenza, l.Prezzo AS "
                                        "prezzo, l.Qta AS qta, l.dt1 AS dt1, l.dt2 AS dt2 FROM Listini l INNER JOIN "
                                        "Articoli a ON a.CodArt = l.CodArt WHERE l.CodLis = ? ORDER BY l.IDRec"),
                         {Value(ownList(code))});
}

std::vector<ShownPriceRow> ReadShownPriceList(db::Connection& company, const QString& code) {
    std::vector<ShownPriceRow> rows;
    db::Recordset rs = OpenShownPriceList(company, code);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ClientPriceRow p;
        p.service = rs.text(QStringLiteral("codart"));
        p.price = rs.value(QStringLiteral("prezzo"));
        p.quantity = rs.value(QStringLiteral("qta"));
        // Turns the NULL that the query gives for no recurrence back into 0, so the row carries
        // the same value as one read by readOwnList.
        p.recurrence = int(rs.value(QStringLiteral("ricorrenza")).tryInt().value_or(0));
        p.start = rs.value(QStringLiteral("dt1"));
        p.end = rs.value(QStringLiteral("dt2"));
        rows.push_back({p, rs.text(QStringLiteral("descrizione"))});
    }
    return rows;
}

void WritePartyBanks(db::Connection& c, const QString& partyType, const QString& code,
                     const std::vector<ClientBankRow>& banks, const QString& userName) {
    // Replaces all banks of the party, so it needs a transaction around it, as in SaveClient. The
    // type is part of the key: another kind of party with the same code keeps its banks.
    c.execute(QStringLiteral("DELETE FROM BancheCliFor WHERE Tipo = ? AND CodAnag = ?"), {Value(partyType), Value(code)});
    // The condition matches no row, which opens the table only for adding.
    db::Recordset rows = c.openForEdit(QStringLiteral("BancheCliFor"), QStringLiteral("1 = 0"));
    for (size_t i = 0; i < banks.size(); ++i) {
        const ClientBankRow& b = banks[i];
        if (b.bank.trimmed().isEmpty()) continue;
        rows.addNew();
        rows.setValue(QStringLiteral("Tipo"), Value(partyType));
        rows.setValue(QStringLiteral("CodAnag"), Value(code));
        rows.setValue(QStringLiteral("CodBanca"), Value(b.bank.trimmed()));
        rows.setValue(QStringLiteral("IBAN"), textOrNull(b.iban));
        rows.setValue(QStringLiteral("Cin"), textOrNull(b.cin));
        rows.setValue(QStringLiteral("CC"), textOrNull(b.account));
        rows.setValue(QStringLiteral("SWIFTCODE"), textOrNull(b.swift));
        // The default bank is the one at position 0 of the list passed in, counted before blank
        // rows are skipped. SaveClient takes the client's main bank from that same position, so
        // the two agree.
        rows.setValue(QStringLiteral("Predefinita"), Value(i == 0));
        db::StampRecord(rows, userName);
        rows.update();
    }
}

std::vector<ShownBankRow> ReadShownBanks(db::Connection& company, const QString& code, const QString& partyType) {
    std::vector<ShownBankRow> rows;
    // The left join keeps a bank row whose code is missing from the bank table; its description,
    // ABI and CAB are then empty.
    company.forEachRow(
        QStringLiteral("SELECT b.CodBanca, b.IBAN, b.Cin, b.CC, b.SWIFTCODE, t.Descrizione_Banca, t.Agenzia, "
                       "t.Codice_ABI, t.Codice_CAB FROM BancheCliFor b LEFT JOIN TabBanch t ON t.Codice_Banca = "
                       "b.CodBanca WHERE b.Tipo = ? AND b.CodAnag = ? ORDER BY b.ID"),
        {Value(partyType), Value(code)}, [&](const db::RowView& r) {
            ShownBankRow row;
            row.row = {r.value(0).toText(), r.value(1).toText(), r.value(2).toText(), r.value(3).toText(),
                       r.value(4).toText()};
            row.description = r.value(5).toText();
            // Joined in the same form as in BankForCode, so a stored row and a freshly typed code
            // read alike.
            if (!r.value(6).toText().isEmpty()) row.description += QStringLiteral(" - ") + r.value(6).toText();
            row.abi = r.value(7).toText();
            row.cab = r.value(8).toText();
            rows.push_back(row);
            return true;
        });
    return rows;
}

ClientSaveResult SaveClient(db::Connection& company, const ClientSave& save, const QString& userName,
                            const InsideSave& inside) {
    // Trimmed once here, so the client row, the banks and the price list are all written under the
    // same key.
    const QString code = save.code.trimmed();
    ClientSaveResult result = ClientSaveResult::Saved;
    try {
        const bool written = db::RunOperation(company, QStringLiteral("Salvataggio anagrafica"), [&] {
            // SaveStopped carries no data, so each refusal below sets the result before it throws.
            // Starting from Saved inside the body makes that the answer when none of them is met.
            result = ClientSaveResult::Saved;
            db::Recordset row = company.openForEdit(QStringLiteral("TbClient"), QStringLiteral("cmclcodcli = ?"),
                                                    {Value(code)});
            if (row.isEmpty()) {
                // The loaded state tells an edit from a new client. No row with a loaded state
                // means the client was deleted meanwhile; no row without one is a genuine insert.
                if (save.loaded) {
                    result = ClientSaveResult::GoneMeanwhile;
                    throw SaveStopped{};
                }
                row.addNew();
                row.setValue(QStringLiteral("cmclcodcli"), Value(code));
            } else {
                row.moveFirst();
                // A row found for a client entered as new means that someone else has used the
                // code, and going on would overwrite that client.
                if (!save.loaded) {
                    result = ClientSaveResult::TakenMeanwhile;
                    throw SaveStopped{};
                }
                // Read inside the transaction and compared as a whole. If another user has only
                // added a bank row, the client row is still equal but the save stops with
                // ChangedMeanwhile.
                const StoredClient now{rowValues(row), readBanks(company, code), readOwnList(company, code)};
                if (!(now == *save.loaded)) {
                    result = ClientSaveResult::ChangedMeanwhile;
                    throw SaveStopped{};
                }
                row.edit();
            }
            // Runs before the card's values are set, so where both give the same column the card's
            // value stands.
            if (save.fill) save.fill(row);
            for (auto it = save.values.columns().cbegin(); it != save.values.columns().cend(); ++it) {
                // The key was set above from the trimmed code and is not taken from the values,
                // whatever case the column name is written in.
                if (it.key().compare(QLatin1String("cmclcodcli"), Qt::CaseInsensitive) == 0) continue;
                row.setValue(it.key(), it.value());
            }
            // Set after the loop, so the state and the visit day override columns of the same name
            // among the values. A blank state is stored as 0.
            row.setValue(QStringLiteral("Stato"), save.state.isBlank() ? Value(0) : save.state);
            row.setValue(QStringLiteral("cmclgiornovisita"), Value(save.visitDay));
            // The list is tested for emptiness first, because front() on an empty vector is
            // undefined. No bank, or a blank first one, stores NULL.
            const QString firstBank = save.banks.empty() ? QString() : save.banks.front().bank.trimmed();
            row.setValue(QStringLiteral("cmclcobanc"), textOrNull(firstBank));
            db::StampRecord(row, userName);
            row.update();
            WritePartyBanks(company, QStringLiteral("C"), code, save.banks, userName);
            writeOwnList(company, code, save.ownList, userName);
            // Called last, when the client, banks and list are already written in the transaction,
            // so the callback can read them. A false undoes everything, including what it wrote on
            // this connection.
            if (inside && !inside(code)) {
                result = ClientSaveResult::Vetoed;
                throw SaveStopped{};
            }
        });
        // RunOperation reports an ordinary error by returning false, for example a price that is
        // no number. SaveStopped passes through it and is caught below.
        if (!written) return ClientSaveResult::Failed;
    } catch (const SaveStopped&) {
    }
    // Reached after a commit with Saved, or after a stop with the reason set before the throw.
    return result;
}

// Asks in a fixed order, accounting, then documents, then services, and reports the first use
// found. An empty text means no use was found. It changes nothing, so the caller has to ask it
// before calling DeleteClient.
QString ClientDeleteRefusal(db::Connection& company, const QString& code) {
    const QString head = QStringLiteral("Impossibile eliminare il codice anagrafico ") + code;
    if (exists(company, QStringLiteral("SELECT MOVCodiceConto FROM MovimentiContabili WHERE MOVTipoConto = 'C' AND "
                                       "MOVCodiceConto = ?"),
               {Value(code)}) ||
        exists(company, QStringLiteral("SELECT MCCodCliFor FROM MovCoTestata WHERE MCTipCliFor = 'C' AND "
                                       "MCCodCliFor = ?"),
               {Value(code)}))
        return head + QStringLiteral(" in quanto risulta movimentato in contabilità.");
    // The client may appear as the counterparty or as the destination of a document, so its code
    // is bound twice.
    if (exists(company, QStringLiteral("SELECT Contropartita FROM MovMagTestata WHERE TipoControparte = 'C' AND "
                                       "(Contropartita = ? OR CodDest = ?)"),
               {Value(code), Value(code)}))
        return head + QStringLiteral(" in quanto risulta referenziato nei documenti e/o nelle movimentazioni di magazzino.");
    // There is no condition on the state, so services already billed block the deletion as well.
    if (exists(company, QStringLiteral("SELECT Codice FROM Servizi WHERE Tipo = 'C' AND Codice = ?"), {Value(code)}))
        return head + QStringLiteral(" in quanto risultano associati dei servizi.");
    return QString();
}

// Removes the client row and the data that hangs on it in one transaction, so a failure part way
// leaves the client whole. It makes no check for movements or documents.
bool DeleteClient(db::Connection& company, const QString& code) {
    return db::RunOperation(company, QStringLiteral("Eliminazione codice anagrafico"), [&] {
        const std::vector<Value> key{Value(code)};
        // The price-list tables use the prefixed key. The others hold the plain code beside a
        // party type, and their 'C' condition spares another kind of party with the same code.
        const std::vector<Value> list{Value(ownList(code))};
        company.execute(QStringLiteral("DELETE FROM TbClient WHERE cmclcodcli = ?"), key);
        company.execute(QStringLiteral("DELETE FROM TbSaldCont WHERE SCTipoConto = 'C' AND SCCodiceConto = ?"), key);
        company.execute(QStringLiteral("DELETE FROM BancheCliFor WHERE Tipo = 'C' AND CodAnag = ?"), key);
        company.execute(QStringLiteral("DELETE FROM Listini WHERE CodLis = ?"), list);
        company.execute(QStringLiteral("DELETE FROM TabLis WHERE Codice = ?"), list);
        company.execute(QStringLiteral("DELETE FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = ?"), key);
        company.execute(QStringLiteral("DELETE FROM AnagraficheExt WHERE TipoAnag = 'C' AND CodAnag = ?"), key);
    });
}

}  // namespace velmarp::registries
