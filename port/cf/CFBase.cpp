/*
 * Counts references for all objects: the null-tolerant functions forward to the object, which
 * deletes itself at zero.
 */
#include "port/cf/CFBase.h"

namespace cf {

void Object::Release() const {
  // fetch_sub returns the count before the subtraction, so 1 means the last reference went. The
  // acquire-release order lets the deleting thread see what other threads wrote before their
  // releases.
  if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

CFTypeRef CFRetain(CFTypeRef object) {
  if (object) object->Retain();
  return object;
}

void CFRelease(CFTypeRef object) {
  if (object) object->Release();
}

CFIndex CFGetRetainCount(CFTypeRef object) { return object ? object->RetainCount() : 0; }

}  // namespace cf
