/*
 * Finds localized files by trying a fixed list of folders, and finds texts in a string table that
 * is itself located by that same file search. The table is cached together with the locale it
 * belongs to, and a lookup compares that locale with the application's current one first.
 */
#include "Darwin/Source/LocalizedResources.h"

#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"

using Ryx::Path;
using Ryx::String;

std::optional<String> LocalizedResources::LookupLocalizedString(const String& key) {
  const Ryx::Locale locale = m_application.GetLocale();
  if (!(m_tableLocale == locale)) {
    m_tableLocale = locale;
    // The old table goes before the search, so a failed load yields no text rather than text in
    // the previous language.
    m_table.reset();
    const String path = FindLocalizedResource("Strings", "wxs");
    if (!path.IsEmpty()) m_table = WXSFile::FromPath(path);
  }
  if (!m_table) return std::nullopt;
  return m_table->LocalizedStringForName(key);
}

String LocalizedResources::FindLocalizedResource(const String& name, const String& extension) {
  const String file = extension.IsEmpty() ? name : String::Format("%1.%2", name, extension);
  const String prefix = "file:";
  const std::string text = file.ToUtf8String();
  // The extension has been added by now: "file:/tmp/a" with "png" gives "/tmp/a.png". Such a path
  // is not looked for in the folders below.
  if (text.rfind("file:", 0) == 0) {
    const String path = String::FromUtf8(text.c_str() + prefix.Length());
    return Ryx::File::Exists(path) ? path : String();
  }
  const String localeFolder = m_application.GetLocaleResourceFolder(m_application.GetLocale());
  // Logged once per object, so a later change of locale adds no second line.
  if (!m_loggedLocaleFolder && Ryx::Folder::Exists(localeFolder)) {
    m_loggedLocaleFolder = true;
    m_application.GetLog().Write(Ryx::LogLevel::Info, "Loading resources from loc'd path: %1", localeFolder);
  }
  const String resources = m_application.GetResourcesFolder();
  const String candidates[] = {
      Path::Combine(localeFolder, file),
      Path::Combine(m_application.GetLocaleResourceFolder(Ryx::Locale::EnUS()), file),
      Path::Combine(Path::Combine(resources, "images"), file),
      Path::Combine(resources, file),
  };
  for (const String& candidate : candidates)
    if (Ryx::File::Exists(candidate)) return candidate;
  return String();
}
