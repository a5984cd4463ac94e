#pragma once
// Which database holds the menu catalogue (Features) and the rights of the
// profiles (Rights): the company database when it holds both tables, else the
// base database. Menus, the rights editor and every rights look-up ask here.

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// True when the company database holds both Features and Rights.
bool CompanyHoldsRights(db::Connection& company);

// The connection to read and write the menu and rights tables on; a null
// company connection (maintenance mode, no company open) means the base.
db::Connection& RightsDatabase(db::Connection& base, db::Connection* company);

}  // namespace velmarp
