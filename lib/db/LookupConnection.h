#pragma once
// The connection on which lookups and field decodes run: the shell points it
// at the company connection after login, the user manager at the base
// database while it is open. The library never owns or closes it.

namespace velmarp::db {

class Connection;

Connection* LookupConnection();
void SetLookupConnection(Connection* connection);

}  // namespace velmarp::db
