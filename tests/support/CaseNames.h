#pragma once
// Readable names for the cases of parameterised tests, so a failing case is
// named in the output instead of shown as a dump of its bytes.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace test {

// Letters and digits kept, every other character an underscore (so cases
// that differ only in punctuation keep apart); nothing: "Case" and the index.
inline std::string CaseIdentifier(std::string_view text, size_t index) {
  std::string name;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += plain ? c : '_';
  }
  return name.empty() ? "Case" + std::to_string(index) : name;
}

// The parameter itself names the case (a text or a number).
struct ParamAsName {
  template <typename T>
  std::string operator()(const testing::TestParamInfo<T>& info) const {
    if constexpr (std::is_arithmetic_v<T>)
      return CaseIdentifier(testing::PrintToString(info.param), info.index);
    else
      return CaseIdentifier(std::string_view(info.param), info.index);
  }
};

// A member of the case names it: INSTANTIATE_TEST_SUITE_P(..., test::NameBy(&Case::what)).
template <typename Case, typename Member>
auto NameBy(Member Case::*member) {
  return [member](const testing::TestParamInfo<Case>& info) {
    return CaseIdentifier(std::string_view(info.param.*member), info.index);
  };
}

}  // namespace test
