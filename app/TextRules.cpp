/*
 * Tests text unit by unit, stopping at the first outside A-Z and 0-9, so lower-case letters fail.
 */
#include "app/TextRules.h"

bool IsAlphanumeric(const Ryx::String& text) {
  const int length = text.Length();
  for (int i = 0; i < length; ++i) {
    const int unit = text.At(i);
    const bool letter = unit >= 'A' && unit <= 'Z';
    const bool digit = unit >= '0' && unit <= '9';
    if (!letter && !digit) return false;
  }
  return true;
}
