#include "platform/system/DynLib.h"

#include <dlfcn.h>

#include <string>

#include "platform/system/AsciiText.h"
#include "platform/system/Trace.h"
#include "port/host/Frameworks.h"

namespace Ryx {

using Internal::AsciiText;

struct DynLib::Record {
  Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  // The last copy has gone.
  ~Record() {
    if (handle != nullptr && host::CloseFramework(handle) != 0) Trace(LogLevel::Error, "Failed to unload library: %1", path);
  }

  String path;
  void* handle = nullptr;
};

DynLib::DynLib(const String& path) : m_record(RefCounted<Record>::Make()) {
  // The Mac's mode value 4 is RTLD_LOCAL alone; Linux also needs a binding mode.
  m_record->handle = host::OpenFramework(AsciiText(path), RTLD_LAZY | RTLD_LOCAL);
  if (m_record->handle == nullptr) {
    Trace(LogLevel::Error, "Failed to load library: %1", path);
    return;
  }
  m_record->path = path;
}

DynLib::DynLib(const DynLib& other) = default;
DynLib& DynLib::operator=(const DynLib& other) = default;
DynLib::~DynLib() = default;

void* DynLib::GetHandle() const { return m_record.IsNull() ? nullptr : m_record->handle; }

void* DynLib::GetSymbol(const char* name) const {
  if (m_record.IsNull() || m_record->handle == nullptr || name == nullptr) return nullptr;
  // Through the framework map, which knows what a simulated framework lacks.
  return host::FrameworkSymbol(m_record->handle, name);
}

void* DynLib::GetSymbol(const String& name) const {
  const std::string text = AsciiText(name);
  if (text.empty()) return nullptr;
  return GetSymbol(text.c_str());
}

String DynLib::GetPath() const { return m_record.IsNull() ? String() : m_record->path; }

}  // namespace Ryx
