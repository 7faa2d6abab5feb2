#include "tests/support/TempRoots.h"

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "port/host/Folders.h"

namespace test {

namespace {

// Named mutexes are System V semaphore sets keyed by their lock folder; they
// outlive the process, so sets left by tests would pile up across runs and
// their keys would come back for later tests' folders.
void RemoveNamedMutexSemaphores(const std::string& root) {
  constexpr int kNamedMutexProject = 0x1634;  // the key NamedMutex gives ftok
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_directory(error) || it->path().parent_path().filename() != "Mutexes") continue;
    const key_t key = ftok(it->path().c_str(), kNamedMutexProject);
    const int id = key == -1 ? -1 : semget(key, 1, 0);
    if (id != -1) semctl(id, 0, IPC_RMID);
  }
}

// Gives every folder of the tree its owner's rights back, so a test that left
// a read-only folder behind (as a user other than root) can still be removed.
void OpenUpFolders(const std::string& root) {
  std::error_code error;
  chmod(root.c_str(), 0700);
  for (auto it = std::filesystem::recursive_directory_iterator(
           root, std::filesystem::directory_options::skip_permission_denied, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) chmod(it->path().c_str(), 0700);
  }
}

}  // namespace

TempRoots::TempRoots() {
  char pattern[] = "/tmp/tcs-roots-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  const std::string root = pattern;
  if (!MakeTestFolder(root + "/home/user")) {
    ADD_FAILURE() << "cannot make the home under " << root;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return;
  }
  m_root = root;
  m_home = root + "/home/user";
  host::SetMachineRoot(m_root);
  host::SetHomeFolder(m_home);
}

TempRoots::~TempRoots() {
  host::SetMachineRoot(std::string());
  host::SetHomeFolder(std::string());
  if (m_root.empty()) return;
  OpenUpFolders(m_root);
  RemoveNamedMutexSemaphores(m_root);
  std::error_code error;
  std::filesystem::remove_all(m_root, error);  // removes symlinks, never follows them
  if (error) ADD_FAILURE() << "cannot remove " << m_root << ": " << error.message();
}

Ryx::String TempRoots::RootPath(const std::string& relative) const {
  const std::string path = relative.empty() ? m_root : m_root + "/" + relative;
  return Ryx::String::FromUtf8(path.c_str(), static_cast<int>(path.size()));
}

Ryx::String TempRoots::HomePath(const std::string& relative) const {
  const std::string path = relative.empty() ? m_home : m_home + "/" + relative;
  return Ryx::String::FromUtf8(path.c_str(), static_cast<int>(path.size()));
}

bool WriteTestFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  out.close();
  return !out.fail();
}

std::string ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool MakeTestFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return false;
  return chmod(path.c_str(), 0700) == 0;
}

bool WriteFileAt(const std::string& path, const std::string& contents) {
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos || MakeTestFolder(path.substr(0, slash))) && WriteTestFile(path, contents);
}

std::string Utf8(const Ryx::String& text) { return text.ToUtf8String(); }

bool UserIdIsMapped(unsigned uid) {
  // Each line: first id inside, first id outside, count.
  std::ifstream map("/proc/self/uid_map");
  unsigned long inside = 0, outside = 0, count = 0;
  while (map >> inside >> outside >> count)
    if (uid >= inside && uid - inside < count) return true;
  return false;
}

}  // namespace test
