#pragma once
// Database locations live in the general library, shared with the updater.
#include "db/DatabaseLocation.h"
