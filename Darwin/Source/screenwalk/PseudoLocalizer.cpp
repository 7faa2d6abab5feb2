/*
 * Walks a text once, gathering units in a pending run that is flushed whenever the text changes
 * between alphanumeric and other characters. Alphanumeric runs are stretched and the others copied
 * as they are, so "Hi you" at 1.5 becomes "Hi# you#". The random mode draws from a generator kept
 * in the object, so its result depends on the calls made since the last seeding.
 */
#include "Darwin/Source/screenwalk/PseudoLocalizer.h"

#include <unicode/uchar.h>

#include <cmath>
#include <string>

#include "lib/public/WEXAssertion.h"

namespace {

// Letters, marks and numbers of every script.
bool isAlphanumeric(char16_t unit) {
  // Judged by UTF-16 unit: half of a surrogate pair has a category of its own outside this mask,
  // so it ends a run and is copied unstretched.
  const uint32_t mask = U_GET_GC_MASK(static_cast<UChar32>(unit));
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

Ryx::String fromUnits(const std::u16string& units) {
  return Ryx::String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

}  // namespace

Ryx::String PseudoLocalizer::stringFromStringWithSizeTimes(const Ryx::String& run, double factor) {
  const double scaled = std::floor(run.Length() * factor);
  int target = scaled > 0 ? static_cast<int>(scaled) : 0;
  // Even an empty run gives one "#".
  if (target == 0) target = 1;
  std::u16string units(run.Units() ? run.Units() : u"", static_cast<size_t>(run.Length()));
  if (static_cast<int>(units.size()) > target) units.resize(static_cast<size_t>(target));
  while (static_cast<int>(units.size()) < target) units.push_back(u'#');
  return fromUnits(units);
}

// The low two bits are 0 to 3, so the factor is 1, 2, 3 or 4.
double PseudoLocalizer::drawFactor() { return static_cast<double>((m_random() & 3) + 1); }

Ryx::String PseudoLocalizer::localizeString(const Ryx::String& text) {
  if (m_mode == None) return text;
  double factor = 0;
  switch (m_mode) {
    case Random:
    case OneAndAHalf: factor = 1.5; break;
    case Double: factor = 2; break;
    case Triple: factor = 3; break;
    default:
      wex::reportAssertion("Darwin/Source/screenwalk/PseudoLocalizer", __LINE__,
                           Ryx::String("Unhandled pseudo-localization mode\n"));
      return text;
  }
  std::u16string output, pending;
  // Set at the start: a text that begins with another character, and an
  // empty one, begin with one "#".
  bool inRun = true;
  const char16_t* units = text.Units();
  for (int i = 0; i < text.Length(); ++i) {
    // A run is stretched by the factor drawn at the character that ends it, or by the final draw
    // after the loop. A text of n units thus uses n + 1 draws, whatever it contains.
    if (m_mode == Random) factor = drawFactor();
    const char16_t unit = units[i];
    if (isAlphanumeric(unit)) {
      if (!inRun) {
        output += pending;
        pending.clear();
      }
      inRun = true;
    } else {
      if (inRun) {
        const Ryx::String stretched = stringFromStringWithSizeTimes(fromUnits(pending), factor);
        output.append(stretched.Units() ? stretched.Units() : u"", static_cast<size_t>(stretched.Length()));
        pending.clear();
      }
      inRun = false;
    }
    pending.push_back(unit);
  }
  if (m_mode == Random) factor = drawFactor();
  if (inRun) {
    const Ryx::String stretched = stringFromStringWithSizeTimes(fromUnits(pending), factor);
    pending.assign(stretched.Units() ? stretched.Units() : u"", static_cast<size_t>(stretched.Length()));
  }
  return fromUnits(output + pending);
}
