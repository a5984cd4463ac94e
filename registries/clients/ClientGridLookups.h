#pragma once
// What the client card's grids show of a code typed or chosen in a cell: a
// bank of the bank table, a service of the catalogue.

#include <QString>
#include <optional>

#include "core/Value.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

struct BankCells {
    QString description;  // the bank's name, " - " and its branch
    QString abi;
    QString cab;
    QString iban;  // the bank's own first four IBAN characters
};
std::optional<BankCells> BankForCode(db::Connection& company, const QString& code);

struct ServiceCells {
    QString description;
    Value standardPrice;
};
std::optional<ServiceCells> ServiceForCode(db::Connection& company, const QString& code);

}  // namespace velmarp::registries
