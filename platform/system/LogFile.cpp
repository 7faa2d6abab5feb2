#include "platform/system/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <atomic>

#include "platform/core/Array.h"
#include "platform/core/ByteBuilder.h"
#include "platform/core/DateTime.h"
#include "platform/system/File.h"
#include "platform/system/FileStream.h"
#include "platform/system/Folder.h"
#include "platform/system/Mutex.h"
#include "platform/system/Path.h"
#include "platform/system/System.h"
#include "platform/system/Version.h"

namespace Ryx {

namespace {

// Set once at start-up, read by every writer.
std::atomic<bool> g_flushEveryLine{false};

constexpr const char* kTags[4] = {
    "[Error]   : ",
    "[Warning] : ",
    "[Info]    : ",
    "[Verbose] : ",
};

// Levels outside the table write no tag rather than read past it.
const char* TagOf(int level) { return level >= 0 && level < 4 ? kTags[level] : ""; }

// Walks the format, handing the output to sink(bytes, count) in pieces: runs
// of plain bytes, "%" of "%%", and whole arguments.
template <class Sink>
void Expand(const char* format, const LogArg* const* arguments, int count, Sink&& sink) {
  if (format == nullptr) return;
  const auto* p = reinterpret_cast<const uint8_t*>(format);
  const uint8_t* run = p;
  auto endRun = [&](const uint8_t* at) {
    if (at > run) sink(run, static_cast<int>(at - run));
  };
  while (*p != 0) {
    const uint8_t c = *p;
    if (c == '%') {
      endRun(p);
      const uint8_t next = p[1];
      if (next == 0) return;  // a final "%" ends the message
      if (next == '%') {
        sink(p, 1);
      } else if (next >= '1' && next <= '9') {
        const int index = next - '1';
        if (index < count && arguments[index] != nullptr && !arguments[index]->IsEmpty())
          sink(arguments[index]->ConstData(), arguments[index]->Length());
      }
      p += 2;
      run = p;
    } else if (c >= 128) {
      endRun(p);
      ++p;
      run = p;
    } else {
      ++p;
    }
  }
  endRun(p);
}

// Whole seconds since 2001-01-01 UTC: the first session number tried.
uint64_t SessionNumberNow() { return DateTime::NowMilliseconds() / 1000; }

String SessionPath(const String& folder, const String& pattern, uint64_t number) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(number));
  return Path::Combine(folder, pattern.Replace(String("*"), String(digits)));
}

// A new session file, never an existing name: O_EXCL|O_NOFOLLOW, and the next
// number while the name is taken (by a file, a folder or a symlink).
FileStream CreateSessionFile(const String& folder, const String& pattern, String& path) {
  for (uint64_t number = SessionNumberNow();; ++number) {
    path = SessionPath(folder, pattern, number);
    int error = 0;
    FileStream stream = FileStream::CreateNew(path, 0600, &error);
    if (!stream.IsNull() || error != EEXIST) {
      if (stream.IsNull()) path = String();
      return stream;
    }
  }
}

// An unsigned decimal below 2^64; the empty part counts as 0.
bool ParseLogNumber(const String& part, uint64_t& value) {
  value = 0;
  for (int i = 0; i < part.Length(); ++i) {
    const int c = part.At(i);
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// Keeps the units `keep` accepts (after `map`), every other unit (a surrogate
// pair as one) becomes "_".
template <class Keep>
String MapNameUnits(const String& name, Keep&& keep) {
  const int length = name.Length();
  std::u16string result;
  result.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    const char16_t c = static_cast<char16_t>(name.At(i));
    char16_t mapped = 0;
    if (keep(c, mapped)) {
      result.push_back(mapped);
      continue;
    }
    if (String::IsHighSurrogate(c) && i + 1 < length && String::IsLowSurrogate(name.At(i + 1)))
      ++i;
    result.push_back(u'_');
  }
  return String::FromUtf16(result.data(), static_cast<int>(result.size()));
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

struct LogFile::Record {
  explicit Record(const FileStream& opened) : stream(opened) {}

  int32_t flushLines = DefaultFlushLines;
  int32_t linesSinceFlush = 0;
  int32_t linesInFile = 0;
  int32_t singleLogLimit = DefaultSingleLogLimit;
  int32_t totalLogLimit = DefaultTotalLogLimit;
  std::atomic<int32_t> level{0};  // read before the mutex by the level filter
  String path;
  String pattern;
  FileStream stream;
  Mutex mutex;

  void Put(const void* bytes, int count) { stream.Write(bytes, count); }
  void Put(const char* text) { Put(text, static_cast<int>(std::strlen(text))); }
  void Put(const String& text) { stream.Write(text.ToUtf8(EncodingFlags::NoTerminator)); }
  void PutLine(const char* text) {
    Put(text);
    Put("\n", 1);
  }
  void PutLine(const char* text, const String& argument) {
    Put(text);
    Put(argument);
    Put("\n", 1);
  }
  void PutByteOrderMark() { stream.WriteByteOrderMark(TextEncoding::Utf8); }
};

// ---- Names

String LogFile::ToFolderName(const String& name) {
  return MapNameUnits(name, [](char16_t c, char16_t& mapped) {
    mapped = c;
    return String::IsAsciiLetter(c) || IsAsciiDigit(c) || c == u' ' || c == u'.' || c == u'-' ||
           c == u'_';
  });
}

String LogFile::ToFileNamePart(const String& name) {
  return MapNameUnits(name, [](char16_t c, char16_t& mapped) {
    mapped = static_cast<char16_t>(String::ToLowerAsciiChar(c));
    return String::IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_';
  });
}

String LogFile::MakeNamePattern(const String& company, const String& product,
                                const String& component) {
  return String::Join(U'.', ToFileNamePart(component), ToFileNamePart(product),
                      ToFileNamePart(company)) +
         String(".*.log");
}

bool LogFile::CompareLogNames(const String& first, const String& second) {
  if (first == second) return false;
  const Array<String> a = Path::GetFileName(first).Split(U'.');
  const Array<String> b = Path::GetFileName(second).Split(U'.');
  for (int i = 0;; ++i) {
    if (i >= b.Size()) return false;
    if (i >= a.Size()) return true;
    uint64_t numberA = 0;
    uint64_t numberB = 0;
    if (ParseLogNumber(a[i], numberA) && ParseLogNumber(b[i], numberB)) {
      if (numberA != numberB) return numberA < numberB;
    } else {
      const int order = a[i].Compare(b[i]);
      if (order != 0) return order < 0;
    }
  }
}

ByteArray LogFile::ExpandMessage(const char* format, const LogArg* const* arguments, int count) {
  ByteBuilder builder;
  Expand(format, arguments, count,
         [&](const uint8_t* bytes, int length) { builder.Append(bytes, length); });
  return builder.ToByteArray();
}

// ---- Opening

LogFile LogFile::Create(const String& company, const String& product, const String& component,
                        int level, int singleLogLimit, int totalLogLimit) {
  if (company.IsEmpty() || product.IsEmpty() || component.IsEmpty()) return {};
  const String logs = Folder::GetLogs();
  if (logs.IsEmpty()) return {};
  const String folder =
      Path::Combine(Path::Combine(logs, ToFolderName(company)), ToFolderName(product));
  return Open(folder, company, product, component, level, singleLogLimit, totalLogLimit);
}

LogFile LogFile::Open(const String& folder, const String& company, const String& product,
                      const String& component, int level, int singleLogLimit,
                      int totalLogLimit) {
  if (company.IsEmpty() || product.IsEmpty() || component.IsEmpty()) return {};
  if (folder.IsEmpty() || !Folder::Create(folder, Folder::PrivateMode)) return {};

  const String pattern = MakeNamePattern(company, product, component);
  String path;
  FileStream stream = CreateSessionFile(folder, pattern, path);
  if (stream.IsNull()) return {};

  LogFile log;
  log.m_record = RefCounted<Record>::Make(stream);
  Record& record = *log.m_record;
  record.level = level;
  record.path = path;
  record.pattern = pattern;
  log.SetLimits(static_cast<uint32_t>(singleLogLimit), static_cast<uint32_t>(totalLogLimit));
  {
    MutexLocker lock(record.mutex);
    record.PutByteOrderMark();
    log.CheckLimits(false, true);
  }

  log.Write(level, "New '%1:%2:%3' logging session started.", company, product, component);
  log.Write(level, "Operating system: %1.", System::GetOsDescription());
  log.Write(level, "Ryx version: %1.", LibraryVersion());
  const Version application = System::GetApplicationVersion();
  if (!application.IsZero()) log.Write(level, "Application version: %1.", application);
  return log;
}

// ---- Sharing

LogFile::LogFile() = default;
LogFile::LogFile(const LogFile& other) = default;
LogFile::LogFile(LogFile&& other) noexcept = default;
LogFile& LogFile::operator=(const LogFile& other) = default;
LogFile& LogFile::operator=(LogFile&& other) noexcept = default;
LogFile::~LogFile() = default;

// ---- Settings

int LogFile::GetLevel() const { return m_record.IsNull() ? 0 : m_record->level.load(); }

void LogFile::SetLevel(int level) {
  if (m_record.IsNull()) return;
  MutexLocker lock(m_record->mutex);
  if (m_record->level.load() == level) return;
  m_record->level = level;
  Write(level, "Logging level changed.");
}

String LogFile::GetPath() const {
  if (m_record.IsNull()) return {};
  MutexLocker lock(m_record->mutex);
  return m_record->path;
}

void LogFile::GetLimits(int& singleLogLimit, int& totalLogLimit) const {
  singleLogLimit = 0;
  totalLogLimit = 0;
  if (m_record.IsNull()) return;
  MutexLocker lock(m_record->mutex);
  singleLogLimit = m_record->singleLogLimit;
  totalLogLimit = m_record->totalLogLimit;
}

void LogFile::SetLimits(uint32_t singleLogLimit, uint32_t totalLogLimit) {
  if (m_record.IsNull()) return;
  MutexLocker lock(m_record->mutex);
  m_record->singleLogLimit =
      singleLogLimit == 0 ? DefaultSingleLogLimit : static_cast<int32_t>(singleLogLimit);
  m_record->totalLogLimit =
      totalLogLimit == 0 ? DefaultTotalLogLimit : static_cast<int32_t>(totalLogLimit);
}

int LogFile::GetFlushLines() const {
  if (m_record.IsNull()) return -1;
  MutexLocker lock(m_record->mutex);
  return m_record->flushLines;
}

void LogFile::SetFlushLines(int lines) {
  if (m_record.IsNull()) return;
  MutexLocker lock(m_record->mutex);
  m_record->flushLines = lines;
}

void LogFile::Flush() {
  if (m_record.IsNull()) return;
  MutexLocker lock(m_record->mutex);
  m_record->stream.Flush();
  m_record->linesSinceFlush = 0;
}

void LogFile::SetFlushEveryLine() { g_flushEveryLine = true; }

// ---- Writing

void LogFile::WriteLine(int level, const char* format, const LogArg* const* arguments,
                        int count) {
  if (m_record.IsNull()) return;
  // Formatted before the lock: two threads' lines may stand slightly out of order.
  const ByteArray time = DateTime::Now().ToIsoTextUtc(IsoFlags::OmitZone).ToUtf8(
      EncodingFlags::NoTerminator);
  if (level > m_record->level.load()) return;

  Record& record = *m_record;
  MutexLocker lock(record.mutex);
  record.Put("[", 1);
  record.stream.Write(time);
  record.Put("]", 1);
  record.Put(TagOf(level));
  Expand(format, arguments, count,
         [&](const uint8_t* bytes, int length) { record.Put(bytes, length); });
  record.Put("\n", 1);
  CheckLimits(true, false);
}

void LogFile::WriteRaw(int level, const char* text) {
  if (m_record.IsNull() || level > m_record->level.load()) return;
  MutexLocker lock(m_record->mutex);
  if (text) m_record->Put(text);
  m_record->Put("\n", 1);
  CheckLimits(true, false);
}

// Called with the record's mutex held.
void LogFile::CheckLimits(bool countLine, bool opening) {
  if (m_record.IsNull()) return;
  Record& record = *m_record;

  bool flush = g_flushEveryLine.load();
  if (countLine) {
    ++record.linesSinceFlush;
    ++record.linesInFile;
    if (record.linesSinceFlush > record.flushLines) flush = true;
  }

  bool purge = opening;
  if (record.singleLogLimit != NoLimit &&
      static_cast<uint32_t>(record.linesInFile) > static_cast<uint32_t>(record.singleLogLimit)) {
    record.Put("\nSingle log limit reached...");
    const String oldPath = record.path;
    String newPath;
    FileStream next = CreateSessionFile(Path::GetParent(oldPath), record.pattern, newPath);
    if (next.IsNull()) {
      record.PutLine("\n!!!!  Log could not be rolled over  !!!!");
    } else {
      record.PutLine("moving to ", newPath);
      record.stream.Flush();
      record.stream = next;  // the last handle of the old stream closes it
      record.path = newPath;
      record.PutByteOrderMark();
      record.PutLine("... continuing log from ", oldPath);
      record.Put("\n", 1);
      flush = g_flushEveryLine.load();
      purge = true;
    }
    record.linesInFile = 1;
    record.linesSinceFlush = 1;
  }

  if (purge && record.totalLogLimit != NoLimit) {
    const String folder = Path::GetParent(record.path);
    // List matches the folder joined with the pattern against each full path.
    Array<String> files = Folder::List(folder, record.pattern, ListFlags::Files);
    const uint32_t limit = static_cast<uint32_t>(record.totalLogLimit);
    if (static_cast<uint32_t>(files.Size()) > limit) {
      // Stable sort: odd names in the folder can make the order inconsistent,
      // which an introsort may answer by reading past the ends.
      std::stable_sort(files.begin(), files.end(), &LogFile::CompareLogNames);
      record.PutLine("\nTotal logging file limit reached, need to purge old log files...");
      uint32_t toDelete = static_cast<uint32_t>(files.Size()) - limit;
      for (const String& file : files) {
        if (toDelete == 0) break;
        if (file == record.path) {
          record.PutLine("Cannot purge our current log file.");
          break;
        }
        if (File::Delete(file)) {
          --toDelete;
          record.PutLine("Purged an old log file: ", file);
        } else {
          record.PutLine("Failed to delete an old log file: ", file);
        }
      }
      if (toDelete > 0)
        record.PutLine("Could not purge enough logs to return to below total logging limit size.");
      record.Put("\n", 1);
    }
  }

  if (flush) {
    record.stream.Flush();
    record.linesSinceFlush = 0;
  }
}

}  // namespace Ryx
