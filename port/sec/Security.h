#pragma once
// The Security stand-in: everything the library calls.

#include "port/sec/SecAccess.h"
#include "port/sec/SecBase.h"
#include "port/sec/SecKeychain.h"
