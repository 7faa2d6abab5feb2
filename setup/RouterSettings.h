#pragma once
// Texts the router settings derive on their own.

#include "platform/core/String.h"

// The router's host name made from a network name: ASCII letters from the
// first one on, digits and '-' kept, every other character as '-', at most 15
// characters, no '-' at the end; empty when the name has no ASCII letter.
Ryx::String HostNameFromSsid(const Ryx::String& name);
