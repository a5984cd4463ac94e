#pragma once
// What the imports of services share: the catalogue service read once, the
// VAT rate of a code, the test for a service stored before, the lock held by
// an import until it commits, and the writer of the new service rows.

#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/FixedDecimal.h"
#include "db/TableInserter.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

struct CatalogueService {
    QString codArt;
    QString descrizione;
    QString codUM;
    QString codUMVen;
    QString codIvaVen;
    int tipoZaru = 0;
    QString descAgg;  // the additional description
};

// Nothing when the catalogue has no such service.
std::optional<CatalogueService> ReadCatalogueService(db::Connection& c, const QString& codArt);
// The rate of a VAT code in `TabIVA`; nothing for an empty or unknown code.
std::optional<Decimal8> VatRate(db::Connection& c, const QString& codIva);
// The VAT code of a client's service, as the services register gives it: the
// client's own code (`clientVatCode`, trimmed) where it bills no VAT (a code
// at 0 %) while the service's sales code is not itself of an exempt,
// non-taxable or out-of-scope class (ES, NI, FC); otherwise the service's code.
QString ClientServiceVatCode(db::Connection& c, const QString& clientVatCode, const QString& serviceVatCode);
// The client's own VAT code (`cmclcoivdf`, trimmed); empty when it has none or does not exist.
QString ClientVatCode(db::Connection& c, const QString& client);
// The `Str1` of a `Tabelle` row, empty when the row is missing.
QString TableText(db::Connection& c, const QString& cat, const QString& cod);

// Imports that must not run twice at once: each holds its lock until its
// transaction ends (SQLite's write transaction holds every writer off already).
enum class ImportLock { PeriodicServices = 73501, ChannelFiles = 73502, Payroll = 73503 };
void TakeImportLock(db::Connection& c, ImportLock lock);

struct FoundClient {
    QString code;
    QString name;
    QString vatCode;  // the client's default VAT code
};

// The clients read once for a whole import, found by fiscal code or VAT
// number (blanks trimmed, without regard to case). `activeOnly`: the clients
// the registry counts as active.
class ClientIndex {
public:
    ClientIndex(db::Connection& c, bool activeOnly);
    bool holdsCode(const QString& code) const { return codes_.count(code) > 0; }
    // Where several share the code, the lowest client code.
    std::optional<FoundClient> byFiscalCode(const QString& code) const;
    std::optional<FoundClient> byVatNumber(const QString& code) const;
    // Every client holding the code, by client code.
    std::vector<FoundClient> allByFiscalCode(const QString& code) const;
    std::vector<FoundClient> allByVatNumber(const QString& code) const;

private:
    using Holders = std::map<QString, std::vector<size_t>>;
    std::vector<FoundClient> holding(const Holders& holders, const QString& code) const;

    std::vector<FoundClient> clients_;
    std::set<QString> codes_;
    Holders fiscalCodes_;
    Holders vatNumbers_;
};

struct NewService {
    QString codice;
    QDate data;
    QString codArt;
    QString des;
    QString um;
    Decimal8 qta;
    Decimal8 prz;
    QString codIva;
    std::optional<Decimal8> aliquota;  // nothing: left empty
    int tipoZaru = 0;
    QString note;
    QDate periodoDal, periodoAl;  // the period a periodic registration charges; invalid (empty) otherwise
};

// Writes client services (`Tipo` "C"), new, not suspended, not recurring,
// stamped with the user, with the period they charge where one is given.
class ServiceWriter {
public:
    ServiceWriter(const ServicesContext& context);
    void insert(const NewService& service);

private:
    QString user_;
    db::TableInserter inserter_;
};

}  // namespace velmarp::services
