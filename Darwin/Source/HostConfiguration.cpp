/*
 * Reads from a property list which host the application works on, then puts that host in place.
 * Both steps test the same pair of values: without the simulated host and a sim root, reading
 * stops before the service addresses, and installing reports success with nothing installed.
 */
#include "Darwin/Source/HostConfiguration.h"

#include <sys/stat.h>

#include "platform/system/PlistSettings.h"
#include "port/host/Folders.h"
#include "sim/world/SimHost.h"

HostConfiguration ReadHostConfiguration(const std::string& resourcesFolder) {
  const Ryx::String path = Ryx::String::FromUtf8((resourcesFolder + "/host.plist").c_str());
  HostConfiguration configuration;
  configuration.host = Ryx::PlistFile::GetString(path, "Host", Ryx::String()).ToUtf8String();
  configuration.simRoot = Ryx::PlistFile::GetString(path, "SimRoot", Ryx::String()).ToUtf8String();
  // The real host's services are only ever the bundled ones.
  if (configuration.host != "Simulated" || configuration.simRoot.empty()) return configuration;
  for (const char* key : kServiceSettingKeys) {
    const std::string value = Ryx::PlistFile::GetString(path, key, Ryx::String()).ToUtf8String();
    // An empty value counts as not given, so a key present in the map has a non-empty value.
    if (!value.empty()) configuration.services[key] = value;
  }
  return configuration;
}

bool InstallConfiguredHost(const HostConfiguration& configuration, std::string& error) {
  if (configuration.host != "Simulated" || configuration.simRoot.empty()) return true;
  const std::string machine = configuration.simRoot + "/machine";
  const std::string home = configuration.simRoot + "/home";
  for (const std::string& folder : {machine, home}) {
    // mkdir makes just the last part of a path, so the sim root itself must exist already; a
    // folder left by an earlier run is accepted.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make " + folder;
      return false;
    }
  }
  host::SetMachineRoot(machine);
  host::SetHomeFolder(home);
  return sim::SimHost::Install(configuration.simRoot, sim::SimHostOptions{}, error) != nullptr;
}
