#pragma once
// A set of characters (code points): the characters of a text, or every
// character except those (the inverted form; the inverted empty set holds all).

#include <vector>

#include "platform/core/String.h"

namespace wex {

class CharacterSet {
 public:
  CharacterSet() = default;  // empty
  static CharacterSet withCharactersInString(const Ryx::String& text);
  static CharacterSet all() { return CharacterSet({}, true); }

  bool contains(char32_t c) const;
  bool isInverted() const { return m_inverted; }
  // The listed characters in ascending order (those left out when inverted).
  const std::vector<char32_t>& characters() const { return m_characters; }
  CharacterSet inverted() const { return CharacterSet(m_characters, !m_inverted); }

  bool operator==(const CharacterSet&) const = default;

 private:
  CharacterSet(std::vector<char32_t> characters, bool inverted)
      : m_characters(std::move(characters)), m_inverted(inverted) {}

  std::vector<char32_t> m_characters;
  bool m_inverted = false;
};

}  // namespace wex
