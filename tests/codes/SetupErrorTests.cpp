/*
 * Checks the three conversions around setup error codes: kit results to codes, codes to names, and
 * Omra result names to codes. Each test walks a table whose rows sit at the ends of a range and
 * just outside it. Codes are written unsigned, because these literals do not fit a signed 32-bit
 * integer, and are cast where they meet the functions.
 */
#include "codes/SetupError.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/TempRoots.h"

namespace {

struct KitCase {
  int kit;
  uint32_t expected;
};

TEST(MapKitResult, EveryKitCodeAndTheUnknownOnes) {
  // Results 1 to 10 give 0x82BF0200 plus the result less one, so 10 gives 0x82BF0209. 0x8000 takes
  // 0x82BF020A, so 11 to 13 add their full number: 11 gives 0x82BF020B. Unknown results share the
  // code of 10.
  const KitCase cases[] = {
      {0, 0},           {1, 0x82BF0200},  {2, 0x82BF0201},      {3, 0x82BF0202},
      {4, 0x82BF0203},  {5, 0x82BF0204},  {6, 0x82BF0205},      {7, 0x82BF0206},
      {8, 0x82BF0207},  {9, 0x82BF0208},  {10, 0x82BF0209},     {11, 0x82BF020B},
      {12, 0x82BF020C}, {13, 0x82BF020D}, {0x8000, 0x82BF020A}, {14, 0x82BF0209},
      {-1, 0x82BF0209}, {0x8001, 0x82BF0209}, {0x7FFF, 0x82BF0209},
  };
  for (const KitCase& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(MapKitResult(c.kit)), c.expected) << "kit result " << c.kit;
}

struct NameCase {
  uint32_t code;
  const char* name;
};

TEST(GetSetupErrorName, TableEndsAndCodesOutsideIt) {
  // A code without a name comes back as its eight hexadecimal digits, in capitals and padded with
  // zeros, so 1 gives "00000001".
  const NameCase cases[] = {
      {0x82BF0100, "S_E_OPERATION_CANCELLED_BY_USER"},
      {0x82BF0119, "S_E_USER_CLICKED_BACK"},
      {0x82BF011A, "82BF011A"},
      {0x82BF00FF, "82BF00FF"},
      {0x82BF0113, "S_E_WRONG_ROUTER_PASSWORD"},
      {0x82BF0200, "S_E_VASKCLIENT_REQUEST_INVALID"},
      {0x82BF020D, "S_E_VASKCLIENT_TLSCONNECTION"},
      {0x82BF020E, "82BF020E"},
      {0x82BF0300, "S_E_OMRARESULT_ABORTEDACTION"},
      {0x82BF0308, "S_E_OMRARESULT_UNKNOWNSESSION"},
      {0x82BF0309, "82BF0309"},
      {0, "00000000"},
      {1, "00000001"},
      {0x80004005, "80004005"},
      {0x8000FFFF, "8000FFFF"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(test::Utf8(GetSetupErrorName(static_cast<int32_t>(c.code))), c.name)
        << std::hex << c.code;
}

TEST(MapOmraResultName, ErrorNamesExactlyAndEverythingElseUnexpected) {
  // A different case, a trailing space or a missing underscore is enough to fall to 0x82BF0306,
  // the code _ErrorUnexpected has as well.
  const NameCase cases[] = {
      {0x82BF0300, "_ErrorAbortedAction"},
      {0x82BF0303, "_ErrorNotReady"},
      {0x82BF0305, "_ErrorUnauthorized"},
      {0x82BF0308, "_ErrorUnknownSession"},
      {0x82BF0306, "_errornotready"},
      {0x82BF0306, "_ErrorNotReady "},
      {0x82BF0306, "_ErrorUnexpected"},
      {0x82BF0306, "ErrorInvalidAdminPassword"},
      {0x82BF0306, ""},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(MapOmraResultName(Ryx::String(c.name))), c.code) << '"' << c.name << '"';
}

}  // namespace
