#pragma once
// Stretches every run of letters and digits of a text, so that a page shows
// how it copes with translations longer than its English: by 1.5, 2 or 3,
// or by a factor of 1 to 4 drawn anew for each character. The draws come
// from a seeded generator, so that every walk draws the same pictures.

#include <cstdint>
#include <random>

#include "lib/public/WEXParser.h"
#include "platform/core/String.h"

class PseudoLocalizer : public wex::Localizer {
 public:
  // The modes: off, random, and the three fixed factors (2 is none).
  enum Mode { None = 0, Random = 1, OneAndAHalf = 3, Double = 4, Triple = 5 };

  static constexpr uint32_t kSeed = 1;

  int mode() const { return m_mode; }
  void setMode(int mode) { m_mode = mode; }
  // Starts the random draws again, as for a fresh walk.
  void reseed(uint32_t seed = kSeed) { m_random.seed(seed); }

  Ryx::String localizeString(const Ryx::String& text) override;

  // The run cut or padded with "#" to the integer part of its length times
  // the factor (at least 1).
  static Ryx::String stringFromStringWithSizeTimes(const Ryx::String& run, double factor);

 private:
  double drawFactor();

  int m_mode = None;
  std::minstd_rand m_random{kSeed};
};
