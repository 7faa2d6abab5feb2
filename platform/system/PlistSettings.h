#pragma once
// Settings kept in XML property-list files whose top level is a dictionary.
// Every change rewrites the whole file at once: a temporary file in the same
// folder (0600, synced) is renamed over the old one, so a failed save leaves
// the old file whole and the old value in memory. No locks: one thread at a
// time per store. Nothing here logs.

#include "platform/core/Array.h"
#include "platform/core/ByteArray.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"
#include "port/cf/CFDictionary.h"

namespace Ryx {

// A shared in-memory copy of one property-list file. Values written through
// it are strings, data and 32-bit integers; a boolean is stored as the
// integer 0 or 1. Other kinds read from a file count as missing.
class PlistFile {
 public:
  PlistFile();  // null
  PlistFile(const PlistFile& other);
  PlistFile& operator=(const PlistFile& other);
  ~PlistFile();

  // The file's dictionary. A file that is missing or does not hold a
  // dictionary is replaced by an empty one when create is true (its folder
  // made when missing); otherwise, and when that fails, the null handle.
  static PlistFile Load(const String& path, bool create);
  bool IsNull() const { return m_record.IsNull(); }

  bool ContainsKey(const String& key) const;
  // The stored value (not retained), or the default.
  cf::CFTypeRef GetValue(const String& key, cf::CFTypeRef defaultValue) const;
  // Not retained; null for the null handle.
  cf::CFDictionaryRef GetDictionary() const;
  String GetString(const String& key, const String& defaultValue) const;
  // A boolean gives 0 or 1; a number that is not an int without loss, or any
  // other kind, gives the default.
  int GetInt(const String& key, int defaultValue) const;
  ByteArray GetData(const String& key) const;
  // In the dictionary's order.
  Array<String> Keys() const;

  bool Save();
  // A string, data, number or boolean (stored as 0 or 1); null removes the
  // key. Anything else gives false and changes nothing. When the save fails
  // the dictionary is put back as it was and the result is false.
  bool SetValue(const String& key, cf::CFTypeRef value);
  bool SetString(const String& key, const String& value);
  bool SetInt(const String& key, int value);
  bool SetData(const String& key, const ByteArray& value);
  // True when the key is missing (nothing saved) or the handle is null.
  bool Remove(const String& key);

  // One-shot operations that load the file for the call. The readers never
  // create it; the writers do.
  static bool IsValid(const String& path);
  static bool ContainsKey(const String& path, const String& key);
  static Array<String> Keys(const String& path);
  // Retained for the caller (the value or the default).
  static cf::CFTypeRef GetValue(const String& path, const String& key, cf::CFTypeRef defaultValue);
  static String GetString(const String& path, const String& key, const String& defaultValue);
  static int GetInt(const String& path, const String& key, int defaultValue);
  static ByteArray GetData(const String& path, const String& key);
  // Retained for the caller; null when the file does not load.
  static cf::CFDictionaryRef GetDictionary(const String& path);
  static bool Remove(const String& path, const String& key);
  static bool SetValue(const String& path, const String& key, cf::CFTypeRef value);
  static bool SetString(const String& path, const String& key, const String& value);
  static bool SetInt(const String& path, const String& key, int value);
  static bool SetData(const String& path, const String& key, const ByteArray& value);

  // True when the path already holds a dictionary (left as it is) or an
  // empty one could be saved there. The path must hold a "/".
  static bool CreateEmpty(const String& path);
  // True when there is nothing to delete (the path does not load).
  static bool DeleteFile(const String& path);

 private:
  struct Record;
  RefCounted<Record> m_record;
};

// The handle the application keeps for one settings file: opened (and if need
// be created) once. Reads on a null handle, or one whose file could be neither
// loaded nor created, give their defaults; writes give false.
class PlistSettings {
 public:
  PlistSettings();  // null
  // The null handle for an empty path.
  explicit PlistSettings(const String& path);
  static PlistSettings Open(const String& path);
  PlistSettings(const PlistSettings& other);
  PlistSettings& operator=(const PlistSettings& other);
  ~PlistSettings();

  bool IsNull() const { return m_record.IsNull(); }

  bool HasKey(const String& key) const;
  String GetString(const String& key) const;
  int GetInt(const String& key) const;
  bool GetBool(const String& key) const;  // GetInt is not 0

  bool SetString(const String& key, const String& value);
  bool SetInt(const String& key, int value);
  // Stored as the integer 0 or 1.
  bool SetBool(const String& key, bool value);
  // True when the key is not there, also when the file is null; false for
  // the null handle.
  bool Remove(const String& key);
  // Deletes the file; the handle becomes null. False for the null handle.
  bool Delete();

 private:
  struct Record;
  RefCounted<Record> m_record;
};

}  // namespace Ryx
