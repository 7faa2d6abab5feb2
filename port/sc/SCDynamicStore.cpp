/*
 * Opens sessions on the running network state and reads single values from it through the host's
 * backend. A store keeps the backend that was active at its creation and uses it for its later
 * reads.
 */
#include "port/sc/SCDynamicStore.h"

#include "port/host/HostBackend.h"
#include "port/sc/SCError.h"
#include "port/sc/SCObjects.h"

namespace sc {

using namespace detail;

SCDynamicStoreRef SCDynamicStoreCreate(cf::CFAllocatorRef, cf::CFStringRef name, SCDynamicStoreCallBack,
                                       SCDynamicStoreContext*) {
  BeginCall(__func__);
  auto backend = host::ActiveFacility<Backend>();
  int status = kSCStatusOK;
  if (!backend || !backend->OpenDynamicStore(status)) {
    // A backend that refuses without naming a cause counts as an absent store server.
    SetStatus(!backend || status == kSCStatusOK ? kSCStatusNoStoreServer : status);
    return nullptr;
  }
  if (!Check(name)) return nullptr;
  auto* store = new DynamicStoreObject;
  store->backend = std::move(backend);
  store->name = cf::Owned<cf::CFStringRef>::Retain(name);
  return store;
}

cf::CFPropertyListRef SCDynamicStoreCopyValue(SCDynamicStoreRef store, cf::CFStringRef key) {
  BeginCall(__func__);
  if (!Check(store) || !Check(key)) return nullptr;
  int status = kSCStatusOK;
  cf::Owned<cf::CFPropertyListRef> value = Impl(store)->backend->CopyDynamicStoreValue(Utf8(key), status);
  if (!value) SetStatus(status == kSCStatusOK ? kSCStatusNoKey : status);
  // Take hands the reference over to the caller, so the Owned wrapper does not release it.
  return value.Take();
}

}  // namespace sc
