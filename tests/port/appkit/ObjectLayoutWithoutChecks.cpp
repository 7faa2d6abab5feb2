// A unit built as a release build is: without the debug checks.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "port/appkit/Object.h"

namespace test {

struct ObjectWithAField : ns::Object {
  int field = 0;
};

size_t SizeOfObjectWithoutChecks() { return sizeof(ns::Object); }
size_t SizeOfDerivedObjectWithoutChecks() { return sizeof(ObjectWithAField); }

}  // namespace test
