#pragma once
// What the imports of services share: the catalogue service read once, the
// VAT rate of a code, the test for a service stored before, the lock held by
// an import until it commits, and the writer of the new service rows.

#include <QDate>
#include <QString>
#include <map>
#include <optional>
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
// number (blanks trimmed, without regard to case); where several share a
// code, the lowest client code.
class ClientIndex {
public:
    ClientIndex(db::Connection& c, bool activeOnly);
    std::optional<FoundClient> byFiscalCode(const QString& code) const;
    std::optional<FoundClient> byVatNumber(const QString& code) const;

private:
    std::vector<FoundClient> clients_;
    std::map<QString, size_t> fiscalCodes_;
    std::map<QString, size_t> vatNumbers_;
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
};

// Writes client services (`Tipo` "C"), new, not suspended, not recurring,
// stamped with the user.
class ServiceWriter {
public:
    ServiceWriter(const ServicesContext& context);
    void insert(const NewService& service);

private:
    QString user_;
    db::TableInserter inserter_;
};

}  // namespace velmarp::services
