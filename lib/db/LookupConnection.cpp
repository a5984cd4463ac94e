/*
 * Holds one process-wide pointer, null until set and replaced by a later call.
 */
#include "db/LookupConnection.h"

namespace velmarp::db {

namespace {
Connection* lookup = nullptr;
}

Connection* LookupConnection() { return lookup; }
void SetLookupConnection(Connection* connection) { lookup = connection; }

}  // namespace velmarp::db
