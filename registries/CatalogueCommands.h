#pragma once
// The command keys of the service catalogue: zaru\anagservizi[\code] (the
// catalogue, on a service), magazzino\grmer (merchandise groups),
// zaru\updlistini (price-list update), zaru\updiva (VAT code replacement)
// and zaru\updcpa (C.P.A. code replacement).

#include "RegistriesCommands.h"

namespace velmarp::registries {

void registerCatalogueCommands(const AddCommand& add, const ShowChild& showChild);

}  // namespace velmarp::registries
