/*
 * Keeps the reference count inside the object, starting at 0, with a thread check on each retain
 * and release in debug builds.
 */
#include "lib/public/WEXObject.h"

#include <cassert>

namespace wex {

Object::Object() {
#ifndef NDEBUG
  m_thread = std::this_thread::get_id();
#endif
}

Object::~Object() = default;

Ryx::String Object::description() const { return "<object>"; }

void Object::checkThread() const {
#ifndef NDEBUG
  assert(m_thread == std::this_thread::get_id() && "framework objects belong to one thread");
#endif
}

void Object::retain() const {
  checkThread();
  ++m_references;
}

// The release that reaches 0 destroys the object, so nothing may touch it afterwards.
void Object::release() const {
  checkThread();
  if (--m_references == 0) delete this;
}

}  // namespace wex
