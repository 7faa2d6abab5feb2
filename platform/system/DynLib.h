#pragma once
// A shared library or framework loaded at run time. Mac framework paths are
// looked up in the framework map (port/host/Frameworks.h). Copies share one
// handle; the library is closed when the last copy goes.

#include "platform/core/RefCounted.h"
#include "platform/core/String.h"

namespace Ryx {

class DynLib {
 public:
  // Loads path (ASCII). A library that does not load gives an object with a
  // null handle and traces "Failed to load library: %1".
  explicit DynLib(const String& path);
  DynLib(const DynLib& other);
  DynLib& operator=(const DynLib& other);
  virtual ~DynLib();

  // Null when the library did not load.
  void* GetHandle() const;
  // Null when not loaded or the symbol is missing.
  void* GetSymbol(const char* name) const;
  void* GetSymbol(const String& name) const;
  // The path given, empty when loading failed.
  String GetPath() const;

 private:
  struct Record;
  RefCounted<Record> m_record;
};

}  // namespace Ryx
