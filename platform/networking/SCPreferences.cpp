/*
 * Wraps a system preferences session in a handle whose copies share one reference-counted record,
 * and with it the session, its lock and its pending changes. A handle without a record is null,
 * and its operations fail or return empty values. Changes are made through the raw session
 * reference, then committed and applied while the lock is held. The last handle to go releases
 * lock and session.
 */
#include "platform/networking/SCPreferences.h"

#include "platform/system/Trace.h"
#include "port/sc/SCError.h"

namespace Ryx::MacOsX {

struct SCPreferences::Record {
  Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  // The last handle has gone: a lock still held goes with it.
  ~Record() {
    if (locked) sc::SCPreferencesUnlock(preferences);
    cf::CFRelease(preferences);
  }

  sc::SCPreferencesRef preferences = nullptr;
  String name;
  bool locked = false;
};

namespace {

// Call straight after the failing operation: SCError holds only the latest status, which another
// call could replace. The format takes the status as %1 and its text as %2.
void TraceFailure(const char* format) {
  const int status = sc::SCError();
  Trace(LogLevel::Error, format, status, sc::SCErrorString(status));
}

}  // namespace

SCPreferences::SCPreferences() = default;

SCPreferences::SCPreferences(const String& name, bool lock) {
  if (name.IsEmpty()) return;
  sc::SCPreferencesRef preferences = sc::SCPreferencesCreate(cf::kCFAllocatorDefault, name.ToCFString(), nullptr);
  if (preferences == nullptr) return;
  m_record = RefCounted<Record>::Make();
  m_record->preferences = preferences;
  m_record->name = name;
  // A caller who asked for the lock gets either a locked session or a null handle, so testing
  // IsNull is enough.
  if (lock && !LockWait()) m_record.Release();
}

SCPreferences::SCPreferences(const SCPreferences& other) = default;
SCPreferences& SCPreferences::operator=(const SCPreferences& other) = default;
SCPreferences::~SCPreferences() = default;

sc::SCPreferencesRef SCPreferences::Get() const { return IsNull() ? nullptr : m_record->preferences; }

bool SCPreferences::IsLocked() const { return !IsNull() && m_record->locked; }

String SCPreferences::GetName() const { return IsNull() ? String() : m_record->name; }

bool SCPreferences::Lock(bool wait) {
  if (IsNull()) return false;
  // Locks do not nest. Copies share the flag, so a second Lock does nothing and a single Unlock
  // ends the lock for all of them.
  if (m_record->locked) return true;
  m_record->locked = sc::SCPreferencesLock(m_record->preferences, wait);
  if (!m_record->locked) TraceFailure("Failed to lock SCPreferences!\n\tSCError == %1, SCErrorString == \"%2\"");
  return m_record->locked;
}

bool SCPreferences::Unlock() {
  if (IsNull()) return false;
  if (!m_record->locked) return true;
  if (sc::SCPreferencesUnlock(m_record->preferences))
    m_record->locked = false;
  else
    TraceFailure("Failed to unlock SCPreferences!\n\tSCError == %1, SCErrorString == \"%2\"");
  // After a failed unlock the flag stays set, so the record's destructor tries once more.
  return !m_record->locked;
}

bool SCPreferences::Synchronize() {
  if (IsNull()) return false;
  // Changes not yet committed are lost here. The result says only that there was a session.
  sc::SCPreferencesSynchronize(m_record->preferences);
  return true;
}

bool SCPreferences::Commit() {
  if (!IsLocked()) return false;
  if (sc::SCPreferencesCommitChanges(m_record->preferences)) return true;
  TraceFailure("Failed to commit SCPreferences!\n\t  SCError == %1, SCErrorString == \"%2\"");
  return false;
}

bool SCPreferences::Apply() {
  if (!IsLocked()) return false;
  if (sc::SCPreferencesApplyChanges(m_record->preferences)) return true;
  TraceFailure("Failed to apply SCPreferences!\n\t  SCError == %1, SCErrorString == \"%2\"");
  return false;
}

// On success the caller owns both references and must release them; on failure both are null.
bool SCPreferences::FindService(const String& serviceId, sc::SCNetworkServiceRef& service,
                                sc::SCNetworkInterfaceRef& interface) const {
  service = nullptr;
  interface = nullptr;
  if (serviceId.IsEmpty() || IsNull()) return false;
  sc::SCNetworkServiceRef found = sc::SCNetworkServiceCopy(m_record->preferences, serviceId.ToCFString());
  if (found == nullptr) return false;
  sc::SCNetworkInterfaceRef itsInterface = sc::SCNetworkServiceGetInterface(found);
  if (itsInterface == nullptr) {
    cf::CFRelease(found);
    return false;
  }
  // The interface is only borrowed from the service, so it gets a reference of its own to match
  // the one the service copy came with.
  cf::CFRetain(itsInterface);
  service = found;
  interface = itsInterface;
  return true;
}

String SCPreferences::GetBsdName(const String& serviceId) const {
  sc::SCNetworkServiceRef service = nullptr;
  sc::SCNetworkInterfaceRef interface = nullptr;
  if (!FindService(serviceId, service, interface)) return String();
  // Converted to a String before the releases, since the name belongs to the interface.
  const String name = String::FromCFString(sc::SCNetworkInterfaceGetBSDName(interface));
  cf::CFRelease(interface);
  cf::CFRelease(service);
  return name;
}

// Uses a temporary session without a lock, as this only reads. An empty client name gives a null
// session and so an empty result.
String SCPreferences::GetBsdName(const String& serviceId, const String& clientName) {
  return SCPreferences(clientName, false).GetBsdName(serviceId);
}

}  // namespace Ryx::MacOsX

namespace Ryx::Networking {

// Commit stores the changes and Apply then brings the stored state into effect, so the order
// matters and a failed commit skips the apply. The by-value parameter shares the caller's record,
// so the caller's lock and changes are the ones used.
bool SaveSCPreferences(MacOsX::SCPreferences preferences) { return preferences.Commit() && preferences.Apply(); }

}  // namespace Ryx::Networking
