#pragma once
// Windows locale identifiers (LCIDs) against locale identifiers such as
// "en_US", over a fixed table of the 34 languages the wizard may ship; the
// languages installed as numbered folders of the bundle's "lcid" resource
// folder; and the installed LCID that fits the user's languages best.
//
// Class members only. The mappings are built once, on first use, and are
// immutable afterwards, so every member may be called from any thread. The
// wizard itself names its languages through Ryx::Locale; this table stands
// beside it.
//
// An identifier that is absent is the empty string; an LCID that is absent
// is 0.

#include <functional>
#include <map>
#include <vector>

#include "platform/core/String.h"

class QuenLCID {
 public:
  QuenLCID() = delete;

  // ---- Seams (an empty function restores the default)
  // The user's languages, most wanted first ("fr-CA", "en"): by default the
  // "AppleLanguages" list of the user's global preferences.
  using LanguagesProvider = std::function<std::vector<Ryx::String>()>;
  static void setLanguagesProvider(LanguagesProvider provider);
  // The bundle's resource folder: by default the running bundle's.
  using ResourcesFolderProvider = std::function<Ryx::String()>;
  static void setResourcesFolderProvider(ResourcesFolderProvider provider);

  // ---- Installed and preferred languages
  // The entries of <resources>/lcid that are folders and whose name reads as
  // a number above 0 (leading blanks, a sign and digits, as a C integer is
  // read: "1036" and " 1036x" both give 1036), in listing order.
  static std::vector<int> installedLcids();
  // findPreferredLcid, or 1033 when that finds none.
  static int userLcid();
  // lcid when it is non-zero and installed, else userLcid.
  static int preferredUserLcid(int lcid);
  // The LCID of the user's first language ("-" read as "_"); 0 when the
  // user has no languages or the first is not known.
  static int systemLcid();
  // The installed LCID of the user's first language: the one whose
  // identifier is that language (any case, "-" read as "_" and "419" as
  // "ar", so es-419 reads es_ar), else the one its language code maps to.
  // 0 when none is installed.
  static int findPreferredLcid();

  // ---- The table
  static Ryx::String localeForLcid(int lcid);
  // The part of the identifier before the "_", and the part after it.
  static Ryx::String languageCodeForLcid(int lcid);
  static Ryx::String regionCodeForLcid(int lcid);
  // The identifier's LCID, else that of its language code (which for the
  // languages of two rows is en 1033, es 1034, fr 1036, it 1040, zh 2052,
  // pt 2070); 0 when neither is known.
  static int lcidForLocale(const Ryx::String& identifier);
  // The identifier's display name in its own language ("Deutsch
  // (Deutschland)"); without one, in the user's language; without that the
  // decimal LCID (1057 has a name of its own).
  static Ryx::String displayNameForLcid(int lcid);
  // "lcid/<decimal>", relative to the resource folder.
  static Ryx::String resourcePathForLcid(int lcid);

  // The four mappings. The LCID keys of the language and region mappings
  // are decimal text; the locale mapping holds every identifier and every
  // bare language code.
  static const std::map<int, Ryx::String>& lcidToLocaleMapping();
  static const std::map<Ryx::String, int>& localeToLcidMapping();
  static const std::map<Ryx::String, Ryx::String>& lcidToLanguageCodeMapping();
  static const std::map<Ryx::String, Ryx::String>& lcidToRegionCodeMapping();
};
