#pragma once
// Small services several steps share: the maker's services as the settings
// name them, and a text form of Base64.

#include "platform/core/String.h"

// The host of the maker's redirect service: debug.plist's
// "RedirDomainOverride" when not empty, else the bundled setting
// "RedirectServiceHost".
Ryx::String GetRedirectDomain();
// The scheme of the redirect service's addresses: the bundled setting
// "RedirectServiceScheme", "https" when it is not set.
Ryx::String GetRedirectScheme();
// The page the Internet check fetches: the bundled setting "InternetCheckUrl".
Ryx::String GetInternetCheckUrl();

// The Base64 form of the text's UTF-8 bytes (standard alphabet, "=" padding,
// no line breaks).
Ryx::String Base64Text(const Ryx::String& text);
