/*
 * Hands a setup message to the main thread; the posted block shares ownership of the callback
 * object, so a late delivery still finds it alive.
 */
#include "Darwin/Source/MacSetupThread.h"

#include "Darwin/Source/MacSetup.h"
#include "port/appkit/RunLoop.h"

bool MacSetupThread::PostToMainThread(SetupMessage message, void* data) {
  auto* setup = dynamic_cast<MacSetup*>(ApplicationBase::Instance());
  if (!setup) return false;
  std::shared_ptr<MacSetupCallbackObject> callback = setup->GetCallbackObject();
  if (!callback) return false;
  ns::performOnMainThread([callback, message, data] { callback->OnNotifyForegroundThread(message, data); });
  return true;
}
