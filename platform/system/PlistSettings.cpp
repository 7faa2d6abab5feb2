/*
 * Keeps settings in an XML property-list file whose top level is a dictionary. Loading copies the
 * dictionary into a record shared by the copies of a handle; reads use that copy, and a change
 * that succeeds is written to disk as a whole file before the setter returns. The static methods
 * that take a path load the file anew for one operation. The settings class wraps a loaded file
 * and gives fixed defaults for missing values.
 */
#include "platform/system/PlistSettings.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/CFRef.h"
#include "platform/system/DescriptorIo.h"
#include "platform/system/File.h"
#include "platform/system/FileSystemInternal.h"
#include "platform/system/Folder.h"
#include "port/cf/CFPropertyListWriter.h"

namespace Ryx {

namespace {

using namespace cf;

// Kept short enough that the temporary name stays within NAME_MAX.
constexpr size_t kMaxTempStem = 200;

// Writes a temporary file beside the target, syncs it and renames it over
// the target, so that the old file stays whole until the new one is complete.
// The file is created 0600: it holds the user's answers.
bool ReplaceFile(const String& path, const uint8_t* data, size_t length) {
  const std::string target = Internal::Utf8Path(path);
  // A path that ends in "/" names no file to replace.
  if (target.empty() || target.back() == '/') return false;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = target.substr(folder.size());
  // For "/a/b.plist" the pattern is "/a/.b.plist.XXXXXX". The same folder keeps both names on one
  // file system, which rename requires.
  std::string temp = folder + "." + name.substr(0, kMaxTempStem) + ".XXXXXX";
  // The X's are replaced inside temp itself, so the rename and unlink below use the real name.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  bool done = Internal::WriteFully(fd, data, length) && fsync(fd) == 0;
  // A late write error may show up only at close, so its result counts as well.
  if (close(fd) != 0) done = false;
  if (!done || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  // Makes the rename itself durable; the new file is in place either way.
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// The types a setter accepts. Arrays, dictionaries and dates are refused, although a loaded file
// may contain them and GetValue hands them out.
bool IsStorable(CFTypeRef value) {
  const CFTypeID type = CFGetTypeID(value);
  return type == CFStringGetTypeID() || type == CFDataGetTypeID() || type == CFNumberGetTypeID() ||
         type == CFBooleanGetTypeID();
}

// Returns a new number that the caller must release.
CFNumberRef MakeInt(int value) { return CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value); }

// Puts the entries of source back into target, in their order.
void RestoreEntries(CFMutableDictionaryRef target, CFDictionaryRef source) {
  // Refills the same object instead of swapping it, so pointers handed out by GetDictionary keep
  // showing the record's dictionary.
  CFDictionaryRemoveAllValues(target);
  for (const auto& [key, value] : source->Entries()) CFDictionarySetValue(target, key, value);
}

}  // namespace

// ---- PlistFile

struct PlistFile::Record {
  // Takes over the caller's reference to values without retaining it; the destructor releases it.
  Record(String filePath, CFMutableDictionaryRef values) : path(std::move(filePath)), dictionary(values) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() { CFRelease(dictionary); }

  String path;
  CFMutableDictionaryRef dictionary;
};

PlistFile::PlistFile() = default;
PlistFile::PlistFile(const PlistFile& other) = default;
PlistFile& PlistFile::operator=(const PlistFile& other) = default;
PlistFile::~PlistFile() = default;

// The handle stays null unless the content parses and its top level is a dictionary. With create
// set, content that fails this test is replaced by an empty list, just as a missing file is made.
PlistFile PlistFile::Load(const String& path, bool create) {
  PlistFile result;
  if (path.IsEmpty()) return result;
  const ByteArray bytes = File::ReadAll(path);
  CFStringRef error = nullptr;
  CFRef<CFPropertyListRef> plist(CFPropertyListCreateFromXMLBytes(bytes.ConstData(), bytes.Length(), &error));
  // Noted before the release, after which error must not be used.
  const bool parsed = error == nullptr;
  CFRelease(error);
  if (parsed && CFGetTypeID(plist) == CFDictionaryGetTypeID()) {
    // The parsed list goes away with this call, so the record gets a mutable copy of its own.
    result.m_record = RefCounted<Record>::Make(
        path, CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(plist.Get())));
    return result;
  }
  // The second load passes false, so the recursion goes one level deep at most.
  if (create && CreateEmpty(path)) return Load(path, false);
  return result;
}

bool PlistFile::ContainsKey(const String& key) const {
  return !IsNull() && CFDictionaryContainsKey(m_record->dictionary, key.ToCFString());
}

// The result is borrowed: the caller does not release it, and retains it if it must outlive the
// entry or the handle.
CFTypeRef PlistFile::GetValue(const String& key, CFTypeRef defaultValue) const {
  CFTypeRef value = IsNull() ? nullptr : CFDictionaryGetValue(m_record->dictionary, key.ToCFString());
  return value ? value : defaultValue;
}

CFDictionaryRef PlistFile::GetDictionary() const { return IsNull() ? nullptr : m_record->dictionary; }

// A value of another type gives the default, as a missing key does; numbers are not turned into
// text.
String PlistFile::GetString(const String& key, const String& defaultValue) const {
  CFTypeRef value = GetValue(key, nullptr);
  return CFGetTypeID(value) == CFStringGetTypeID() ? String::FromCFString(static_cast<CFStringRef>(value))
                                                   : defaultValue;
}

int PlistFile::GetInt(const String& key, int defaultValue) const {
  CFTypeRef value = GetValue(key, nullptr);
  const CFTypeID type = CFGetTypeID(value);
  // Files written elsewhere may hold true or false where SetValue stores 1 or 0, so both forms
  // read alike.
  if (type == CFBooleanGetTypeID()) return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
  int number = 0;
  // A number that CFNumberGetValue reports as not converted falls through to the default.
  if (type == CFNumberGetTypeID() && CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberIntType, &number))
    return number;
  return defaultValue;
}

// An empty result can mean a missing key, a value of another type or stored data of length 0.
ByteArray PlistFile::GetData(const String& key) const {
  CFTypeRef value = GetValue(key, nullptr);
  return CFGetTypeID(value) == CFDataGetTypeID() ? ByteArray::FromCFData(static_cast<CFDataRef>(value))
                                                 : ByteArray();
}

Array<String> PlistFile::Keys() const {
  Array<String> keys;
  if (IsNull()) return keys;
  // Keys that are not strings are skipped, so the result may be shorter than the dictionary.
  for (const auto& entry : m_record->dictionary->Entries())
    if (CFGetTypeID(entry.first) == CFStringGetTypeID())
      keys.Append(String::FromCFString(static_cast<CFStringRef>(entry.first)));
  return keys;
}

bool PlistFile::Save() {
  if (IsNull()) return false;
  CFRef<CFDataRef> xml(CFPropertyListCreateXMLData(kCFAllocatorDefault, m_record->dictionary));
  // Without XML the existing file is left untouched.
  if (xml.Get() == nullptr) return false;
  return ReplaceFile(m_record->path, CFDataGetBytePtr(xml), static_cast<size_t>(CFDataGetLength(xml)));
}

// Sets an entry, or removes it when value is null, and saves the whole file. The entry changes in
// memory first, since Save writes the record's dictionary; if the save fails, the old entries are
// put back, so memory does not run ahead of the file.
bool PlistFile::SetValue(const String& key, CFTypeRef value) {
  if (IsNull()) return false;
  CFMutableDictionaryRef dictionary = m_record->dictionary;
  CFStringRef name = key.ToCFString();
  // Removing a key that is not there succeeds without writing the file.
  if (value == nullptr && !CFDictionaryContainsKey(dictionary, name)) return true;
  // Checked before anything changes, so a refused value needs no restoring.
  if (value != nullptr && !IsStorable(value)) return false;

  CFRef<CFDictionaryRef> before(CFDictionaryCreateCopy(kCFAllocatorDefault, dictionary));
  if (value == nullptr) {
    CFDictionaryRemoveValue(dictionary, name);
  } else if (CFGetTypeID(value) == CFBooleanGetTypeID()) {
    // Booleans are stored as the numbers 1 and 0, so GetValue later returns a number, not the
    // boolean that was passed in.
    CFRef<CFNumberRef> number(MakeInt(CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0));
    CFDictionarySetValue(dictionary, name, number);
  } else {
    CFDictionarySetValue(dictionary, name, value);
  }
  if (Save()) return true;
  RestoreEntries(dictionary, before);
  return false;
}

bool PlistFile::SetString(const String& key, const String& value) { return SetValue(key, value.ToCFString()); }

bool PlistFile::SetInt(const String& key, int value) {
  CFRef<CFNumberRef> number(MakeInt(value));
  return SetValue(key, number);
}

bool PlistFile::SetData(const String& key, const ByteArray& value) {
  CFRef<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, value.ConstData(), value.Length()));
  return SetValue(key, data);
}

// A null handle counts as success, since there is nothing to remove; the setters return false for
// it.
bool PlistFile::Remove(const String& key) { return IsNull() || SetValue(key, nullptr); }

// ---- PlistFile by path

bool PlistFile::IsValid(const String& path) { return !Load(path, false).IsNull(); }

bool PlistFile::ContainsKey(const String& path, const String& key) { return Load(path, false).ContainsKey(key); }

Array<String> PlistFile::Keys(const String& path) { return Load(path, false).Keys(); }

CFTypeRef PlistFile::GetValue(const String& path, const String& key, CFTypeRef defaultValue) {
  // The temporary handle ends with this statement and may take the value with it, so the result is
  // retained first. The caller releases it, also when it is the default that was passed in.
  return CFRetain(Load(path, false).GetValue(key, defaultValue));
}

String PlistFile::GetString(const String& path, const String& key, const String& defaultValue) {
  return Load(path, false).GetString(key, defaultValue);
}

int PlistFile::GetInt(const String& path, const String& key, int defaultValue) {
  return Load(path, false).GetInt(key, defaultValue);
}

ByteArray PlistFile::GetData(const String& path, const String& key) { return Load(path, false).GetData(key); }

CFDictionaryRef PlistFile::GetDictionary(const String& path) {
  // Retained for the same reason as in GetValue by path; the caller owns this reference.
  return static_cast<CFDictionaryRef>(CFRetain(Load(path, false).GetDictionary()));
}

// Loads without creating: a file that is missing or does not parse is left alone and the result is
// true.
bool PlistFile::Remove(const String& path, const String& key) { return Load(path, false).Remove(key); }

bool PlistFile::SetValue(const String& path, const String& key, CFTypeRef value) {
  // The path setters create the file, and its folder if needed, before setting the value. If that
  // fails, the handle is null and the setter returns false.
  return Load(path, true).SetValue(key, value);
}

bool PlistFile::SetString(const String& path, const String& key, const String& value) {
  return Load(path, true).SetString(key, value);
}

bool PlistFile::SetInt(const String& path, const String& key, int value) {
  return Load(path, true).SetInt(key, value);
}

bool PlistFile::SetData(const String& path, const String& key, const ByteArray& value) {
  return Load(path, true).SetData(key, value);
}

bool PlistFile::CreateEmpty(const String& path) {
  // A valid file keeps its entries; anything else at this path is overwritten by the save below.
  if (IsValid(path)) return true;
  const int slash = path.IndexOf(U'/', -1, true);
  // A bare file name is refused, so creating a list needs a path with a folder. For "/a/b.plist"
  // the folder made is "/a/".
  if (slash < 0) return false;
  if (!Folder::Create(path.Substring(0, slash + 1))) return false;
  PlistFile empty;
  empty.m_record = RefCounted<Record>::Make(path, CFDictionaryCreateMutable(kCFAllocatorDefault, 0, nullptr, nullptr));
  return empty.Save();
}

// Deletes only a file that loads as a property list. For anything else it returns true and leaves
// the file where it is.
bool PlistFile::DeleteFile(const String& path) { return !IsValid(path) || File::Delete(path); }

// ---- PlistSettings

struct PlistSettings::Record {
  // The path is kept beside the file because the file handle may be null after a failed load, and
  // Delete still needs the path.
  PlistFile file;
  String path;
};

PlistSettings::PlistSettings() = default;

PlistSettings::PlistSettings(const String& path) {
  // A non-empty path gets a record even when the file can be neither loaded nor created. Reads
  // then give the empty defaults, and the setters return false.
  if (!path.IsEmpty()) m_record = RefCounted<Record>::Make(Record{PlistFile::Load(path, true), path});
}

PlistSettings PlistSettings::Open(const String& path) { return PlistSettings(path); }

PlistSettings::PlistSettings(const PlistSettings& other) = default;
PlistSettings& PlistSettings::operator=(const PlistSettings& other) = default;
PlistSettings::~PlistSettings() = default;

bool PlistSettings::HasKey(const String& key) const { return !IsNull() && m_record->file.ContainsKey(key); }

String PlistSettings::GetString(const String& key) const {
  return IsNull() ? String() : m_record->file.GetString(key, String());
}

int PlistSettings::GetInt(const String& key) const { return IsNull() ? 0 : m_record->file.GetInt(key, 0); }

// Any number other than 0 is true; a missing key or a value of another type is false.
bool PlistSettings::GetBool(const String& key) const { return GetInt(key) != 0; }

bool PlistSettings::SetString(const String& key, const String& value) {
  return !IsNull() && m_record->file.SetString(key, value);
}

bool PlistSettings::SetInt(const String& key, int value) { return !IsNull() && m_record->file.SetInt(key, value); }

bool PlistSettings::SetBool(const String& key, bool value) { return SetInt(key, value ? 1 : 0); }

// False for null settings, but true when only the file inside is null, as PlistFile::Remove has
// it.
bool PlistSettings::Remove(const String& key) { return !IsNull() && m_record->file.Remove(key); }

bool PlistSettings::Delete() {
  if (IsNull()) return false;
  const bool deleted = PlistFile::DeleteFile(m_record->path);
  // Released only after the deletion, because the path lives in the record. The handle is let go
  // even when the deletion failed.
  m_record.Release();
  return deleted;
}

}  // namespace Ryx
