/*
 * Builds both keychains from a world's description and keeps them as one property list, loaded and
 * written whole. Create converts the specs with FromSpec, serialises them with ToText and writes
 * the result beside a newly made lock file. Read and Update take that lock first, then Load the
 * list into a KeychainsState of their own and pass it to the callback, so no contents are cached
 * between calls. KeychainToPlist and KeychainFromPlist must agree on each key name and value type,
 * because a mismatch in a required field makes every later Load fail.
 */
#include "sim/world/KeychainStore.h"

#include <fcntl.h>
#include <unistd.h>

#include "port/cf/CFData.h"
#include "sim/world/PlistValues.h"
#include "sim/world/SimRoot.h"

namespace sim {
namespace {

constexpr const char* kFile = "/keychains.plist";
constexpr const char* kLock = "/keychains.lock";

// The four attributes a world item may give, in their order.
constexpr uint32_t kLabel = 0x6C61626C;        // 'labl'
constexpr uint32_t kDescription = 0x64657363;  // 'desc'
constexpr uint32_t kAccount = 0x61636374;      // 'acct'
constexpr uint32_t kService = 0x73766365;      // 'svce'

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Ids are given in spec order starting from the default nextId of 1, so two items get 1 and 2 and
// nextId is left at 3 for the next item added.
StoredKeychain FromSpec(const WorldKeychain& spec) {
  StoredKeychain keychain;
  keychain.locked = spec.locked;
  keychain.unlockAnswer = spec.unlockAnswer;
  for (const WorldKeychainItem& itemSpec : spec.items) {
    StoredKeychainItem item;
    item.id = keychain.nextId++;
    item.itemClass = kGenericPasswordClass;
    // The pairs point at the spec's strings instead of copying them. An empty string leaves its
    // attribute out altogether: an item with only a label and an account gets two attributes, not
    // four.
    for (const auto& [tag, value] : {std::pair<uint32_t, const std::string*>{kLabel, &itemSpec.label},
                                     {kDescription, &itemSpec.description},
                                     {kAccount, &itemSpec.account},
                                     {kService, &itemSpec.service}})
      if (!value->empty()) item.attributes.emplace_back(tag, Bytes(*value));
    item.secret = Bytes(itemSpec.password);
    // The label serves as the access description too, while trustedApplications stays empty for
    // items that come from a spec.
    item.accessDescription = itemSpec.label;
    keychain.items.push_back(std::move(item));
  }
  return keychain;
}

cf::Owned<cf::CFDataRef> Data(const std::vector<uint8_t>& bytes) {
  return cf::Owned<cf::CFDataRef>(cf::CFDataCreate(nullptr, bytes.data(), static_cast<cf::CFIndex>(bytes.size())));
}

// A value of another type gives no bytes, just as empty data does, so callers cannot tell the two
// apart.
std::vector<uint8_t> BytesOf(cf::CFTypeRef value) {
  if (cf::CFGetTypeID(value) != cf::CFDataGetTypeID()) return {};
  return static_cast<cf::CFDataRef>(value)->Bytes();
}

Dictionary KeychainToPlist(const StoredKeychain& keychain) {
  Dictionary entry = NewDictionary();
  SetBoolean(entry.Get(), "Locked", keychain.locked);
  SetString(entry.Get(), "UnlockAnswer", keychain.unlockAnswer);
  SetInteger(entry.Get(), "Prompts", keychain.prompts);
  SetInteger(entry.Get(), "NextId", keychain.nextId);
  auto items = NewArray();
  for (const StoredKeychainItem& item : keychain.items) {
    Dictionary itemEntry = NewDictionary();
    SetInteger(itemEntry.Get(), "Id", item.id);
    SetInteger(itemEntry.Get(), "Class", item.itemClass);
    auto attributes = NewArray();
    // Attributes are saved as an array of Tag and Value pairs, which keeps their order and would
    // keep a repeated tag; a dictionary keyed by tag would do neither.
    for (const auto& [tag, bytes] : item.attributes) {
      Dictionary attribute = NewDictionary();
      SetInteger(attribute.Get(), "Tag", tag);
      SetValue(attribute.Get(), "Value", Data(bytes).Get());
      cf::CFArrayAppendValue(attributes.Get(), attribute.Get());
    }
    SetValue(itemEntry.Get(), "Attributes", attributes.Get());
    SetValue(itemEntry.Get(), "Secret", Data(item.secret).Get());
    SetString(itemEntry.Get(), "AccessDescription", item.accessDescription);
    SetStrings(itemEntry.Get(), "TrustedApplications", item.trustedApplications);
    cf::CFArrayAppendValue(items.Get(), itemEntry.Get());
  }
  SetValue(entry.Get(), "Items", items.Get());
  return entry;
}

// Strict about the fields that identify and structure a keychain, lenient about an item's secret,
// description and applications, which fall back to empty. After a false result the output may be
// partly filled, so it has to be discarded, as Read and Update do.
bool KeychainFromPlist(cf::CFDictionaryRef entry, StoredKeychain& keychain) {
  auto locked = BooleanOf(entry, "Locked");
  auto answer = StringOf(entry, "UnlockAnswer");
  auto prompts = IntegerOf(entry, "Prompts");
  auto nextId = IntegerOf(entry, "NextId");
  cf::CFArrayRef items = ArrayOf(entry, "Items");
  // Checked before the output is reset, so a failure here leaves the caller's keychain untouched.
  if (!locked || !answer || !prompts || !nextId || !items) return false;
  keychain = StoredKeychain();
  keychain.locked = *locked;
  keychain.unlockAnswer = *answer;
  keychain.prompts = *prompts;
  keychain.nextId = *nextId;
  for (cf::CFTypeRef value : items->Values()) {
    if (cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID()) return false;
    auto itemEntry = static_cast<cf::CFDictionaryRef>(value);
    StoredKeychainItem item;
    auto id = IntegerOf(itemEntry, "Id");
    auto itemClass = IntegerOf(itemEntry, "Class");
    cf::CFArrayRef attributes = ArrayOf(itemEntry, "Attributes");
    if (!id || !itemClass || !attributes) return false;
    item.id = *id;
    // Plist integers are read as 64-bit signed values; a 32-bit code written by KeychainToPlist
    // survives the trip and is narrowed back unchanged.
    item.itemClass = static_cast<uint32_t>(*itemClass);
    for (cf::CFTypeRef attributeValue : attributes->Values()) {
      if (cf::CFGetTypeID(attributeValue) != cf::CFDictionaryGetTypeID()) return false;
      auto attribute = static_cast<cf::CFDictionaryRef>(attributeValue);
      auto tag = IntegerOf(attribute, "Tag");
      if (!tag) return false;
      item.attributes.emplace_back(static_cast<uint32_t>(*tag), BytesOf(ValueOf(attribute, "Value")));
    }
    item.secret = BytesOf(ValueOf(itemEntry, "Secret"));
    item.accessDescription = StringOf(itemEntry, "AccessDescription").value_or("");
    // One entry that is not a string empties the whole list, because StringsOf then returns
    // nothing.
    item.trustedApplications = StringsOf(ArrayOf(itemEntry, "TrustedApplications")).value_or(std::vector<std::string>());
    keychain.items.push_back(std::move(item));
  }
  return true;
}

std::string ToText(const KeychainsState& state) {
  Dictionary root = NewDictionary();
  SetValue(root.Get(), "System", KeychainToPlist(state.system).Get());
  SetValue(root.Get(), "Login", KeychainToPlist(state.login).Get());
  return ToXml(root.Get());
}

// Any failure is reported only as false, and the parser's message is dropped. The login keychain
// is parsed only once the system one has succeeded.
bool Load(const std::string& file, KeychainsState& state) {
  std::string xml, error;
  if (!ReadWholeFile(file, xml)) return false;
  cf::Owned<cf::CFPropertyListRef> plist = FromXml(xml, error);
  if (cf::CFGetTypeID(plist.Get()) != cf::CFDictionaryGetTypeID()) return false;
  auto root = static_cast<cf::CFDictionaryRef>(plist.Get());
  cf::CFDictionaryRef system = DictionaryOf(root, "System");
  cf::CFDictionaryRef login = DictionaryOf(root, "Login");
  return system && login && KeychainFromPlist(system, state.system) && KeychainFromPlist(login, state.login);
}

}  // namespace

bool KeychainStore::Create(const std::string& root, const World& world) {
  KeychainsState state;
  state.system = FromSpec(world.systemKeychain);
  state.login = FromSpec(world.loginKeychain);
  const std::string text = ToText(state);
  // O_EXCL makes this fail when the lock file already exists, so Create on a root that has one
  // returns false before it writes the keychains.
  const int lock = open((root + kLock).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  const bool closed = close(lock) == 0;
  return closed && !text.empty() && WriteFileAtomically(root + kFile, text);
}

// The lock is a local, so the reader runs while it is held. The state is gone once Read returns,
// so the reader must copy what it wants to keep. False means the reader was not called.
bool KeychainStore::Read(const std::function<void(const KeychainsState&)>& reader) const {
  int error = 0;
  auto lock = FileLock::Acquire(m_root + kLock, false, true, error);
  KeychainsState state;
  if (!lock || !Load(m_root + kFile, state)) return false;
  reader(state);
  return true;
}

// True means the transaction went through, not that anything changed: a writer that returns false
// leaves the file as it was, and Update still returns true.
bool KeychainStore::Update(const std::function<bool(KeychainsState&)>& writer) const {
  int error = 0;
  auto lock = FileLock::Acquire(m_root + kLock, true, true, error);
  KeychainsState state;
  // Loading only after the exclusive lock is held makes each change build on the last saved one
  // instead of overwriting it.
  if (!lock || !Load(m_root + kFile, state)) return false;
  if (!writer(state)) return true;
  const std::string text = ToText(state);
  // An empty text means serialising failed; refusing it keeps the existing file from being
  // replaced by an empty one.
  return !text.empty() && WriteFileAtomically(m_root + kFile, text);
}

}  // namespace sim
