#include "imports/ImportedServices.h"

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
    if (r.isEmpty() || codArt.isEmpty()) return std::nullopt;
    return CatalogueService{r.text(QStringLiteral("CodArt")),   r.text(QStringLiteral("Descrizione")),
                            r.text(QStringLiteral("CodUM")),    r.text(QStringLiteral("CodUMVen")),
                            r.text(QStringLiteral("CodIVAVen")), int(r.integer(QStringLiteral("TipoZaru"))),
                            r.text(QStringLiteral("DescAgg"))};
}

std::optional<Decimal8> VatRate(db::Connection& c, const QString& codIva) {
    if (codIva.isEmpty()) return std::nullopt;
    const db::Recordset r =
        c.query(QStringLiteral("SELECT Aliquota FROM TabIVA WHERE Codice_IVA = ?"), {Value(codIva)});
    if (r.isEmpty()) return std::nullopt;
    return r.decimal(QStringLiteral("Aliquota"));
}

QString TableText(db::Connection& c, const QString& cat, const QString& cod) {
    const db::Recordset r =
        c.query(QStringLiteral("SELECT str1 FROM Tabelle WHERE Cat = ? AND Cod = ?"), {Value(cat), Value(cod)});
    return r.isEmpty() ? QString() : r.text(QStringLiteral("str1")).trimmed();
}

void TakeImportLock(db::Connection& c, ImportLock lock) {
    if (c.engine() == db::Engine::PostgreSQL)
        c.query(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {Value(int(lock))});
}

ClientIndex::ClientIndex(db::Connection& c, bool activeOnly) {
    c.forEachRow(QStringLiteral("SELECT cmclcodcli, cmclragsoc, cmclcoivdf, cmclcfiscale, cmclpiva FROM TbClient%1 "
                                "ORDER BY cmclcodcli")
                     .arg(activeOnly ? QStringLiteral(" WHERE Stato = 0") : QString()),
                 {}, [&](const db::RowView& r) {
                     const size_t at = clients_.size();
                     clients_.push_back({db::TextOf(r.value(0)), db::TextOf(r.value(1)), db::TextOf(r.value(2)).trimmed()});
                     const QString fiscalCode = db::TextOf(r.value(3)).trimmed().toUpper();
                     const QString vatNumber = db::TextOf(r.value(4)).trimmed().toUpper();
                     if (!fiscalCode.isEmpty()) fiscalCodes_.emplace(fiscalCode, at);
                     if (!vatNumber.isEmpty()) vatNumbers_.emplace(vatNumber, at);
                     return true;
                 });
}

std::optional<FoundClient> ClientIndex::byFiscalCode(const QString& code) const {
    const auto found = fiscalCodes_.find(code.trimmed().toUpper());
    if (found == fiscalCodes_.end()) return std::nullopt;
    return clients_[found->second];
}

std::optional<FoundClient> ClientIndex::byVatNumber(const QString& code) const {
    const auto found = vatNumbers_.find(code.trimmed().toUpper());
    if (found == vatNumbers_.end()) return std::nullopt;
    return clients_[found->second];
}

namespace {
const QStringList kServiceColumns = {
    QStringLiteral("Tipo"),     QStringLiteral("Codice"),         QStringLiteral("Data"),
    QStringLiteral("CodArt"),   QStringLiteral("Des"),            QStringLiteral("UM"),
    QStringLiteral("Qta"),      QStringLiteral("Prz"),            QStringLiteral("CodIVA"),
    QStringLiteral("Aliquota"), QStringLiteral("Stato"),          QStringLiteral("TipoZaru"),
    QStringLiteral("Note"),     QStringLiteral("Sospeso"),        QStringLiteral("RicorrenzaTipo"),
    QStringLiteral("RicorrenzaNumero"), QStringLiteral("User"),   QStringLiteral("Time"),
    QStringLiteral("Mode")};
}  // namespace

ServiceWriter::ServiceWriter(const ServicesContext& context)
    : user_(context.documents.userName.left(20)), inserter_(context.connection(), QStringLiteral("Servizi"), kServiceColumns) {}

void ServiceWriter::insert(const NewService& s) {
    inserter_.insert({Value(QStringLiteral("C")), Value(s.codice), Value(s.data), Value(s.codArt), Value(s.des.left(255)),
                      Value(s.um), Value(s.qta), Value(s.prz), Value(s.codIva),
                      s.aliquota ? Value(*s.aliquota) : Value(), Value(ServiceNew), Value(s.tipoZaru), Value(s.note),
                      Value(false), Value(QStringLiteral("d")), Value(0), Value(user_), Value(Now()), Value(2)});
}

}  // namespace velmarp::services
