/*
 * Makes byte buffers and reads them, checking the arguments first because the DataObject
 * constructor copies the range unchecked.
 */
#include "port/cf/CFData.h"

namespace cf {

CFDataRef CFDataCreate(CFAllocatorRef, const uint8_t* bytes, CFIndex length) {
  if (length < 0 || (length > 0 && !bytes)) return nullptr;
  return new DataObject(bytes, length);
}

CFIndex CFDataGetLength(CFDataRef data) {
  return data ? static_cast<CFIndex>(data->Bytes().size()) : 0;
}

const uint8_t* CFDataGetBytePtr(CFDataRef data) {
  // The pointer belongs to the data object and lasts as long as it does.
  return data && !data->Bytes().empty() ? data->Bytes().data() : nullptr;
}

}  // namespace cf
