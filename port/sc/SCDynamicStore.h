#pragma once
// The dynamic store (the running network state), shaped like SCDynamicStore:
// read-only here, and without notifications.

#include "port/cf/CFPropertyList.h"
#include "port/cf/CFString.h"

namespace sc {

namespace detail {
class DynamicStoreBase : public cf::Object {
 protected:
  DynamicStoreBase() = default;
};
}  // namespace detail
using SCDynamicStoreRef = const detail::DynamicStoreBase*;

// Accepted for the callers' sake: the store sends no notifications.
struct SCDynamicStoreContext {
  cf::CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  cf::CFStringRef (*copyDescription)(const void* info);
};
using SCDynamicStoreCallBack = void (*)(SCDynamicStoreRef store, cf::CFArrayRef changedKeys, void* info);

// Null without a backend (kSCStatusNoStoreServer) or for a null name.
SCDynamicStoreRef SCDynamicStoreCreate(cf::CFAllocatorRef allocator, cf::CFStringRef name,
                                       SCDynamicStoreCallBack callout, SCDynamicStoreContext* context);
// The caller owns the value; null with kSCStatusNoKey when there is none.
cf::CFPropertyListRef SCDynamicStoreCopyValue(SCDynamicStoreRef store, cf::CFStringRef key);

}  // namespace sc
