/*
 * Reads, saves and deletes catalogue services together with the prices clients have for them.
 * ReadServicePrices supplies the grid rows, and SaveService takes them back, writing the service
 * row first and then passing each price row to writePriceRow within the same transaction. Refusals
 * travel as exceptions: writePriceRow throws the reason, SaveService records it in the outcome and
 * throws SaveStopped to leave the transaction. Deleting takes two steps, ServiceDeleteRefusal for
 * the reasons against it and DeleteService for the removal.
 */
#include "catalogue/ServiceStore.h"

#include "RecordRights.h"
#include "catalogue/PriceMath.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/RecordPrimitives.h"
#include "db/Recordset.h"
#include "text/TypedEntry.h"

namespace velmarp::registries {

namespace {

const QString kSaveTitle = QStringLiteral("Salvataggio Servizio");

// Leaves the save transaction, rolled back, without an error box.
struct SaveStopped {};

// A price row that would change the list of `client`, refused.
struct ClientPricesRefused {
    QString client;
};

bool exists(db::Connection& c, const QString& sql, const std::vector<Value>& params) {
    return !c.query(c.dialect().limit(sql, 1), params).isEmpty();
}

// Text that cannot be read as a number becomes null, just as a blank does, and raises no error.
Value decimalOrNull(const Value& v) {
    const std::optional<Decimal8> d = ReadNumberEntry(v);
    return d ? Value(*d) : Value::null();
}

Value dateOrNull(const Value& v) {
    const std::optional<QDateTime> d = v.isBlank() ? std::nullopt : v.tryDateTime();
    return d ? Value(*d) : Value::null();
}

// A 0 stays 0 here; only figuresOf folds it into null, for comparing.
Value recurrenceOrNull(const Value& v) {
    const std::optional<int64_t> n = v.isBlank() ? std::nullopt : v.tryInt();
    return n ? Value(int(*n)) : Value::null();
}

void ensureListHeader(db::Connection& c, const ServicePriceRow& row, const QString& currency,
                      const QString& userName) {
    // An existing header is left untouched, so the currency matters only when the list is first
    // created. The caller locks the client beforehand, which on PostgreSQL makes two saves for the
    // same client take turns between this look and the insert.
    if (exists(c, QStringLiteral("SELECT Codice FROM TabLis WHERE Codice = ?"), {Value(row.list)})) return;
    const db::Dialect& d = c.dialect();
    c.execute(QStringLiteral("INSERT INTO TabLis (Codice, Descrizione, CodVal, Cambio, flgContratto, Tipo, %1, %2) "
                             "VALUES (?, ?, ?, ?, ?, 1, ?, ?)")
                  .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time"))),
              {Value(row.list), Value(QStringLiteral("Listino personalizzato ") + row.client),
               currency.isEmpty() ? Value::null() : Value(currency), Value(Decimal8::fromInt(1)), Value(false),
               Value(userName.left(20)), Value(Now())});
}

// Whether the client stands, its row locked for the rest of the transaction
// (PostgreSQL; SQLite holds the write lock from the transaction's start).
bool lockClient(db::Connection& c, const QString& client) {
    return !c.query(QStringLiteral("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = ?") + c.dialect().forUpdate(),
                    {Value(client)})
                .isEmpty();
}

// A price row's figures as they are written: a periodicity of 0 is none.
struct PriceFigures {
    Value price, quantity, recurrence, start, end;
    bool operator==(const PriceFigures&) const = default;
};

// Stored and edited figures both pass through here, so they are compared after the same
// conversions. A stored periodicity of 0 therefore equals an empty one and does not count as a
// change.
PriceFigures figuresOf(const Value& price, const Value& quantity, const Value& recurrence, const Value& start,
                       const Value& end) {
    Value period = recurrenceOrNull(recurrence);
    if (!period.isNull() && period.toInt() == 0) period = Value::null();
    return {decimalOrNull(price), decimalOrNull(quantity), period, dateOrNull(start), dateOrNull(end)};
}

// Whether the stored row IDRec already holds the figures of `row`.
bool storedAsIs(db::Connection& c, const ServicePriceRow& row) {
    // The caller has already found this IDRec in the same transaction, so the values are read
    // without testing for an empty result.
    const db::Recordset stored =
        c.query(QStringLiteral("SELECT Prezzo, Qta, Ricorrenza, dt1, dt2 FROM Listini WHERE IDRec = ?"), {Value(row.idRec)});
    return figuresOf(stored.value(0), stored.value(1), stored.value(2), stored.value(3), stored.value(4)) ==
           figuresOf(row.price, row.quantity, row.recurrence, row.start, row.end);
}

// Writes one grid row of the service's client prices, addressed by its IDRec;
// a row that changes nothing is left as it is. Throws the row whose stored
// row or client vanished, ClientPricesRefused when the row would change a
// client's price list that the save may not write.
void writePriceRow(db::Connection& c, const QString& service, const ServicePriceRow& row, const QString& currency,
                   const QString& userName, bool mayWriteClientPrices) {
    if (row.list.trimmed().isEmpty()) return;
    const db::Dialect& d = c.dialect();
    if (row.idRec > 0) {
        // List and service are matched along with IDRec, so a number that now belongs to another
        // list or service counts as vanished and is not overwritten.
        if (!exists(c, QStringLiteral("SELECT IDRec FROM Listini WHERE IDRec = ? AND CodLis = ? AND CodArt = ?"),
                    {Value(row.idRec), Value(row.list), Value(service)}))
            throw row;
        // An emptied row must skip this shortcut, because it stands for a delete. Dates play no
        // part in isEmpty, so a row left with dates alone is deleted too, or never added if it was
        // new.
        if (!row.isEmpty() && storedAsIs(c, row)) return;
        // Tested only after unchanged rows have returned, so a user without the right can still
        // save the service as long as the client prices stay as they are.
        if (!mayWriteClientPrices) throw ClientPricesRefused{row.client};
        if (row.isEmpty()) {
            c.execute(QStringLiteral("DELETE FROM Listini WHERE IDRec = ?"), {Value(row.idRec)});
            return;
        }
    } else if (row.isEmpty()) {
        return;
    }
    // This stops new rows; stored ones already passed the same test above.
    if (!mayWriteClientPrices) throw ClientPricesRefused{row.client};
    // The lock comes before the header and the price are written, so neither is created for a
    // client that no longer exists. SaveService reports the thrown row as PriceRowGone.
    if (!lockClient(c, row.client)) throw row;
    ensureListHeader(c, row, currency, userName);
    // The order is shared by both statements: five figures, then user and time. The update adds
    // IDRec at the end for its WHERE, while the insert puts list and service in front.
    const std::vector<Value> values{decimalOrNull(row.price), decimalOrNull(row.quantity),
                                    recurrenceOrNull(row.recurrence), dateOrNull(row.start), dateOrNull(row.end),
                                    Value(userName.left(20)), Value(Now())};
    const QString user = d.identifier(QStringLiteral("User"));
    const QString time = d.identifier(QStringLiteral("Time"));
    if (row.idRec > 0) {
        std::vector<Value> params = values;
        params.push_back(Value(row.idRec));
        c.execute(QStringLiteral("UPDATE Listini SET Prezzo = ?, Qta = ?, Ricorrenza = ?, dt1 = ?, dt2 = ?, %1 = ?, "
                                 "%2 = ? WHERE IDRec = ?")
                      .arg(user, time),
                  params);
        return;
    }
    std::vector<Value> params{Value(row.list), Value(service)};
    params.insert(params.end(), values.begin(), values.end());
    c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1, dt2, %1, %2) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(user, time),
              params);
}

}  // namespace

std::vector<ServicePriceRow> ReadServicePrices(db::Connection& company, const QString& service) {
    std::vector<ServicePriceRow> rows;
    const db::Dialect& d = company.dialect();
    const QString list = d.concat({QStringLiteral("'C.'"), QStringLiteral("c.cmclcodcli")});
    company.forEachRow(
        QStringLiteral("SELECT c.cmclcodcli, c.cmclragsoc, l.IDRec, l.Ricorrenza, l.Prezzo, l.Qta, l.dt1, l.dt2 "
                       "FROM TbClient c LEFT JOIN Listini l ON l.CodLis = %1 AND l.CodArt = ? "
                       "WHERE c.cmcllistinoadhoc = ? AND c.Stato = 0 ORDER BY c.cmclcodcli, %2, l.IDRec")
            .arg(list, d.orderTerm(QStringLiteral("l.dt1"), false, false)),
        {Value(service), Value(true)}, [&](const db::RowView& r) {
            ServicePriceRow row;
            row.client = r.value(0).toText();
            row.list = QStringLiteral("C.") + row.client;
            row.name = r.value(1).toText();
            // With no stored row idRec stays 0, which writePriceRow later takes as a row to insert
            // if the user fills it in.
            if (!r.value(2).isBlank()) {
                row.idRec = r.value(2).toInt();
                const Value recurrence = r.value(3);
                // Null in place of 0 lets isEmpty recognise the row once price and quantity are
                // cleared; a 0 would keep it from being deleted.
                row.recurrence = recurrence.isBlank() || recurrence.toInt() == 0 ? Value::null() : recurrence;
                row.price = r.value(4);
                row.quantity = r.value(5);
                row.start = r.value(6);
                row.end = r.value(7);
            }
            rows.push_back(row);
            return true;
        });
    return rows;
}

std::optional<QString> OtherCpaService(db::Connection& company, const QString& code) {
    const db::Recordset rs = company.query(
        company.dialect().limit(
            QStringLiteral("SELECT CodArt FROM Articoli WHERE TipoZaru = ? AND CodArt <> ? ORDER BY CodArt"), 1),
        {Value(ServiceCpa), Value(code)});
    if (rs.isEmpty()) return std::nullopt;
    return rs.value(0).toText();
}

ServiceSaveOutcome SaveService(db::Connection& company, const ServiceSave& save, const QString& userName) {
    const QString code = save.code.trimmed().toUpper();
    ServiceSaveOutcome outcome;
    try {
        const bool written = db::RunOperation(company, kSaveTitle, [&] {
            // Set at the start of the body and replaced just before each SaveStopped, so the
            // outcome outlives the exception that ends the transaction.
            outcome = {ServiceSaveResult::Saved, QString()};
            if (save.type == ServiceCpa) {
                // Two workstations adding a C.P.A. service wait for each other on the company row.
                if (!company.dialect().forUpdate().isEmpty())
                    company.query(QStringLiteral("SELECT dftZaruUM FROM Ditta") + company.dialect().forUpdate());
                if (const auto other = OtherCpaService(company, code)) {
                    outcome = {ServiceSaveResult::SecondCpa, *other};
                    throw SaveStopped{};
                }
            }
            db::Recordset row =
                company.openForEdit(QStringLiteral("Articoli"), QStringLiteral("CodArt = ?"), {Value(code)});
            // isNew is what the window believed when it opened, and the row is what is stored now.
            // A disagreement either way stops the save, so a new service never overwrites an
            // existing one and a deleted one is not brought back.
            if (row.isEmpty()) {
                if (!save.isNew) {
                    outcome = {ServiceSaveResult::GoneMeanwhile, QString()};
                    throw SaveStopped{};
                }
                row.addNew();
                row.setValue(QStringLiteral("CodArt"), Value(code));
            } else {
                if (save.isNew) {
                    outcome = {ServiceSaveResult::TakenMeanwhile, QString()};
                    throw SaveStopped{};
                }
                row.moveFirst();
                row.edit();
            }
            // The window's columns go in first because the lines below build on them: the sales
            // unit is copied from the CodUM just filled in, with coefficient 1. The columns set
            // afterwards override whatever fill gave them.
            if (save.fill) save.fill(row);
            row.setValue(QStringLiteral("TipoZaru"), Value(save.type));
            row.setValue(QStringLiteral("CodUMVen"), row.value(QStringLiteral("CodUM")));
            row.setValue(QStringLiteral("CoefUMVen"), Value(Decimal8::fromInt(1)));
            row.setValue(QStringLiteral("NoMag"), Value(true));
            db::StampRecord(row, userName);
            row.update();
            for (const ServicePriceRow& price : save.prices) {
                // By now the service row has been written, so a refused price must leave through
                // SaveStopped to have that row rolled back as well. The client is noted first, for
                // the message.
                try {
                    writePriceRow(company, code, price, save.currency, userName, save.mayWriteClientPrices);
                } catch (const ServicePriceRow& gone) {
                    outcome = {ServiceSaveResult::PriceRowGone, gone.client};
                    throw SaveStopped{};
                } catch (const ClientPricesRefused& refused) {
                    outcome = {ServiceSaveResult::ClientPricesRefused, refused.client};
                    throw SaveStopped{};
                }
            }
        });
        // Reached only when the body did not stop itself; a SaveStopped skips this line, so its
        // more precise result is kept.
        if (!written) outcome = {ServiceSaveResult::Failed, QString()};
    } catch (const SaveStopped&) {
    }
    return outcome;
}

// The missing right is tested first, then use in services, then use in stock movements or
// Distinta; the first reason found is the one returned. The code is compared as given, whereas
// SaveService stores it trimmed and in capitals, so callers should pass the stored form.
QString ServiceDeleteRefusal(db::Connection& company, const QString& code, bool mayWriteClientPrices) {
    // The clients' own prices go with the service: they are the clients' data.
    if (!mayWriteClientPrices &&
        exists(company,
               QStringLiteral("SELECT IDRec FROM Listini WHERE CodArt = ? AND ") +
                   company.dialect().like(QStringLiteral("CodLis"), QStringLiteral("C."), db::LikeMatch::StartsWith),
               {Value(code)}))
        return kSaveRefused;
    const QString head = QStringLiteral("Impossibile eliminare il servizio ") + code;
    if (exists(company, QStringLiteral("SELECT ID FROM Servizi WHERE CodArt = ?"), {Value(code)}))
        return head + QStringLiteral(" in quanto è presente in uno o più servizi.");
    if (exists(company, QStringLiteral("SELECT Numero FROM MovimentiMagazzino WHERE Articolo = ?"), {Value(code)}) ||
        exists(company, QStringLiteral("SELECT Codice FROM Distinta WHERE Codice = ?"), {Value(code)}))
        return head + QStringLiteral(" in quanto è presente in una o più movimentazioni.");
    return QString();
}

// Looks for no uses itself, so ServiceDeleteRefusal has to be asked beforehand. The price rows go
// from every list holding the service, not only the "C." ones.
bool DeleteService(db::Connection& company, const QString& code) {
    return db::RunOperation(company, QStringLiteral("Eliminazione servizio"), [&] {
        const std::vector<Value> key{Value(code)};
        company.execute(QStringLiteral("DELETE FROM Articoli WHERE CodArt = ?"), key);
        company.execute(QStringLiteral("DELETE FROM Listini WHERE CodArt = ?"), key);
        company.execute(QStringLiteral("DELETE FROM SaldiMagazzino WHERE CodArt = ?"), key);
    });
}

}  // namespace velmarp::registries
