#pragma once
// Services of the desktop: opening addresses and files with their default
// application (never through a shell), the clipboard, and the screen.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/String.h"
#include "port/appkit/Geometry.h"

namespace ns {

class Workspace {
 public:
  static Workspace& sharedWorkspace();

  // Hands the address (or the file's address) to the desktop's default
  // handler; false when it refused or the text is no address.
  bool openURL(const Ryx::String& url);
  bool openFile(const Ryx::String& path);
  // The file address of an absolute path, made by the URI encoder, with the
  // fragment (when not empty) escaped after "#"; empty for a relative path.
  static Ryx::String fileURLWithPath(const Ryx::String& path, const Ryx::String& fragment = Ryx::String());

  // Test hook: what receives the addresses instead of the desktop (null puts
  // the desktop back). It answers whether it opened them.
  using Opener = std::function<bool(const std::string& uri)>;
  void setOpener(Opener opener) { m_opener = std::move(opener); }

 private:
  Workspace() = default;
  Opener m_opener;
};

// Clipboard types.
inline constexpr char StringPboardType[] = "NSStringPboardType";

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();

  // Empties the pasteboard for the given types; answers the new change count.
  int declareTypes(const std::vector<std::string>& types, const void* owner);
  bool setString(const Ryx::String& text, const std::string& type);
  // Null text (empty) when the type was not set.
  Ryx::String stringForType(const std::string& type) const;
  const std::vector<std::string>& types() const { return m_types; }
  int changeCount() const { return m_changeCount; }

 private:
  Pasteboard() = default;
  std::vector<std::string> m_types;
  std::vector<std::pair<std::string, Ryx::String>> m_values;
  int m_changeCount = 0;
};

class Screen {
 public:
  // The screen the backend shows windows on (y up from its bottom-left).
  static Rect mainScreenFrame();
  // The pointer in screen coordinates, as the last mouse event left it.
  static Point mouseLocation();
};

}  // namespace ns
