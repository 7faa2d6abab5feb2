#pragma once
// Reading the small files the stand-ins answer from (a line of a DMI or
// sysfs file, a short property list, the mount table).

#include <cstddef>
#include <string>

#include "port/cf/CFString.h"

namespace host {

enum class LastLink { Follow, Refuse };

// The whole file into contents; false when it cannot be opened or read, or
// holds more than `limit` bytes (contents then holds what was read). With
// LastLink::Refuse a symbolic link in the path's last place is not opened.
bool ReadSmallFile(const std::string& path, std::string& contents, size_t limit = 1 << 20,
                   LastLink lastLink = LastLink::Follow);

// The value under `key` of the dictionary that an XML property-list
// file holds; the caller releases it. Null when the file is missing or too
// large, is not a property list or not a dictionary, or lacks the key.
cf::CFTypeRef CopyPropertyListFileValue(const std::string& path, const std::string& key);

// A new string of UTF-8 text read from the system (a folder name, a mount
// point); the caller releases it. Bytes that are not UTF-8 become U+FFFD,
// one for each, so a name is never lost whole.
cf::CFStringRef CreateStringFromSystemText(const std::string& text);

}  // namespace host
