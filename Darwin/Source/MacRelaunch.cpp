// The two relaunches of the application object: from an updated copy, and
// in another language. Before either, this run hands back what it changed
// (remembering of networks, the captive list, its daemon) and its lock, so
// that the new instance starts as a first one; the child is spawned with an
// argument vector (no shell) and not waited for.
#include <sys/stat.h>

#include "Darwin/Source/MacSetup.h"
#include "app/TovelConnectWifiAdapter.h"
#include "platform/system/Path.h"
#include "platform/system/System.h"
#include "platform/system/Task.h"

using Ryx::Path;
using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

bool MacSetup::IsDebuggerAttached() const { return m_debuggerCheck ? m_debuggerCheck() : Ryx::System::IsDebuggerAttached(); }

int MacSetup::SpawnSetup(const String& program, const Ryx::Array<String>& arguments) {
  if (m_spawner) return m_spawner(program, arguments);
  Ryx::Io::Task task(program, arguments);
  return task.Start();
}

void MacSetup::HandBackBeforeRelaunch() {
  RestoreRememberRecentNetworks();
  ClearCaptiveNetworkSsids();
  // The daemon goes now, before the child starts: a new instance never
  // adopts one that this instance removes on its way out.
  if (GetDaemonClient().IsInstalled()) {
    GetDaemonClient().UninstallDaemon();
    GetDaemonClient().SetInstalled(false);
  }
  ReleaseSingleInstanceLock();
}

void MacSetup::RelaunchUpdatedApplication(const String& folder) {
  const String app = Path::Combine(folder, "Setup.app");
  const String contents = Path::Combine(app, "Contents");
  const String macos = Path::Combine(contents, "MacOS");
  const String daemon = Path::Combine(contents, "Daemon");
  HandBackBeforeRelaunch();
  for (const String& inside : {macos, daemon})
    for (const String& file : ListFilesInFolder(inside, true)) ::chmod(file.ToUtf8String().c_str(), 0755);
  GetLog().Write(Info, "No quarantine to remove on this system; skipped.");
  const String exe = Path::Combine(macos, "Setup");
  GetLog().Write(Info, "Launching setup executable: %1", exe);
  if (IsDebuggerAttached()) {
    GetLog().Write(Info,
                   "Debugger present.  Not launching update since the debugger environment stdio will be cleaned up "
                   "after this instance closes leaving the child instance (the update) with invalid file handles for "
                   "stdio.");
    return;
  }
  const Ryx::Array<String> arguments(
      std::vector<String>{"-isupdate", "-lcid", String::FromInt(static_cast<int>(GetLocale().Lcid()))});
  if (SpawnSetup(exe, arguments) == 0) GetLog().Write(Error, "Failed to relaunch '%1'!", exe);
}

void MacSetup::RelaunchWithLocale(const Ryx::Locale& locale) {
  if (IsDebuggerAttached()) {
    GetLog().Write(Info,
                   "Debugger present.  Not relaunching app since the debugger environment stdio will be cleaned up "
                   "after this instance closes leaving the child instance (the relaunched app) with invalid file "
                   "handles for stdio.");
    return;
  }
  const bool hadDaemon = GetDaemonClient().IsInstalled();
  HandBackBeforeRelaunch();
  std::vector<String> arguments;
  if (IsUpdate()) arguments.push_back("-isupdate");
  if (GetLog().GetLevel() == Ryx::LogLevel::Verbose) arguments.push_back("-verbose");
  arguments.push_back("-lcid");
  const Ryx::Locale chosen = locale.IsNull() ? GetLocale() : locale;
  arguments.push_back(String::FromInt(static_cast<int>(chosen.Lcid())));
  const String program = Path::Combine(Path::Combine(Path::Combine(GetBundleLocator().GetBundleFolder(), "Contents"), "MacOS"), "Setup");
  if (SpawnSetup(program, Ryx::Array<String>(arguments)) != 0) {
    Shutdown();
    return;
  }
  // Nothing started: this instance goes on as it was.
  GetLog().Write(Error, "Failed to relaunch '%1'!", program);
  RetakeSingleInstanceLock();
  DisableRememberRecentNetworks();
  if (hadDaemon) InstallDaemonAtStart();
}
