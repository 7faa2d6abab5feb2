#pragma once
// The SystemConfiguration stand-in: everything the library calls.

#include "port/sc/SCDynamicStore.h"
#include "port/sc/SCError.h"
#include "port/sc/SCNetworkConfiguration.h"
#include "port/sc/SCPreferences.h"
#include "port/sc/SCSchemaDefinitions.h"
