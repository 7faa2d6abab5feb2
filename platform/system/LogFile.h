#pragma once
// The session log: one UTF-8 file per run of a component, in the logs folder
// under the company's and the product's names, with levelled, timestamped
// lines, roll-over to a new file at a line limit and a purge of old files.
// A handle shares one record; the null handle means "no log" and every
// operation on it does nothing.

#include <cstdint>
#include <type_traits>

#include "platform/core/ByteArray.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"
#include "platform/system/LogArg.h"

namespace Ryx {

// A line is written when its level is at most the log's level.
namespace LogLevel {
inline constexpr int Error = 0;
inline constexpr int Warning = 1;
inline constexpr int Info = 2;
inline constexpr int Verbose = 3;
}  // namespace LogLevel

class LogFile {
 public:
  static constexpr int DefaultSingleLogLimit = 25000;  // lines per file
  static constexpr int DefaultTotalLogLimit = 10;      // files kept
  static constexpr int DefaultFlushLines = 50;
  static constexpr int NoLimit = -1;

  // Builds <Logs>/<company>/<product> (folder-name rule) and opens there.
  // Null when a name is empty or the folder or file cannot be made.
  static LogFile Create(const String& company, const String& product, const String& component,
                        int level, int singleLogLimit, int totalLogLimit);
  // A new session file in `folder` (created when missing). Limits of 0 select
  // the defaults, -1 means no limit.
  static LogFile Open(const String& folder, const String& company, const String& product,
                      const String& component, int level, int singleLogLimit,
                      int totalLogLimit);

  LogFile();  // null
  LogFile(const LogFile& other);
  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(const LogFile& other);
  LogFile& operator=(LogFile&& other) noexcept;
  ~LogFile();

  bool IsNull() const { return m_record.IsNull(); }

  int GetLevel() const;  // 0 for the null handle
  // A different level is stored and announced with "Logging level changed."
  // at the new level; the same level does nothing.
  void SetLevel(int level);

  String GetPath() const;  // empty for the null handle

  void GetLimits(int& singleLogLimit, int& totalLogLimit) const;  // 0, 0 when null
  // 0 selects the default (25000 lines, 10 files); all bits set means no limit.
  void SetLimits(uint32_t singleLogLimit, uint32_t totalLogLimit);

  int GetFlushLines() const;  // -1 for the null handle
  void SetFlushLines(int lines);
  void Flush();

  // Process-wide and never cleared: flush after every line of every log.
  static void SetFlushEveryLine();

  // One line "[time][Tag]message" with %1..%9 taken from the arguments.
  template <class... Args>
    requires(sizeof...(Args) <= 9 && (std::is_convertible_v<const Args&, LogArg> && ...))
  void Write(int level, const char* format, const Args&... arguments) {
    if constexpr (sizeof...(Args) == 0) {
      WriteLine(level, format, nullptr, 0);
    } else {
      const LogArgList<sizeof...(Args)> list(arguments...);
      WriteLine(level, format, list.Pointers(), list.Count());
    }
  }
  void WriteLine(int level, const char* format, const LogArg* const* arguments, int count);
  // The text as it is and LF: no time, tag or expansion. Counts as a line.
  void WriteRaw(int level, const char* text);

  // The message bytes of a format: "%%" is "%", "%1".."%9" the argument (nothing
  // when missing or empty), "%" and any other byte nothing, a final "%" ends
  // the text; format bytes above 127 are dropped, argument bytes kept.
  static ByteArray ExpandMessage(const char* format, const LogArg* const* arguments, int count);
  // Less-than of log file paths: by file name, "."-separated parts compared as
  // numbers when both are decimal, else by UTF-16 units; so sessions sort oldest first.
  static bool CompareLogNames(const String& first, const String& second);

  // The folder-name and file-name rules, and "component.product.company.*.log".
  static String ToFolderName(const String& name);
  static String ToFileNamePart(const String& name);
  static String MakeNamePattern(const String& company, const String& product,
                                const String& component);

 private:
  struct Record;
  void CheckLimits(bool countLine, bool opening);

  RefCounted<Record> m_record;
};

}  // namespace Ryx
