/*
 * Looks up keys in the user's property list and reduces shell-style files to a bare locale name;
 * neither path keeps state, and a missing folder or file comes back as null or empty.
 */
#include "port/host/Preferences.h"

#include "port/host/Folders.h"
#include "port/host/SmallFiles.h"

namespace host {

namespace {

// LANG of one shell-style assignment file ("LANG=de_DE.UTF-8", quotes allowed);
// the last assignment wins, as in a shell.
std::string LangOf(const std::string& path) {
  std::string text;
  if (!ReadSmallFile(path, text, 64 * 1024)) return std::string();
  std::string value;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    // The equals sign is part of the match, so LANGUAGE= lines are skipped.
    if (first == std::string::npos || line.compare(first, 5, "LANG=") != 0) continue;
    line = line.substr(first + 5);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    // Trailing blanks and a CR must be gone by now, or they would hide the closing quote. The size
    // check keeps a lone quote from matching itself.
    if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
        line.back() == line.front())
      line = line.substr(1, line.size() - 2);
    value = line;
  }
  value = value.substr(0, value.find_first_of(".@"));
  // Tested after the cut, so that C.UTF-8 is caught as C.
  if (value == "C" || value == "POSIX") return std::string();
  return value;
}

}  // namespace

std::string GlobalPreferencesPath() {
  const std::string folder = LocateFolder(kUserDomain, kPreferencesFolderType);
  return folder.empty() ? folder : folder + "/" + kGlobalPreferencesFileName;
}

cf::CFTypeRef CopyGlobalPreference(const std::string& key) {
  const std::string path = GlobalPreferencesPath();
  return path.empty() ? nullptr : CopyPropertyListFileValue(path, key);
}

std::string MachineLocaleName() {
  std::string name = LangOf(MachinePath("/etc/locale.conf"));
  // C or POSIX in the first file also counts as empty, so the second is still asked.
  if (name.empty()) name = LangOf(MachinePath("/etc/default/locale"));
  return name;
}

}  // namespace host
