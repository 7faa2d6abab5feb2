#pragma once
// A string table: the "LocalizableString" entries (RcFileId, BaseText) under
// the root "LocalizableStrings" of a Strings.wxs file. Texts are stored
// normalised: <LineBreak/> and CR LF become LF, and every "%s" or "%<digits>"
// placeholder becomes "%@", taken in order.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/String.h"

class WXSFile {
 public:
  // Null for a missing or unreadable file and for malformed XML.
  static std::unique_ptr<WXSFile> FromPath(const Ryx::String& path);
  static std::unique_ptr<WXSFile> FromData(const std::string& bytes);

  // The stored text; nothing when the key is absent.
  std::optional<Ryx::String> LocalizedStringForName(const Ryx::String& key) const;
  // The text with every "&" (a control title's mnemonic marker) removed.
  std::optional<Ryx::String> ControlTitleStringForName(const Ryx::String& key) const;
  std::optional<Ryx::String> ControlTitleStringForId(unsigned id) const;

  // The normalisation applied to every text on load.
  static std::string SanitizeString(const std::string& text);

  size_t Count() const { return m_strings.size(); }

 private:
  WXSFile() = default;
  std::map<std::string, std::string> m_strings;  // UTF-8 key -> UTF-8 text
};
