#pragma once
// The screen walk's application: the application object with no window, no
// daemon, no setup thread and no network, its bindings filled as at launch
// (the published properties, the initial bindings, the step handlers' own
// defaults and the progress bar's), over a bundle's resources in one of its
// languages. Log lines go to the walk's own record, not to a log file.

#include <functional>
#include <memory>

#include "Darwin/Source/MacSetup.h"
#include "Darwin/Source/screenwalk/ScreenWalkApplication.h"

class ScreenWalkMacSetup : public ScreenWalkApplication {
 public:
  // `executablePath` is Contents/MacOS/Setup of the bundle whose resources are read.
  explicit ScreenWalkMacSetup(const Ryx::String& executablePath);
  ~ScreenWalkMacSetup();

  // Takes the language of the LCID; false when the bundle has no folder for it.
  bool UseLcid(int lcid);
  MacSetup& Application() { return *m_setup; }
  void SetLogSink(std::function<void(const Ryx::String&)> sink) { m_sink = std::move(sink); }

  // ScreenWalkApplication
  Ryx::String FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension) override;
  wex::Value ResolveBinding(const Ryx::String& name) override;
  std::optional<Ryx::String> LookupLocalizedString(const Ryx::String& key) override;
  bool IsRightToLeft() override;
  void LogInfo(const Ryx::String& line) override;

 private:
  std::unique_ptr<MacSetup> m_setup;
  std::unique_ptr<ApplicationBase::ScopedInstance> m_instance;
  std::function<void(const Ryx::String&)> m_sink;
};
