/*
 * Wraps library strings in new string objects, one per element, so equal texts still get separate
 * objects.
 */
#include "port/appkit/Foundation.h"

namespace ns {

Ref<String> ToNSString(const Ryx::String& text) { return make<String>(text); }

void MutableArray::loadFromStringVector(const Ryx::Array<Ryx::String>* strings) {
  removeAllObjects();
  if (strings == nullptr) return;
  for (const Ryx::String& s : *strings) addObject(ToNSString(s));
}

}  // namespace ns
