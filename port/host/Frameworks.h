#pragma once
// The map from Mac framework paths (frameworks loaded at run time) to the .so
// files this project builds in their place. A mapped path opens its mapped
// file; an unmapped Mac framework path loads nothing.

#include <string>

namespace host {

// True for the Mac's framework and library paths: under "/System/Library/",
// with a "*.framework" component, or a ".dylib" name.
bool IsMacFrameworkPath(const std::string& path);

// Adds or replaces an entry (tests and the simulated host register here).
void RegisterFramework(const std::string& macPath, const std::string& soPath);
void UnregisterFramework(const std::string& macPath);
void ClearFrameworks();

// The file to open for path: the mapped file for a mapped path, empty for an
// unmapped Mac framework path, the path itself otherwise.
std::string ResolveFramework(const std::string& path);

// dlopen through the map; null for an unmapped Mac framework path. After
// loading a mapped path it hands the library the service lookup below when
// the library exports kFrameworkAttachSymbol.
void* OpenFramework(const std::string& path, int mode);

// Services: entry points of this process that a virtual framework calls
// back into (it has no simulated host of its own: a .so of ours that linked
// one would hold a second, empty copy). The simulated host registers them.
void RegisterFrameworkService(const std::string& name, void* entry);
void UnregisterFrameworkService(const std::string& name);
// Null when none is registered under the name (or name is null).
void* FindFrameworkService(const char* name);

// extern "C" void tcs_framework_attach(FrameworkServiceLookup lookup)
inline constexpr const char* kFrameworkAttachSymbol = "tcs_framework_attach";
using FrameworkServiceLookup = void* (*)(const char* name);
using FrameworkAttach = void (*)(FrameworkServiceLookup lookup);

}  // namespace host
