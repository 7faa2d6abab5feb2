#pragma once
// What the engine's transfers to the maker's services (update package,
// error-report upload) share: the rule for their addresses and the easy
// handle they are made on.

#include <curl/curl.h>

#include "platform/core/String.h"

// https, or http to a loopback literal (127.x.y.z: the simulated peers).
bool IsHttpsOrLoopbackAddress(const Ryx::String& uri);

// SEAM: the engine's transfer helper makes every easy handle (loopback
// guard, address map, TLS and redirect rules); until it is in, a plain one.
CURL* CreateServiceTransferHandle();
