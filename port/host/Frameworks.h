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

// dlopen through the map; null for an unmapped Mac framework path.
void* OpenFramework(const std::string& path, int mode);

}  // namespace host
