#pragma once
// For the ICU users inside this library (case mapping, collation, number and
// date formats): the name to hand ICU for a locale.

#include "platform/core/Locale.h"

namespace Ryx {

// ICU's form of the locale's identifier ("es_ES_TR" for "es_ES-tr"); "" for
// a null locale. Valid while the locale lives.
const char* IcuLocaleName(const Locale& locale);

}  // namespace Ryx
