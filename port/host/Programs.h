#pragma once
// The map from the Mac's command-line tools (ping, arp, dscacheutil,
// networksetup, airport, system_profiler ...) to the stand-in programs this
// project runs in their place.
//
// The rule: a path in one of the Mac's system folders (/bin, /sbin, /usr/bin,
// /usr/sbin, /usr/libexec, /System) is a Mac tool path. Such a path
// runs only the program it is mapped to; unmapped, it runs nothing. The same
// folders exist on Linux, and their real tools would act on this machine and
// its network (a real ping would send packets to the router's address).
// Every other path (a bundle, a program of ours, a path the caller built, a
// machine-wide Mac path under /Library, which the machine root moves) runs as
// itself. The POSIX shells /bin/sh and /bin/bash are the one
// exception: they are the same program on both systems and touch no network
// by themselves.
//
// Paths are compared after lexical clean-up ("//", "/./" and "/../" folded),
// so "/usr/./sbin/ping" is the same tool as "/usr/sbin/ping". Symlinks are not
// followed: the map guards against a Mac path we forgot to simulate, not
// against a caller that builds links.

#include <functional>
#include <string>
#include <vector>

namespace host {

// True for a Mac tool path by the rule above.
bool IsMacToolPath(const std::string& path);

// Arguments the stand-in gets between argument 0 (still the Mac path) and the
// caller's arguments, asked for at every run: the simulated host passes its
// root and the caller's identity as it is at that moment.
using LeadingArguments = std::function<std::vector<std::string>()>;

// Adds or replaces an entry (tests and the simulated host register here).
// The stand-in is run as given: make it an absolute path.
void RegisterProgram(const std::string& macPath, const std::string& programPath,
                     LeadingArguments leadingArguments = {});
void UnregisterProgram(const std::string& macPath);
void ClearPrograms();

// The program to execute for path: the mapped program for a mapped path,
// empty for an unmapped Mac tool path, the path itself otherwise.
std::string ResolveProgram(const std::string& path);
// The same, with the entry's leading arguments (empty for an unmapped path).
std::string ResolveProgram(const std::string& path, std::vector<std::string>& leadingArguments);

}  // namespace host
