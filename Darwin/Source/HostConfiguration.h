#pragma once
// Which host the application acts on, from Resources/host.plist of its
// bundle: the build writes it naming the simulated host ("Host" =
// "Simulated"); a launcher or test adds the run's sim root ("SimRoot"). The
// run's home and machine roots then lie inside the sim root. No file, or no
// sim root: the null host (nothing of a Mac to act on).

#include <map>
#include <string>

// The maker's service addresses a run may name in place of the bundled ones
// (its simulated peers'): honoured only under a simulated host with a sim root.
inline constexpr const char* kServiceSettingKeys[] = {"InternetCheckUrl", "RedirectServiceHost",
                                                      "RedirectServiceScheme", "UploadServiceHost",
                                                      "WebServiceHomeUrl"};

struct HostConfiguration {
  std::string host;     // "Simulated", or empty
  std::string simRoot;  // empty when none is named
  std::map<std::string, std::string> services;  // of kServiceSettingKeys, those given
};

// Empty fields when the file is missing or unreadable; no services unless
// the host is simulated with a sim root.
HostConfiguration ReadHostConfiguration(const std::string& resourcesFolder);

// Installs the configured host; false with a reason when a named sim root
// does not load.
bool InstallConfiguredHost(const HostConfiguration& configuration, std::string& error);
