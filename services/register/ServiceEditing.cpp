/*
 * Loads, saves and deletes services, and on request carries a service's price into the party's own
 * price list. SaveService does its work in one operation: it checks that an existing row is still
 * as it was loaded, takes the kind from the catalogue, writes the row and then the price. The
 * check comes first so that nothing is written over a row that has been billed or removed
 * meanwhile. Such a conflict travels as StaleRow inside the operation and leaves it as a flag,
 * which keeps Stale apart from Failed.
 */
#include "register/ServiceEditing.h"

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/TypedValue.h"
#include "prices/PriceListRows.h"

namespace velmarp::services {

namespace {

const QString kSaveTitle = QStringLiteral("Salvataggio servizio");
const QDate kTimeDay(1899, 12, 30);  // the day a time of day is stored on

// 09:30 becomes 30/12/1899 09:30. An invalid time gives an invalid QDateTime, so a missing time
// does not turn into midnight.
QDateTime storedTime(const QTime& t) { return t.isValid() ? QDateTime(kTimeDay, t) : QDateTime(); }

// Thrown by checkNotStale and caught in SaveService; it must not leave the operation, where it
// would count as an error.
struct StaleRow {};

// The catalogue's kind of a service code; nothing when the code is not there.
std::optional<int> catalogueKind(db::Connection& c, const QString& codArt) {
    if (codArt.trimmed().isEmpty()) return std::nullopt;
    const db::Recordset r = c.query(QStringLiteral("SELECT TipoZaru FROM Articoli WHERE CodArt = ?"), {Value(codArt)});
    if (r.isEmpty()) return std::nullopt;
    return int(r.integer(QStringLiteral("TipoZaru")));
}

// Reads the row with the dialect's forUpdate clause, so that where this locks, nobody can change
// it between this check and the UPDATE of the same operation.
void checkNotStale(db::Connection& c, const ServiceSave& save) {
    const db::Dialect& d = c.dialect();
    const db::Recordset r = c.query(
        QStringLiteral("SELECT Stato, RifEsercizio, RifNumero, RifNumRiga FROM Servizi WHERE ID = ?") + d.forUpdate(),
        {Value(save.record.id)});
    // The row was deleted since it was loaded.
    if (r.isEmpty()) throw StaleRow{};
    // Without a loaded copy, the row's existence is the whole check.
    if (!save.loaded) return;
    const ServiceRecord& l = *save.loaded;
    // The state and the three reference numbers decide; a change made elsewhere to the description
    // or price alone does not make the row stale.
    if (r.integer(QStringLiteral("Stato")) != l.stato || r.integer(QStringLiteral("RifEsercizio")) != l.rifEsercizio ||
        r.integer(QStringLiteral("RifNumero")) != l.rifNumero || r.integer(QStringLiteral("RifNumRiga")) != l.rifNumRiga)
        throw StaleRow{};
}

long long writeService(const documents::DocumentContext& context, const ServiceRecord& s) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    // Matched by position with the 23 columns below: a field added to one list must be added at
    // the same place in the other. Codes are trimmed and put in upper case here, whatever the
    // caller passed.
    const std::vector<Value> values{
        Value(s.data),         Value(s.codArt.trimmed().toUpper()), Value(s.des),  Value(s.um.trimmed().toUpper()),
        Value(s.qta),          Value(s.prz),          Value(s.codIva.trimmed().toUpper()),
        Value(s.aliquota),     Value(storedTime(s.hrInizio)), Value(storedTime(s.hrFine)), Value(s.note),
        Value(s.riferimento),  Value(s.sospeso),      Value(s.stato), Value(s.tipoZaru),
        Value(s.ricorrenzaTipo), Value(s.ricorrenzaNumero), Value(s.dtFine), Value(s.rifEsercizio),
        Value(s.rifNumero),    Value(s.rifNumRiga),   Value(context.userName.left(20)), Value(Now())};
    const QStringList columns{"Data",  "CodArt",  "Des",        "UM",        "Qta",     "Prz",
                              "CodIVA", "Aliquota", "HRInizio", "HRFine",    "Note",    "Riferimento",
                              "Sospeso", "Stato",  "TipoZaru",   "RicorrenzaTipo", "RicorrenzaNumero",
                              "DtFine", "RifEsercizio", "RifNumero", "RifNumRiga", "User", "Time"};
    long long id = s.id;
    // An update leaves Tipo and Codice alone, so a saved service stays with its party; they are
    // written on insert only.
    if (id > 0) {
        QStringList sets;
        for (const QString& col : columns) sets << d.identifier(col) + QStringLiteral(" = ?");
        std::vector<Value> params = values;
        // Mode and the ID come last because their marks follow the columns in the statement. Mode
        // is 1 for an update and 2 for an insert, here as in writeListPrice.
        params.emplace_back(1);
        params.emplace_back(id);
        c.execute(QStringLiteral("UPDATE Servizi SET %1, %2 = ? WHERE ID = ?")
                      .arg(sets.join(QStringLiteral(", ")), d.identifier(QStringLiteral("Mode"))),
                  params);
    } else {
        std::vector<Value> params{Value(s.tipo), Value(s.codice)};
        params.insert(params.end(), values.begin(), values.end());
        // Two party values, 23 columns and Mode make 26 parameters; the marks are counted from the
        // list, so they follow when it grows.
        params.emplace_back(2);
        const db::Recordset r = c.query(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, %1, %2) VALUES (%3)")
                                                .arg(d.identifiers(columns), d.identifier(QStringLiteral("Mode")),
                                                     db::ParameterMarks(params.size())) +
                                            d.returning({QStringLiteral("ID")}),
                                        params);
        id = r.integer(QStringLiteral("ID"));
    }
    // A recurring service heads its own chain until it is part of one.
    if (s.ricorrenzaNumero != 0)
        c.execute(QStringLiteral("UPDATE Servizi SET IDParent = ID WHERE ID = ? AND COALESCE(IDParent, 0) = 0"),
                  {Value(id)});
    return id;
}

// Keeps the party's own price list: makes sure its header exists in TabLis, then updates or adds
// the price of the service code in Listini. Called after the service is written, in the same
// operation.
void writeListPrice(const documents::DocumentContext& context, const ServiceRecord& s) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    // Client "00123" has the list "C.00123"; the type in front keeps it apart from a supplier with
    // the same code.
    const QString list = s.tipo + QLatin1Char('.') + s.codice;
    const QString codArt = s.codArt.trimmed().toUpper();
    const QDateTime now = Now();
    // The header is created on first use, with an exchange rate of 1. Where forUpdate locks, saves
    // for the same existing list take turns here.
    if (c.query(QStringLiteral("SELECT Codice FROM TabLis WHERE Codice = ?") + d.forUpdate(), {Value(list)}).isEmpty())
        c.execute(QStringLiteral("INSERT INTO TabLis (Codice, Descrizione, CodVal, Cambio, flgContratto, Tipo, %1, %2, "
                                 "%3) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
                           d.identifier(QStringLiteral("Mode"))),
                  {Value(list), Value(QStringLiteral("Listino personalizzato ") + s.codice),
                   Value(context.defaultCurrency), Value(Decimal8::fromInt(1)), Value(false),
                   Value(s.tipo == QLatin1String("C") ? 1 : 0), Value(QStringLiteral("SERVIZI")), Value(now),
                   Value(2)});
    // The row that applies on the service's date is overwritten in place. The INSERT below sets no
    // dates, so undated rows have to count here for a later save to find that row again instead of
    // adding another.
    const auto row = documents::PriceListRowAt(c, list, codArt, s.data.date(), documents::UndatedRows::Count);
    if (row)
        c.execute(QStringLiteral("UPDATE Listini SET Prezzo = ?, %1 = ?, %2 = ?, %3 = 1 WHERE IDRec = ?")
                      .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
                           d.identifier(QStringLiteral("Mode"))),
                  {Value(s.prz), Value(QStringLiteral("SERVIZI")), Value(now), Value(row->IDRec)});
    else
        c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, %1, %2, %3) VALUES (?, ?, ?, ?, ?, 2)")
                      .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
                           d.identifier(QStringLiteral("Mode"))),
                  {Value(list), Value(codArt), Value(s.prz), Value(QStringLiteral("SERVIZI")), Value(now)});
}

}  // namespace

std::optional<ServiceRecord> LoadService(db::Connection& c, long long id) {
    const db::Recordset r = c.query(QStringLiteral("SELECT * FROM Servizi WHERE ID = ?"), {Value(id)});
    if (r.isEmpty()) return std::nullopt;
    ServiceRecord s;
    s.id = r.integer(QStringLiteral("ID"));
    s.tipo = r.text(QStringLiteral("Tipo"));
    s.codice = r.text(QStringLiteral("Codice"));
    s.data = r.dateTime(QStringLiteral("Data"));
    s.codArt = r.text(QStringLiteral("CodArt"));
    s.des = r.text(QStringLiteral("Des"));
    s.um = r.text(QStringLiteral("UM"));
    s.codIva = r.text(QStringLiteral("CodIVA"));
    s.note = r.text(QStringLiteral("Note"));
    s.riferimento = r.text(QStringLiteral("Riferimento"));
    s.hrInizio = r.dateTime(QStringLiteral("HRInizio")).time();
    s.hrFine = r.dateTime(QStringLiteral("HRFine")).time();
    // A null column must come back as an invalid time: storedTime and HoursQuantity recognise a
    // missing time by that, and midnight would pass as a real one.
    if (r.value(QStringLiteral("HRInizio")).isNull()) s.hrInizio = QTime();
    if (r.value(QStringLiteral("HRFine")).isNull()) s.hrFine = QTime();
    s.qta = r.decimal(QStringLiteral("Qta"));
    s.prz = r.decimal(QStringLiteral("Prz"));
    s.aliquota = r.decimal(QStringLiteral("Aliquota"));
    s.ricorrenzaTipo = r.text(QStringLiteral("RicorrenzaTipo"));
    s.ricorrenzaNumero = int(r.integer(QStringLiteral("RicorrenzaNumero")));
    s.dtFine = r.dateTime(QStringLiteral("DtFine")).date();
    s.stato = int(r.integer(QStringLiteral("Stato")));
    s.tipoZaru = int(r.integer(QStringLiteral("TipoZaru")));
    s.sospeso = r.boolean(QStringLiteral("Sospeso"));
    s.idParent = r.integer(QStringLiteral("IDParent"));
    s.rifEsercizio = int(r.integer(QStringLiteral("RifEsercizio")));
    s.rifNumero = r.integer(QStringLiteral("RifNumero"));
    s.rifNumRiga = r.integer(QStringLiteral("RifNumRiga"));
    return s;
}

// Gives nothing when a time is missing or the end lies before the start, so a span across midnight
// such as 22:00 to 02:00 has no quantity. Equal times give 0.
std::optional<Decimal8> HoursQuantity(const QTime& from, const QTime& to) {
    if (!from.isValid() || !to.isValid() || to < from) return std::nullopt;
    // Whole minutes; leftover seconds are dropped. 09:00 to 10:30 is 5400 seconds, 90 minutes, and
    // 90 / 60 = 1.5 hours.
    const int minutes = from.secsTo(to) / 60;
    return divide<Decimal8::places>(Decimal8::fromInt(minutes), Decimal8::fromInt(60), Rounding::HalfUp);
}

// Blanks around the unit and its case do not matter: " hr " counts as well.
bool IsHourUnit(const QString& unit) { return unit.trimmed().compare(QLatin1String("HR"), Qt::CaseInsensitive) == 0; }

ServiceSaveResult SaveService(const documents::DocumentContext& context, const ServiceSave& save, long long* savedId) {
    db::Connection& c = context.connection;
    bool stale = false;
    long long id = 0;
    const bool ok = db::RunOperation(c, kSaveTitle, [&] {
        // Cleared on entry, so that if the operation is run again no earlier verdict survives.
        stale = false;
        // A copy, because the kind may be replaced below while the caller's record stays as it is.
        ServiceRecord s = save.record;
        try {
            // A new service has no stored row to compare with.
            if (s.id > 0) checkNotStale(c, save);
        } catch (const StaleRow&) {
            stale = true;
            return;
        }
        // The catalogue's kind wins over the one in the record; a blank or unknown code leaves the
        // record's own.
        if (const auto kind = catalogueKind(c, s.codArt)) s.tipoZaru = *kind;
        id = writeService(context, s);
        // A service without a code has nothing to be priced under, so the request is passed over.
        if (save.updatePriceList && !s.codArt.trimmed().isEmpty()) writeListPrice(context, s);
    });
    // Tested before the success flag: a stale row ends the operation by a normal return, which by
    // itself could not be told from a save.
    if (stale) return ServiceSaveResult::Stale;
    if (!ok) return ServiceSaveResult::Failed;
    // Set on success only, so after Stale or Failed the caller's variable is unchanged. After an
    // insert it is the new ID.
    if (savedId) *savedId = id;
    return ServiceSaveResult::Saved;
}

// Deletes without the stale check that SaveService makes. An ID that is already gone matches no
// row, which is not an error in SQL. Prices written to the party's list stay.
bool DeleteService(const documents::DocumentContext& context, long long id) {
    return db::RunOperation(context.connection, QStringLiteral("Eliminazione servizio"), [&] {
        context.connection.execute(QStringLiteral("DELETE FROM Servizi WHERE ID = ?"), {Value(id)});
    });
}

}  // namespace velmarp::services
