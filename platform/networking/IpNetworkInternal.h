#pragma once
// Parts of the IP adapter that tests reach directly; not for callers.

#include <cstddef>
#include <cstdint>

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/networking/ArpEntry.h"

namespace Ryx::Networking::Internal {

// The value of the last item "key=value" of a "NetworkSignature" whose key
// is the one asked for; items are separated by ';', and each item and each of
// its two parts is trimmed. Empty when there is none.
String SignatureValue(const String& signature, const String& key);

// The entries of a buffer of routing messages, in order, with duplicates,
// as the walk finds them: messages without a link-level address or with an
// all-zero one, and entries for 0.0.0.0, are left out. The walk stops at a
// message length of 0 or one that runs past the buffer, and skips a message
// whose addresses run past its own length.
Array<ArpEntry> ParseArpMessages(const uint8_t* buffer, size_t size);

}  // namespace Ryx::Networking::Internal
