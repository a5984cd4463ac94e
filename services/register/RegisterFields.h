#pragma once
// The field table of the services register window: the header, the period
// and filters of both tabs, and the service editor.

#include "forms/FieldTable.h"

namespace velmarp::services {

forms::FieldTable RegisterFieldTable();

}  // namespace velmarp::services
