#pragma once
// Which host the application acts on, from Resources/host.plist of its
// bundle: the build writes it naming the simulated host ("Host" =
// "Simulated"); a launcher or test adds the run's sim root ("SimRoot"). The
// run's home and machine roots then lie inside the sim root. No file, or no
// sim root: the null host (nothing of a Mac to act on).

#include <string>

struct HostConfiguration {
  std::string host;     // "Simulated", or empty
  std::string simRoot;  // empty when none is named
};

// Empty fields when the file is missing or unreadable.
HostConfiguration ReadHostConfiguration(const std::string& resourcesFolder);

// Installs the configured host; false with a reason when a named sim root
// does not load.
bool InstallConfiguredHost(const HostConfiguration& configuration, std::string& error);
