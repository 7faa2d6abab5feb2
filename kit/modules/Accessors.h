// Accessor bodies shared by the generated struct classes, for the kinds that
// are more than one call of the kit's core.
#pragma once

#include <cstdint>

#include "kit/core/ObjectLayer.h"

namespace Vask {

VASK_XML_Member* SetUUIDMember(VASK_XML_Struct* node, int32_t element, const UUID& value);

IPAddress GetIPAddressMember(const VASK_XML_Struct* node, int32_t element);
MACAddress GetMACAddressMember(const VASK_XML_Struct* node, int32_t element);

// An address setter stores one member of the element: the address, or a
// valueless member for a blank address, replacing whatever member of that
// element was there before, of any type. Two members of one element would fail
// validation. Out of memory leaves the struct as it was.
void SetIPAddressMember(VASK_XML_Struct* node, int32_t element, const IPAddress& value);
void SetMACAddressMember(VASK_XML_Struct* node, int32_t element, const MACAddress& value);

// Stores a deep copy of the value's tree under the element, replacing a struct
// member of that element; a view of null stores an empty struct. Returns the
// stored copy, or null when out of memory.
VASK_XML_Struct* SetStructMember(VASK_XML_Struct* node, int32_t element, const Struct& value);

}  // namespace Vask
