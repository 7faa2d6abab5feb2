/*
 * Builds the tree top down: fill goes through the child rows of a struct, countOf says how many
 * members each row gets, and append makes them, calling fill again for a struct. The values are
 * computed from the device's index, not from a clock or a random source, so equal counts give
 * equal trees. Place travels by value, so a change made for one member reaches the levels below it
 * but not its parent. A failure returns false up through the recursion to MakeGetDevicesAnswer,
 * which clears the tree and returns an empty text.
 */
#include "bench/DeviceListAnswer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/core/Serialize.h"
#include "kit/modules/OmraTables.h"

namespace bench {
namespace {

uint64_t mix(uint64_t x) {  // a fixed scramble, so the answer is the same on every run
  // The SplitMix64 step: unsigned arithmetic wraps by definition, and adding first keeps an input
  // of 0 from giving 0.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Where the walk is: the device, and the item within a repeated row.
struct Place {
  int devices;  // in the whole answer
  int device = 0;
  int item = 0;
};

bool is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// How many members a row gets at this place.
int countOf(const char* name, uint8_t flags, const Place& at) {
  // A successful answer leaves these out.
  if (is(name, "error") || is(name, "sideEffects") || is(name, "deletedDeviceIDs")) return 0;
  const int d = at.device;
  if (is(name, "Device")) return at.devices;
  if (is(name, "MACAddress")) return 1 + d % 2;
  // Device 0 gets two, device 1 gets one, and device 20 gets none: the test for 6 comes first,
  // although 20 is also a multiple of 4.
  if (is(name, "Layer3Connection")) return d % 7 == 6 ? 0 : 1 + (d % 4 == 0);
  if (is(name, "Property")) return d % 3;
  // These names are left out only where their row is optional; in a required row they fall through
  // to 1. Device 9, for example, then has no friendlyName.
  if (flags & VASK_XML_NODE_OPTIONAL) {
    if (is(name, "friendlyName")) return d % 10 != 9;
    if (is(name, "ipv6Address")) return d % 2;
    if (is(name, "hardwareVersion") || is(name, "description")) return d % 3 == 0;
  }
  return 1;
}

// Declared apart from its definition because GCC rejects an attribute in this position on a
// definition. It lets the compiler check the arguments against the format.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* format, ...) {
  // Longer text is cut to 95 characters and still terminated.
  char buffer[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string text(const char* name, const Place& at) {
  static const char* const kTypes[] = {"Computer", "Phone", "Tablet", "Printer", "Television", "Camera", "Speaker"};
  static const char* const kMakers[] = {"Aravel", "Brightline", "Corvina", "Dunmore", "Elsted"};
  static const char* const kSystems[] = {"Embedded 4.2", "Desk 11", "Pocket 16.1"};
  static const char* const kRooms[] = {"Living room", "Office", "Kitchen", "Bedroom", "Garage", "Hall"};
  const int d = at.device;
  if (is(name, "deviceType")) return kTypes[d % 7];
  if (is(name, "manufacturer")) return kMakers[d % 5];
  // The remainder plus 1000 stays within 1000 to 9999, so there are always four digits.
  if (is(name, "modelNumber")) return format("MX-%04d", int(mix(d) % 9000) + 1000);
  if (is(name, "hardwareVersion")) return format("%d.%d", 1 + d % 3, d % 10);
  if (is(name, "description")) return "Network device";
  if (is(name, "serialNumber")) return format("SN%010llu", (unsigned long long)(mix(d) % 10000000000ull));
  if (is(name, "firmwareVersion")) return format("%d.%d.%d.%d", 2, d % 4, 10 + d % 17, 4000 + d);
  if (is(name, "operatingSystem")) return kSystems[d % 3];
  if (is(name, "friendlyName")) {  // names people type: now and then an accent or quotes
    // The literal is split because a hex escape takes every hex digit that follows, and the c of
    // "che" is one.
    if (d % 8 == 3) return format("K\xC3\xBC" "che %d", d);
    if (d % 16 == 5) return format("Anna's \"tablet\" %d", d);
    return format("%s %s %d", kRooms[d % 6], kTypes[d % 7], d);
  }
  if (is(name, "name")) return at.item ? "category" : "userDeviceName";
  if (is(name, "value")) return at.item ? "media" : format("Device %d", d);
  return format("%s %d", name, d);
}

int32_t number(const char* name, const Place& at) {
  if (is(name, "revision")) return 1000 + at.devices;
  if (is(name, "lastChangeRevision")) return 7 + at.device * 3;
  if (is(name, "maxAllowedProperties")) return 16;
  return at.device;
}

// Declared ahead because append and fill call each other.
bool fill(const VASK_XML_Schema& s, VASK_XML_Struct* node, int32_t row, Place at);

// Appends `count` members of the child row to the struct.
bool append(const VASK_XML_Schema& s, VASK_XML_Struct* node, const VASK_XML_SchemaNode& child, int32_t childRow,
            int count, Place at) {
  const int32_t element = child.element;
  const char* name = vask_element_name(&s, element);
  const bool devices = is(name, "Device");
  for (int i = 0; i < count; ++i) {
    // Only the Device row moves the device index; the rows beneath it inherit the index through
    // their copy of the place.
    if (devices) at.device = i;
    else at.item = i;
    // The index fills the low byte, so two addresses of one device differ: the second of device 3
    // is seeded from 3 * 256 + 1 = 769.
    const uint64_t seed = mix(uint64_t(at.device) << 8 | uint64_t(i));
    VASK_XML_Member* made = nullptr;
    switch (child.type) {
      case VASK_XML_TYPE_STRUCT: {
        VASK_XML_Struct* sub = VASK_XML_Append_Struct(node, element);
        if (!sub || !fill(s, sub, childRow, at)) return false;
        made = sub;
        break;
      }
      case VASK_XML_TYPE_STRING:
        made = VASK_XML_Append_String(node, element, text(name, at).c_str());
        break;
      case VASK_XML_TYPE_INT:
        made = VASK_XML_Append_Int(node, element, number(name, at));
        break;
      case VASK_XML_TYPE_LONG:
        made = VASK_XML_Append_Long(node, element, number(name, at));
        break;
      case VASK_XML_TYPE_BOOL:
        made = VASK_XML_Append_Bool(node, element, at.device == 0);
        break;
      case VASK_XML_TYPE_DATETIME:
        // The remainder keeps the sum at or below 1698303600, which fits in 32 signed bits.
        made = VASK_XML_Append_DateTime(node, element, int32_t(1680307200 + 3600 * (at.device % 5000)));
        break;
      case VASK_XML_TYPE_UUID: {
        VASK_XML_UUID v;
        for (int b = 0; b < 16; ++b) v.bytes[b] = uint8_t(mix(seed + uint64_t(b)));
        made = VASK_XML_Append_UUID(node, element, v);
        break;
      }
      case VASK_XML_TYPE_MACADDRESS: {
        // A first byte of 0x02 marks a locally administered, single-station address, so it cannot
        // match a manufacturer's assigned one.
        VASK_XML_MACAddress v = {{0x02, uint8_t(seed), uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24),
                                  uint8_t(seed >> 32)}};
        made = VASK_XML_Append_MACAddress(node, element, v);
        break;
      }
      case VASK_XML_TYPE_IPADDRESS: {
        // The index is spread over the last two bytes (device 300 gives 1 and 44), so addresses
        // repeat only after 65536 devices.
        VASK_XML_IPAddress v = {{10, 20, uint8_t(at.device >> 8), uint8_t(at.device)}};
        made = VASK_XML_Append_IPAddress(node, element, v);
        break;
      }
      case VASK_XML_TYPE_IPV6ADDRESS: {
        // The link-local prefix; bytes 2 to 7 stay zero and the seed fills the last eight, lowest
        // byte first.
        VASK_XML_IPv6Address v = {{0xfe, 0x80}};
        for (int b = 8; b < 16; ++b) v.bytes[b] = uint8_t(seed >> (8 * (b - 8)));
        made = VASK_XML_Append_IPv6Address(node, element, v);
        break;
      }
      // A type that is neither listed above nor negative leaves made null, so the build fails
      // instead of silently dropping the row.
      default:
        if (child.type < 0) {  // an enumeration: the success value
          int32_t ok = 0;
          VASK_XML_Parse_Enum(&ok, &s, child.type, "OK");
          made = VASK_XML_Append_Enum(node, element, child.type, ok);
        }
        break;
    }
    if (!made) return false;
  }
  return true;
}

bool fill(const VASK_XML_Schema& s, VASK_XML_Struct* node, int32_t row, Place at) {
  int32_t first, end;
  // A struct without child rows is complete as it is, and first and end are not read.
  if (!VASK_XML_Find_ChildNodes(&first, &end, &s, row)) return true;
  for (int32_t r = first; r < end; ++r) {
    const VASK_XML_SchemaNode& child = s.nodes[r];
    int count = countOf(vask_element_name(&s, child.element), child.flags, at);
    // countOf goes mostly by name, so a row that may not repeat is held to one: device 1 would
    // otherwise get two of any MACAddress row.
    if (!(child.flags & VASK_XML_NODE_REPEATED) && count > 1) count = 1;
    if (!append(s, node, child, r, count, at)) return false;
  }
  return true;
}

}  // namespace

const VASK_XML_Schema& GetDevicesOutputSchema() {
  return VASK_Tovel_omra_OutputSchemas[VASK_Tovel_omra_Method_GetDevices];
}

std::string MakeGetDevicesAnswer(int devices) {
  const VASK_XML_Schema& schema = GetDevicesOutputSchema();
  VASK_XML_Struct root;
  VASK_XML_Struct_Init(&root);
  // Row 0 describes the root itself, so fill starts from its children and the root's element is
  // set here.
  root.element = schema.nodes[0].element;
  Place at;
  at.devices = devices;
  std::string json;
  // Validation runs only on a completely filled tree.
  if (fill(schema, &root, 0, at) && VASK_XML_Validate(&schema, &root, false)) {
    VASK_Buffer out;
    VASK_Buffer_Init(&out, 1 << 20);
    if (VASK_XML_Serialize_Root(nullptr, VASK_Buffer_Write, &out, &schema, &root, VASK_XML_SERIALIZE_JSON))
      json.assign(out.data, out.length);
    VASK_Buffer_Destroy(&out);
  }
  // Reached on success and failure alike, so a half-built tree is released too; json holds its own
  // copy of the text.
  VASK_XML_Struct_Clear(&root);
  return json;
}

}  // namespace bench
