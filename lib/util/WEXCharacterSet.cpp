/*
 * Builds a character set as a sorted list without duplicates, which the binary search in contains
 * depends on; inversion merely flips its answer.
 */
#include "lib/util/WEXCharacterSet.h"

#include <algorithm>

namespace wex {

CharacterSet CharacterSet::withCharactersInString(const Ryx::String& text) {
  std::vector<char32_t> characters;
  const int length = text.Length();
  for (int i = 0; i < length;) {
    const char32_t c = text.CodePointAt(i);
    characters.push_back(c);
    // A supplementary code point takes up two string units, so both are skipped.
    i += Ryx::String::IsSupplementary(c) ? 2 : 1;
  }
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  return CharacterSet(std::move(characters), false);
}

bool CharacterSet::contains(char32_t c) const {
  return std::binary_search(m_characters.begin(), m_characters.end(), c) != m_inverted;
}

}  // namespace wex
