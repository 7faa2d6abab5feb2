#pragma once
// The application's log as the engine writes it: the null log while no
// application object is published.

#include "app/ApplicationBase.h"
#include "platform/system/LogFile.h"

inline Ryx::LogFile SetupLog() {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLog() : Ryx::LogFile();
}
