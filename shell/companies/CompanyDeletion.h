#pragma once
// Deleting an installed company: its registration always, its database only
// when the user agrees, nobody else's registration points to it and it is
// not the session's open company. While another session holds that database
// nothing is deleted.

#include <QString>

#include "db/ServerPasswords.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// The question about the file is asked before anything changes, and a file
// in use is then refused with its message (under "Eliminazione azienda"); the
// registration (TabDitte and every user's TbUtenti2 row) is removed in one
// transaction; only after the commit is the database removed. Returns 0, or
// the number of the error that stopped it (shown under "Eliminazione azienda").
// Neither the open company's database nor the base database is ever offered
// for deletion.
int EliminaAzienda(db::Connection& base, const QString& companyCode, const ServerPasswords& passwords,
                   const QString& openCompanyLocation, const QString& baseLocation);

}  // namespace velmarp
