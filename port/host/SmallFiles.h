#pragma once
// Reading the small files the stand-ins answer from (a line of a DMI or
// sysfs file, a short property list, the mount table).

#include <cstddef>
#include <string>

#include "port/cf/CFType.h"

namespace host {

// The whole file into contents; false when it cannot be opened or read, or
// holds more than `limit` bytes (contents then holds what was read).
bool ReadSmallFile(const std::string& path, std::string& contents, size_t limit = 1 << 20);

// The value under `key` (ASCII) of the dictionary that an XML property-list
// file holds; the caller releases it. Null when the file is missing or too
// large, is not a property list or not a dictionary, or lacks the key.
cf::CFTypeRef CopyPropertyListFileValue(const std::string& path, const std::string& key);

}  // namespace host
