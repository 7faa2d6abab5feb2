#pragma once
// Small text rules shared by the application's adapters and the setup engine.

#include "platform/core/String.h"

// Every UTF-16 unit an upper-case ASCII letter or a decimal digit; true for
// the empty string.
bool IsAlphanumeric(const Ryx::String& text);
