/*
 * Connects the program to the desktop: addresses and files are opened through GIO, while clipboard
 * text and screen measurements go through the window backend. A file path is first turned into a
 * URL and then follows the same route as an address. The pasteboard keeps typed values of its own,
 * which must be declared before they are set, and shares only its string type with the system
 * clipboard.
 */
#include "port/appkit/Workspace.h"

#include <gio/gio.h>

#include <algorithm>

#include "port/appkit/Application.h"

namespace ns {

Workspace& Workspace::sharedWorkspace() {
  // Created on first use and never deleted, so it remains usable while other static objects are
  // being destroyed at exit.
  static Workspace* const workspace = new Workspace;
  return *workspace;
}

bool Workspace::openURL(const Ryx::String& url) {
  const std::string uri = url.ToUtf8String();
  // Only something with a scheme is an address; the text goes to GIO as one
  // argument, never through a command line.
  gchar* scheme = g_uri_parse_scheme(uri.c_str());
  if (scheme == nullptr) return false;
  g_free(scheme);
  // An installed opener replaces GIO, but sees only text that has a scheme.
  if (m_opener) return m_opener(uri);
  GError* error = nullptr;
  const gboolean opened = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return opened;
}

bool Workspace::openFile(const Ryx::String& path) {
  const Ryx::String uri = fileURLWithPath(path);
  return !uri.IsEmpty() && openURL(uri);
}

Ryx::String Workspace::fileURLWithPath(const Ryx::String& path, const Ryx::String& fragment) {
  const std::string file = path.ToUtf8String();
  if (file.empty()) return Ryx::String();
  // GLib accepts only absolute paths here; a relative one gives null, so the result is empty and
  // openFile returns false.
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (uri == nullptr) return Ryx::String();
  std::string text = uri;
  g_free(uri);
  if (!fragment.IsEmpty()) {
    // The fragment is escaped apart from its separator, so "a b" is added as "#a%20b".
    gchar* escaped = g_uri_escape_string(fragment.ToUtf8String().c_str(), nullptr, FALSE);
    text += "#";
    text += escaped;
    g_free(escaped);
  }
  return Ryx::String::FromUtf8(text.c_str());
}

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard* const pasteboard = new Pasteboard;
  return *pasteboard;
}

int Pasteboard::declareTypes(const std::vector<std::string>& types, const void*) {
  m_types = types;
  // A new declaration drops all earlier values, even for types that are declared again.
  m_values.clear();
  return ++m_changeCount;
}

bool Pasteboard::setString(const Ryx::String& text, const std::string& type) {
  // A type missing from the last declareTypes call is refused, and nothing is stored.
  if (std::find(m_types.begin(), m_types.end(), type) == m_types.end()) return false;
  // The old value is removed first, so each type has at most one.
  m_values.erase(std::remove_if(m_values.begin(), m_values.end(), [&](const auto& v) { return v.first == type; }),
                 m_values.end());
  m_values.emplace_back(type, text);
  if (type == StringPboardType) Application::sharedApplication().backend().setClipboardText(text);
  return true;
}

Ryx::String Pasteboard::stringForType(const std::string& type) const {
  // Text copied in another program is on the system clipboard.
  Ryx::String system;
  if (type == StringPboardType && Application::sharedApplication().backend().clipboardText(system)) return system;
  for (const auto& v : m_values)
    if (v.first == type) return v.second;
  return Ryx::String();
}

Rect Screen::mainScreenFrame() { return Application::sharedApplication().backend().screenFrame(); }

Point Screen::mouseLocation() {
  Application& app = Application::sharedApplication();
  Window* window = app.keyWindow();
  // Without a key window, the last one in the application's list serves; with no windows at all,
  // the result is a default point.
  if (!window && !app.windows().empty()) window = app.windows().back();
  if (!window) return Point{};
  const Point p = window->mouseLocationOutsideOfEventStream();
  // This is the position from the window's last recorded mouse event, moved to screen coordinates:
  // x 20 in a window at x 100 gives 120.
  return {window->frame().origin.x + p.x, window->frame().origin.y + p.y};
}

}  // namespace ns
