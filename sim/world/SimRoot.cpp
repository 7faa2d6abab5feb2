/*
 * Creates the folder that the processes of a simulated run share, and gives them locked access to
 * its state and a common tool log. Create must run first, because the locks and the log are opened
 * without being created. Read and Update each take state.lock, parse state.plist into a local
 * State, and hand it to a callback while the lock is held. Update then writes a changed state to a
 * temporary file and renames it into place. The preferences lock is separate, so state
 * transactions go on while somebody holds it.
 */
#include "sim/world/SimRoot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sim/world/KeychainStore.h"
#include "sim/world/NetworkModel.h"
#include "sim/world/WorldFile.h"

namespace sim {
namespace {

// 16 times 2^20, that is 16777216 bytes; a file of exactly this size is still accepted.
constexpr size_t kMaxFileBytes = 16u << 20;

// write may take only part of the data, so the loop goes on from the written offset. A signal
// before any byte was written is retried; a result of 0 counts as failure, as it would otherwise
// loop forever.
bool WriteAll(int descriptor, const std::string& contents) {
  size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = write(descriptor, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// O_EXCL makes an existing file an error. The fchmod is needed because the umask can take bits
// away from the mode given to open.
bool MakePrivateFile(const std::string& path) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  const bool ok = fchmod(descriptor, 0600) == 0;
  // close stands first so that it runs even when fchmod failed.
  return close(descriptor) == 0 && ok;
}

// The backslash is escaped too; without that, a word holding a backslash and a letter t would come
// back from Unescape as a tab.
std::string Escape(const std::string& word) {
  std::string out;
  for (char c : word) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string Unescape(const std::string& word) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    // A backslash takes the next character with it, so a doubled one yields a single backslash and
    // cannot start another escape. A lone backslash at the end is kept as it is.
    if (word[i] == '\\' && i + 1 < word.size()) {
      const char next = word[++i];
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      out += word[i];
    }
  }
  return out;
}

}  // namespace

// On false the contents may hold a partial read and must not be used. O_NOFOLLOW refuses a path
// whose last part is a symbolic link.
bool ReadWholeFile(const std::string& path, std::string& contents) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  contents.clear();
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(descriptor, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    contents.append(buffer, static_cast<size_t>(n));
    if (contents.size() > kMaxFileBytes) {
      ok = false;
      break;
    }
  }
  close(descriptor);
  return ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".new";
  // Clears what an interrupted run left behind, which O_EXCL would otherwise trip over. The
  // temporary name is fixed, so writers of the same path must take turns; Update ensures this with
  // its exclusive lock.
  unlink(temporary.c_str());
  const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  // The data is synced before the rename, so that the new name does not come to stand for contents
  // not yet on disk.
  bool ok = fchmod(descriptor, 0600) == 0 && WriteAll(descriptor, contents) && fsync(descriptor) == 0;
  ok = close(descriptor) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

std::unique_ptr<FileLock> FileLock::Acquire(const std::string& path, bool exclusive, bool wait, int& error) {
  const int descriptor = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    // errno is saved at once, here and below, because a later call such as close may overwrite it.
    error = errno;
    return nullptr;
  }
  const int operation = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
  int result;
  // The empty body is intended: a wait broken off by a signal starts again, while other errors end
  // the loop.
  while ((result = flock(descriptor, operation)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    error = errno;
    close(descriptor);
    return nullptr;
  }
  error = 0;
  return std::unique_ptr<FileLock>(new FileLock(descriptor));
}

FileLock::~FileLock() { close(m_descriptor); }

bool SimRoot::Create(const std::string& path, const World& world, double now, std::string& error) {
  // Written first: writing fills what the world leaves to its defaults.
  const std::string xml = WorldToXml(world);
  World loaded;
  if (xml.empty() || !sim::LoadWorld(xml, loaded, error)) {
    // Empty XML skips LoadWorld, so no message has been set in that case.
    if (error.empty()) error = "the world cannot be written";
    return false;
  }
  // mkdir fails on an existing folder, which keeps an earlier run from being overwritten. The
  // chmod restores owner bits that the umask may have removed.
  if (mkdir(path.c_str(), 0700) != 0 || chmod(path.c_str(), 0700) != 0) {
    error = "cannot make the sim root " + path + " (it must not exist yet)";
    return false;
  }
  SimRoot root(path);
  const std::string state = ToXml(StateToPlist(InitialState(loaded, now)).Get());
  if (!MakePrivateFile(root.File("state.lock")) || !MakePrivateFile(root.File("prefs.lock")) ||
      !MakePrivateFile(root.File("tools.log")) || !WriteFileAtomically(root.File("world.plist"), xml) ||
      state.empty() || !WriteFileAtomically(root.File("state.plist"), state) ||
      !KeychainStore::Create(path, loaded)) {
    error = "cannot write the files of the sim root " + path;
    return false;
  }
  return true;
}

bool SimRoot::LoadWorld(World& world, std::string& error) const {
  std::string xml;
  if (!ReadWholeFile(File("world.plist"), xml)) {
    error = "no world.plist in " + m_path;
    return false;
  }
  return sim::LoadWorld(xml, world, error);
}

// The shared lock lasts until the function returns, so readers run side by side but writers wait.
// A reader must not call Update on the same root: that opens the lock file anew and would wait for
// this very lock.
bool SimRoot::Read(const std::function<void(const State&)>& reader) const {
  int error = 0;
  auto lock = FileLock::Acquire(File("state.lock"), false, true, error);
  std::string xml, parseError;
  if (!lock || !ReadWholeFile(File("state.plist"), xml)) return false;
  cf::Owned<cf::CFPropertyListRef> plist = FromXml(xml, parseError);
  State state;
  // The type is checked before the cast, as a property list's top level need not be a dictionary.
  if (cf::CFGetTypeID(plist.Get()) != cf::CFDictionaryGetTypeID() ||
      !StateFromPlist(static_cast<cf::CFDictionaryRef>(plist.Get()), state))
    return false;
  reader(state);
  return true;
}

// One exclusive lock spans reading, changing and writing, so two updates cannot lose each other's
// changes. The lock is on a separate file because the rename replaces state.plist, and a lock on
// the old file would not stop those who open the new one.
bool SimRoot::Update(const std::function<bool(State&)>& writer) const {
  int error = 0;
  auto lock = FileLock::Acquire(File("state.lock"), true, true, error);
  std::string xml, parseError;
  if (!lock || !ReadWholeFile(File("state.plist"), xml)) return false;
  cf::Owned<cf::CFPropertyListRef> plist = FromXml(xml, parseError);
  State state;
  if (cf::CFGetTypeID(plist.Get()) != cf::CFDictionaryGetTypeID() ||
      !StateFromPlist(static_cast<cf::CFDictionaryRef>(plist.Get()), state))
    return false;
  // Nothing to save is not a failure. Whatever the writer changed in its local state is dropped.
  if (!writer(state)) return true;
  const std::string changed = ToXml(StateToPlist(state).Get());
  return !changed.empty() && WriteFileAtomically(File("state.plist"), changed);
}

// The caller holds the lock for as long as it keeps the returned object. Null means it was not
// taken, with the reason in error.
std::unique_ptr<FileLock> SimRoot::LockPreferences(bool wait, int& error) const {
  return FileLock::Acquire(File("prefs.lock"), true, wait, error);
}

bool SimRoot::AppendToolLog(const std::vector<std::string>& words) const {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += '\t';
    // Escaped word by word, so the raw tabs and line breaks in the log are separators only.
    line += Escape(word);
  }
  line += '\n';
  const int descriptor = open(File("tools.log").c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  // One write per line: lines of concurrent tools never interleave.
  const bool ok = WriteAll(descriptor, line);
  return close(descriptor) == 0 && ok;
}

// Gives an empty list both for an unreadable log and for an empty one.
std::vector<std::vector<std::string>> SimRoot::ReadToolLog() const {
  std::vector<std::vector<std::string>> lines;
  std::string contents;
  if (!ReadWholeFile(File("tools.log"), contents)) return lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    // A last line without a line break runs to the end of the file.
    if (end == std::string::npos) end = contents.size();
    std::vector<std::string> words;
    const std::string line = contents.substr(start, end - start);
    size_t from = 0;
    for (;;) {
      const size_t tab = line.find('\t', from);
      // Split first and unescape afterwards, or a tab inside a word would be taken for a
      // separator. In "a", tab, "bc" the tab is at 1: the first word is characters 0 to 1, from
      // becomes 2, and the rest is "bc".
      words.push_back(Unescape(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from)));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    lines.push_back(words);
    start = end + 1;
  }
  return lines;
}

}  // namespace sim
