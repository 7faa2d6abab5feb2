#pragma once
// Makes text layout use the project's fonts (tests/support/fonts.conf), so
// measurements do not depend on the fonts a machine has.

#include <gtest/gtest.h>

#include "port/graphics/Font.h"

namespace test {

inline void UseProjectFonts() {
  static const bool loaded = cg::FontSetup::UseConfigurationFile(TCS_TEST_FONTS_CONF);
  ASSERT_TRUE(loaded) << "cannot load " << TCS_TEST_FONTS_CONF;
}

}  // namespace test
