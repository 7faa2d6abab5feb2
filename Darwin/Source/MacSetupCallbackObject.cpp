/*
 * Forwards setup messages and timer ticks to the application object through an atomic pointer, and
 * drops them once that is cleared.
 */
#include "Darwin/Source/MacSetupCallbackObject.h"

#include "Darwin/Source/MacSetup.h"

void MacSetupCallbackObject::OnNotifyForegroundThread(SetupMessage message, void* data) {
  if (MacSetup* setup = m_setup.load()) setup->OnSetupThreadMessage(message, data);
}

void MacSetupCallbackObject::TimerCallback() {
  MacSetup* setup = m_setup.load();
  if (setup && setup->GetBoolBinding("Working")) setup->GetAnimator().OnTimer();
}
