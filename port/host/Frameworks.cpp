/*
 * Redirects library loading: a table turns a Mac path into a local shared object, and dlopen runs
 * only on what that lookup yields. After the load, OpenFramework passes the library a function
 * pointer through which it can ask this process for named entry points. Both tables sit in one
 * mutex-guarded object, and an entry has to be registered before the open or lookup that depends
 * on it.
 */
#include "port/host/Frameworks.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace host {
namespace {

// One mutex guards both tables, but ClearFrameworks empties only entries and leaves services in
// place.
struct FrameworkMap {
  std::mutex mutex;
  std::map<std::string, std::string> entries;
  std::map<std::string, void*> services;
};

FrameworkMap& Map() {
  static FrameworkMap map;
  return map;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool IsMacFrameworkPath(const std::string& path) {
  if (path.rfind("/System/Library/", 0) == 0) return true;
  if (EndsWith(path, ".dylib") || EndsWith(path, ".framework")) return true;
  return path.find(".framework/") != std::string::npos;
}

void RegisterFramework(const std::string& macPath, const std::string& soPath) {
  FrameworkMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  map.entries[macPath] = soPath;
}

void UnregisterFramework(const std::string& macPath) {
  FrameworkMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  map.entries.erase(macPath);
}

void ClearFrameworks() {
  FrameworkMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  map.entries.clear();
}

std::string ResolveFramework(const std::string& path) {
  {
    FrameworkMap& map = Map();
    std::lock_guard<std::mutex> guard(map.mutex);
    // The table is asked before the path is classified, so a mapped entry wins even for an
    // ordinary path.
    auto found = map.entries.find(path);
    if (found != map.entries.end()) return found->second;
  }
  // Nothing real may stand in for a Mac framework we do not simulate.
  return IsMacFrameworkPath(path) ? std::string() : path;
}

void* OpenFramework(const std::string& path, int mode) {
  const std::string file = ResolveFramework(path);
  if (file.empty()) return nullptr;
  void* handle = dlopen(file.c_str(), mode);
  // A path that resolved to itself is loaded without the attach call. The map's mutex is free
  // again here, so the attach function may call FindFrameworkService at once.
  if (handle != nullptr && file != path) {
    if (auto attach = reinterpret_cast<FrameworkAttach>(dlsym(handle, kFrameworkAttachSymbol)))
      attach(&FindFrameworkService);
  }
  return handle;
}

void RegisterFrameworkService(const std::string& name, void* entry) {
  FrameworkMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  map.services[name] = entry;
}

void UnregisterFrameworkService(const std::string& name) {
  FrameworkMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  map.services.erase(name);
}

void* FindFrameworkService(const char* name) {
  // Checked first because building the std::string key from a null pointer is undefined.
  if (name == nullptr) return nullptr;
  FrameworkMap& map = Map();
  std::lock_guard<std::mutex> guard(map.mutex);
  auto found = map.services.find(name);
  return found == map.services.end() ? nullptr : found->second;
}

}  // namespace host
