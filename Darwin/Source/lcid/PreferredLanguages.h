#pragma once
// The user's preferred languages, most wanted first ("en-GB", "zh-Hans",
// "fr"), as they stand in the "AppleLanguages" array of the user's global
// preferences (port/host/Preferences.h), read afresh on every call. Both the
// language list of the locale service and the user-defaults array come from
// that one file on this host, so there is one reader. An entry that is not
// text is kept as an empty string, so the entries keep their places.

#include <vector>

#include "platform/core/String.h"

std::vector<Ryx::String> getPreferredLanguages();
