#pragma once
// The sim root: the private folder (0700) every process of one simulated run
// shares. Its files (0600):
//   world.plist   the description (never changed after creation)
//   state.plist   the mutable world, replaced whole by an atomic rename
//   state.lock    taken for each short read or change of state.plist
//   prefs.lock    the network preferences' system-wide lock (held across calls)
//   tools.log     one line per stand-in tool run
//   keychains.plist, keychains.lock   the simulated keychains (KeychainStore.h)
// Locks are file locks (flock): they block across threads and processes and
// go with the descriptor, so a process that dies lets go of them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/world/State.h"
#include "sim/world/World.h"

namespace sim {

class FileLock {
 public:
  // Exclusive or shared; without wait, EWOULDBLOCK in error when it is held.
  static std::unique_ptr<FileLock> Acquire(const std::string& path, bool exclusive, bool wait, int& error);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int descriptor) : m_descriptor(descriptor) {}
  int m_descriptor;
};

class SimRoot {
 public:
  explicit SimRoot(std::string path) : m_path(std::move(path)) {}

  // Makes the folder (it must not exist) with the world's files and its
  // initial state at world time now.
  static bool Create(const std::string& path, const World& world, double now, std::string& error);

  const std::string& Path() const { return m_path; }
  std::string File(const char* name) const { return m_path + "/" + name; }

  bool LoadWorld(World& world, std::string& error) const;

  // One transaction under state.lock: shared for a read, exclusive for a
  // change, which is saved when the writer returns true.
  bool Read(const std::function<void(const State&)>& reader) const;
  bool Update(const std::function<bool(State&)>& writer) const;

  std::unique_ptr<FileLock> LockPreferences(bool wait, int& error) const;

  // Tabs and line breaks inside an argument are written as \t and \n.
  bool AppendToolLog(const std::vector<std::string>& words) const;
  std::vector<std::vector<std::string>> ReadToolLog() const;

 private:
  std::string m_path;
};

// Whole small files; false when unreadable or larger than 16 MiB.
bool ReadWholeFile(const std::string& path, std::string& contents);
// A temporary file in the same folder (0600, synced) renamed over the path.
bool WriteFileAtomically(const std::string& path, const std::string& contents);

}  // namespace sim
