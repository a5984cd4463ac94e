#pragma once
// The settings store lives in the general library, shared with the updater.
#include "files/SettingsStore.h"
