/*
 * Decides what to execute for a path, from a process-wide table guarded by one mutex. Registration
 * and lookup pass the path through the same lexical clean-up, so different spellings meet at one
 * key. A lookup tries the table first and the system-folder rule second, and copies the entry out
 * so that its provider can run without the lock.
 */
#include "port/host/Programs.h"

#include <map>
#include <mutex>
#include <vector>

namespace host {
namespace {

struct Entry {
  std::string program;
  LeadingArguments leadingArguments;
};

struct ProgramMap {
  std::mutex mutex;
  std::map<std::string, Entry> entries;  // cleaned Mac path -> stand-in
};

ProgramMap& Map() {
  // Built on first use, so code that registers during static initialisation elsewhere finds it
  // ready.
  static ProgramMap map;
  return map;
}

// Folds "//", "/./" and "/../" of an absolute path; other paths stay as they are.
std::string Clean(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::vector<std::string> names;
  std::string::size_type start = 1;
  while (start <= path.size()) {
    std::string::size_type end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (name == "..") {
      // At the root there is nothing to drop and the name is ignored: /../bin//ls gives /bin/ls.
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::string cleaned;
  for (const std::string& name : names) cleaned += "/" + name;
  return cleaned.empty() ? "/" : cleaned;
}

bool InFolder(const std::string& path, const char* folder) {
  // The added slash keeps /binary/x out of /bin, and the size test keeps the bare folder from
  // counting as inside itself.
  const std::string prefix = std::string(folder) + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool IsMacToolPath(const std::string& path) {
  static const char* const kSystemFolders[] = {"/bin",      "/sbin",        "/usr/bin",
                                               "/usr/sbin", "/usr/libexec", "/System"};
  const std::string cleaned = Clean(path);
  if (cleaned == "/bin/sh" || cleaned == "/bin/bash") return false;
  for (const char* folder : kSystemFolders)
    if (InFolder(cleaned, folder)) return true;
  return false;
}

void RegisterProgram(const std::string& macPath, const std::string& programPath,
                     LeadingArguments leadingArguments) {
  ProgramMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  map.entries[Clean(macPath)] = Entry{programPath, std::move(leadingArguments)};
}

void UnregisterProgram(const std::string& macPath) {
  ProgramMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  // A system tool removed here resolves to an empty string from then on, not to the real program.
  map.entries.erase(Clean(macPath));
}

void ClearPrograms() {
  ProgramMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  map.entries.clear();
}

std::string ResolveProgram(const std::string& path) {
  std::vector<std::string> leadingArguments;
  return ResolveProgram(path, leadingArguments);
}

std::string ResolveProgram(const std::string& path, std::vector<std::string>& leadingArguments) {
  // Cleared first, so a reused vector carries no arguments over from an earlier call.
  leadingArguments.clear();
  const std::string cleaned = Clean(path);
  Entry entry;
  bool mapped = false;
  {
    ProgramMap& map = Map();
    std::lock_guard<std::mutex> guard(map.mutex);
    auto found = map.entries.find(cleaned);
    if (found != map.entries.end()) {
      entry = found->second;
      mapped = true;
    }
  }
  // The caller's own spelling is returned, not the cleaned one: folding ".." can name another file
  // when the path runs through a symlink.
  if (!mapped) return IsMacToolPath(cleaned) ? std::string() : path;
  // Outside the lock: the provider may ask other seams.
  if (entry.leadingArguments) leadingArguments = entry.leadingArguments();
  return entry.program;
}

}  // namespace host
