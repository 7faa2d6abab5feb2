#pragma once
// The application's localized texts and files: the string table of the
// application locale (loaded on first use and again after the locale has
// changed) and the search order of every localized resource: the locale's
// folder, the en_US folder, the images, the resources root.

#include <memory>
#include <optional>

#include "Darwin/Source/WXSFile.h"
#include "app/ApplicationBase.h"

class LocalizedResources {
 public:
  explicit LocalizedResources(ApplicationBase& application) : m_application(application) {}

  // Nothing when the key or the table is missing.
  std::optional<Ryx::String> LookupLocalizedString(const Ryx::String& key);
  // The path of the first candidate that exists, empty when none does. A
  // name beginning with "file:" is a path of its own.
  Ryx::String FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension);
  // Lets go of the table; the next lookup loads it again.
  void Release() { m_table.reset(); }

 private:
  ApplicationBase& m_application;
  std::unique_ptr<WXSFile> m_table;
  Ryx::Locale m_tableLocale;  // the locale the table was loaded for
  bool m_loggedLocaleFolder = false;
};
