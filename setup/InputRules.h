#pragma once
// Whether a network name, a password or a PPPoE credential typed by the user
// may be sent to the router, and the hints the pages show. Lengths count
// UTF-16 units; printable ASCII is U+0020..U+007E. None trims: the callers
// trim where their pages say so. Any thread.

#include "app/TextRules.h"
#include "platform/core/String.h"

bool IsValidSsidLength(const Ryx::String& text);              // 1..32
bool IsValidWirelessPasswordLength(const Ryx::String& text);  // 8..63
bool IsValidRouterPasswordLength(const Ryx::String& text);    // 1..63
bool IsValidSsid(const Ryx::String& text);                    // printable ASCII, 1..32
// Printable ASCII without "<", ">" and "/".
bool HasOnlyAllowedPasswordCharacters(const Ryx::String& text);
bool IsValidWirelessPassword(const Ryx::String& text);  // allowed characters, 8..63
bool IsValidRouterPassword(const Ryx::String& text);    // printable ASCII, 1..63
bool IsValidPppoeUsername(const Ryx::String& text);     // 1..63, any characters
bool IsValidPppoePassword(const Ryx::String& text);     // 1..63, any characters
bool ContainsLetter(const Ryx::String& text);           // an ASCII letter
bool ContainsDigit(const Ryx::String& text);            // an ASCII digit
// IsAlphanumeric (app/TextRules.h): upper-case ASCII letters and digits only.
