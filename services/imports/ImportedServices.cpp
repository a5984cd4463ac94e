/*
 * Looks up what is needed to turn a candidate into a client's service, and writes the finished
 * rows to Servizi. The catalogue, VAT and table lookups query the database at each call, while
 * ClientIndex reads the clients once and then answers from memory, so it does not see later
 * changes to them. ServiceWriter looks nothing up: the caller settles service, price, VAT code and
 * rate beforehand and hands them over in a NewService.
 */
#include "imports/ImportedServices.h"

#include "ProgramHost.h"
#include "browse/BrowseSql.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "records/ServiceStates.h"

namespace velmarp::services {

std::optional<CatalogueService> ReadCatalogueService(db::Connection& c, const QString& codArt) {
    const db::Recordset r = c.query(
        QStringLiteral("SELECT CodArt, Descrizione, CodUM, CodUMVen, CodIVAVen, TipoZaru, DescAgg FROM Articoli "
                       "WHERE CodArt = ?"),
        {Value(codArt)});
    // An empty code counts as not found even if the catalogue holds a row with an empty CodArt.
    if (r.isEmpty() || codArt.isEmpty()) return std::nullopt;
    return CatalogueService{r.text(QStringLiteral("CodArt")),   r.text(QStringLiteral("Descrizione")),
                            r.text(QStringLiteral("CodUM")),    r.text(QStringLiteral("CodUMVen")),
                            r.text(QStringLiteral("CodIVAVen")), int(r.integer(QStringLiteral("TipoZaru"))),
                            r.text(QStringLiteral("DescAgg"))};
}

// No result and a rate of 0 are different answers: ClientServiceVatCode lets only a known rate of
// 0 lead to the client's code.
std::optional<Decimal8> VatRate(db::Connection& c, const QString& codIva) {
    if (codIva.isEmpty()) return std::nullopt;
    const db::Recordset r =
        c.query(QStringLiteral("SELECT Aliquota FROM TabIVA WHERE Codice_IVA = ?"), {Value(codIva)});
    if (r.isEmpty()) return std::nullopt;
    return r.decimal(QStringLiteral("Aliquota"));
}

QString ClientServiceVatCode(db::Connection& c, const QString& clientVatCode, const QString& serviceVatCode) {
    const QString client = clientVatCode.trimmed();
    if (client.isEmpty()) return serviceVatCode;
    const std::optional<Decimal8> rate = VatRate(c, client);
    // A client code missing from TabIVA is treated like one that bills VAT. With a rate of 4 the
    // service's code is answered here; with 0 the class of the service's code decides below.
    // Testing for a missing rate first also keeps the comparison from reading an empty optional.
    if (!rate || *rate != Decimal8()) return serviceVatCode;
    const QString serviceClass = host::Host().GetClasseIva(serviceVatCode).toUpper();
    if (serviceClass == QLatin1String("ES") || serviceClass == QLatin1String("FC") || serviceClass == QLatin1String("NI"))
        return serviceVatCode;
    return client;
}

// A missing client and one without a code both give an empty text, for which ClientServiceVatCode
// answers the service's code.
QString ClientVatCode(db::Connection& c, const QString& client) {
    const db::Recordset r =
        c.query(QStringLiteral("SELECT cmclcoivdf FROM TbClient WHERE cmclcodcli = ?"), {Value(client)});
    return r.isEmpty() ? QString() : r.text(QStringLiteral("cmclcoivdf")).trimmed();
}

QString TableText(db::Connection& c, const QString& cat, const QString& cod) {
    const db::Recordset r =
        c.query(QStringLiteral("SELECT str1 FROM Tabelle WHERE Cat = ? AND Cod = ?"), {Value(cat), Value(cod)});
    return r.isEmpty() ? QString() : r.text(QStringLiteral("str1")).trimmed();
}

// On PostgreSQL this waits until no other transaction holds the same number, and the end of the
// transaction releases it. It must be called inside the import's transaction: outside one, the
// lock would go as soon as the statement ended. The enum's numbers are the lock keys themselves,
// so each import needs its own.
void TakeImportLock(db::Connection& c, ImportLock lock) {
    if (c.engine() == db::Engine::PostgreSQL)
        c.query(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {Value(int(lock))});
}

// Reading in order of client code makes the positions under each fiscal code or VAT number ascend.
// If the clients at positions 0 and 1 share a fiscal code, its entry is 0, 1 and byFiscalCode
// gives the first. Dropping the ORDER BY would make that choice arbitrary.
ClientIndex::ClientIndex(db::Connection& c, bool activeOnly) {
    c.forEachRow(QStringLiteral("SELECT cmclcodcli, cmclragsoc, cmclcoivdf, cmclcfiscale, cmclpiva FROM TbClient%1 "
                                "ORDER BY cmclcodcli")
                     .arg(activeOnly ? QStringLiteral(" WHERE ") + registries::ActivePartyCondition() : QString()),
                 {}, [&](const db::RowView& r) {
                     // The maps hold positions, not pointers, because the vector may move its
                     // elements as it grows.
                     const size_t at = clients_.size();
                     clients_.push_back({db::TextOf(r.value(0)), db::TextOf(r.value(1)), db::TextOf(r.value(2)).trimmed()});
                     // Kept exactly as read, so holdsCode matches spelling, case and blanks,
                     // unlike the two searches below.
                     codes_.insert(clients_.back().code);
                     const QString fiscalCode = db::TextOf(r.value(3)).trimmed().toUpper();
                     const QString vatNumber = db::TextOf(r.value(4)).trimmed().toUpper();
                     // Blank codes are not indexed; otherwise a search for a blank code would find
                     // every client lacking one.
                     if (!fiscalCode.isEmpty()) fiscalCodes_[fiscalCode].push_back(at);
                     if (!vatNumber.isEmpty()) vatNumbers_[vatNumber].push_back(at);
                     return true;
                 });
}

// Trims and upper-cases the searched code just as the constructor does with the stored ones; both
// must change together or matches are lost.
std::vector<FoundClient> ClientIndex::holding(const Holders& holders, const QString& code) const {
    std::vector<FoundClient> found;
    const auto at = holders.find(code.trimmed().toUpper());
    if (at != holders.end())
        for (const size_t client : at->second) found.push_back(clients_[client]);
    return found;
}

std::vector<FoundClient> ClientIndex::allByFiscalCode(const QString& code) const { return holding(fiscalCodes_, code); }

std::vector<FoundClient> ClientIndex::allByVatNumber(const QString& code) const { return holding(vatNumbers_, code); }

std::optional<FoundClient> ClientIndex::byFiscalCode(const QString& code) const {
    const std::vector<FoundClient> found = allByFiscalCode(code);
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<FoundClient> ClientIndex::byVatNumber(const QString& code) const {
    const std::vector<FoundClient> found = allByVatNumber(code);
    if (found.empty()) return std::nullopt;
    return found.front();
}

namespace {
// These 21 names pair by position with the 21 values in ServiceWriter::insert, so a column added
// or moved here needs the same change there.
const QStringList kServiceColumns = {
    QStringLiteral("Tipo"),     QStringLiteral("Codice"),         QStringLiteral("Data"),
    QStringLiteral("CodArt"),   QStringLiteral("Des"),            QStringLiteral("UM"),
    QStringLiteral("Qta"),      QStringLiteral("Prz"),            QStringLiteral("CodIVA"),
    QStringLiteral("Aliquota"), QStringLiteral("Stato"),          QStringLiteral("TipoZaru"),
    QStringLiteral("Note"),     QStringLiteral("Sospeso"),        QStringLiteral("RicorrenzaTipo"),
    QStringLiteral("RicorrenzaNumero"), QStringLiteral("User"),   QStringLiteral("Time"),
    QStringLiteral("Mode"),     QStringLiteral("PeriodoDal"),     QStringLiteral("PeriodoAl")};
}  // namespace

ServiceWriter::ServiceWriter(const ServicesContext& context)
    : user_(context.documents.userName.left(20)), inserter_(context.connection(), QStringLiteral("Servizi"), kServiceColumns) {}

void ServiceWriter::insert(const NewService& s) {
    // A missing rate is stored as an empty value, which keeps it distinct from a rate of 0. The
    // description is cut to 255 characters, while the note goes in whole. The time is taken anew
    // for each row, so rows of one import can carry different times.
    inserter_.insert({Value(QStringLiteral("C")), Value(s.codice), Value(s.data), Value(s.codArt), Value(s.des.left(255)),
                      Value(s.um), Value(s.qta), Value(s.prz), Value(s.codIva),
                      s.aliquota ? Value(*s.aliquota) : Value(), Value(ServiceNew), Value(s.tipoZaru), Value(s.note),
                      Value(false), Value(QStringLiteral("d")), Value(0), Value(user_), Value(Now()), Value(2),
                      Value(s.periodoDal), Value(s.periodoAl)});
}

}  // namespace velmarp::services
