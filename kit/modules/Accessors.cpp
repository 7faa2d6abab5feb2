/*
 * Bridges the generated accessors and the core's member functions for UUIDs, addresses and nested
 * structs. Address setters build a temporary member, typed as an address or as blank, and hand it
 * to replaceMember, which leaves one member of that element in the struct. Getters wrap the core's
 * lookup result in a value type.
 */
#include "kit/modules/Accessors.h"

namespace Vask {

namespace {

void replaceMember(VASK_XML_Struct* node, int32_t element, const VASK_XML_Member& source) {
  // Appending comes before removing, so a failed append returns with the old members still in
  // place.
  VASK_XML_Member* added = VASK_XML_Append_Member(node, element, &source);
  if (!added) return;
  for (VASK_XML_Member* m = node->value.list.head; m;) {
    // The next pointer is read first because m may be removed from the list.
    VASK_XML_Member* next = m->next;
    if (m != added && m->element == element) VASK_XML_Remove_Member(node, m);
    m = next;
  }
}

VASK_XML_Member valueless(VASK_XML_Type type) {
  VASK_XML_Member member{};
  member.element = -1;
  member.type = type;
  return member;
}

}  // namespace

VASK_XML_Member* SetUUIDMember(VASK_XML_Struct* node, int32_t element, const UUID& value) {
  return VASK_XML_Set_UUID(node, element, value.ToValue());
}

IPAddress GetIPAddressMember(const VASK_XML_Struct* node, int32_t element) {
  return IPAddress(VASK_XML_Get_IPAddress(node, element));
}

MACAddress GetMACAddressMember(const VASK_XML_Struct* node, int32_t element) {
  return MACAddress(VASK_XML_Get_MACAddress(node, element));
}

void SetIPAddressMember(VASK_XML_Struct* node, int32_t element, const IPAddress& value) {
  VASK_XML_Member member = valueless(value.blank ? VASK_XML_TYPE_BLANK : VASK_XML_TYPE_IPADDRESS);
  if (!value.blank) member.value.ip = value.ToValue();
  replaceMember(node, element, member);
}

void SetMACAddressMember(VASK_XML_Struct* node, int32_t element, const MACAddress& value) {
  VASK_XML_Member member = valueless(value.blank ? VASK_XML_TYPE_BLANK : VASK_XML_TYPE_MACADDRESS);
  if (!value.blank) member.value.mac = value.ToValue();
  replaceMember(node, element, member);
}

VASK_XML_Struct* SetStructMember(VASK_XML_Struct* node, int32_t element, const Struct& value) {
  VASK_XML_Struct empty;
  VASK_XML_Struct_Init(&empty);
  // A view of null has no node to copy, so the empty local struct stands in as the source.
  const VASK_XML_Struct* source = value.GetNode() ? value.GetNode() : &empty;
  return VASK_XML_Set_Member(node, element, source);
}

}  // namespace Vask
