#pragma once
// The command keys of the other parties and of the client codes:
// archivi\anag_a, archivi\anag_x, archivi\anag_o [\code] (a new window at
// each opening), archivi\rub2anag\<type>\<code> (a contact made a client)
// and archivi\cambiocodice\cli[\code] (a client's code changed or merged).

#include "RegistriesCommands.h"

namespace velmarp::registries {

void registerOtherPartyCommands(const AddCommand& add, const ShowChild& showChild);

}  // namespace velmarp::registries
