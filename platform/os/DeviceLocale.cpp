/*
 * Turns a locale name into a SystemLanguage: Split cuts it into language and rest, and
 * FromLocaleName looks the language up in a table, except for Chinese, where the rest decides.
 * Language and LanguageCode both start from the environment's locale name and share the test for
 * names without a language. They part ways on a language outside the table, which LanguageCode
 * still returns. Nothing is cached, so each call reads the environment again.
 */
#include "platform/os/DeviceLocale.h"

#include <cstdlib>
#include <utility>

namespace {

struct Parts {
  std::string language;  // lower case
  std::string rest;      // territory and script, upper case ("TW", "HANT_TW")
};

// Changes ASCII letters only, whatever the C locale is; other bytes pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "zh-Hant_TW.UTF-8" gives language "zh" and rest "HANT_TW"; "de" gives "de" and an empty rest.
Parts Split(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; "-" is taken like "_" (BCP 47 style).
  locale = locale.substr(0, locale.find_first_of(".@"));
  Parts p;
  // Searched only after the codeset is gone, or the dash in "C.UTF-8" would be taken for the
  // separator and the language would become "c.utf".
  std::size_t cut = locale.find_first_of("_-");
  for (char c : locale.substr(0, cut)) p.language.push_back(Lower(c));
  if (cut != std::string_view::npos)
    for (char c : locale.substr(cut + 1)) p.rest.push_back(c == '-' ? '_' : Upper(c));
  return p;
}

// Expects the lower-case language from Split, so "C", "C.UTF-8" and "POSIX" all match.
bool NamesNoLanguage(const std::string& language) { return language.empty() || language == "c" || language == "posix"; }

}  // namespace

// The first variable with any text ends the search, even when it names no language: LC_ALL=C hides
// LANG=de_DE.
std::string DeviceLocale::CurrentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(variable); v && *v) return v;
  return {};
}

SystemLanguage DeviceLocale::Language() { return FromLocaleName(CurrentLocaleName()); }

std::optional<std::string> DeviceLocale::LanguageCode() {
  Parts p = Split(CurrentLocaleName());
  if (NamesNoLanguage(p.language)) return std::nullopt;
  return p.language;
}

SystemLanguage DeviceLocale::FromLocaleName(std::string_view locale) {
  const Parts p = Split(locale);
  if (NamesNoLanguage(p.language)) return SystemLanguage::Unknown;
  // Handled before the table because one code stands for three entries here; a plain "zh" ends as
  // Chinese.
  if (p.language == "zh") {
    const std::string& r = p.rest;
    // The == tests match a rest that is only a territory, as in "zh_TW"; the ends_with tests match
    // a territory that follows another part.
    bool traditional = r.find("HANT") != std::string::npos || r == "TW" || r == "HK" || r == "MO" ||
                       r.ends_with("_TW") || r.ends_with("_HK") || r.ends_with("_MO");
    bool simplified =
        r.find("HANS") != std::string::npos || r == "CN" || r == "SG" || r.ends_with("_CN") || r.ends_with("_SG");
    if (traditional) return SystemLanguage::ChineseTraditional;
    if (simplified) return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  // Several codes may share an entry, such as the older "iw" beside "he". Codes must be lower case
  // and match whole, so "fil" is not taken for "fi".
  static const std::pair<const char*, SystemLanguage> kCodes[] = {
      {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
      {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
      {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
      {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
      {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
      {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
      {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
      {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
      {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
      {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
      {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
      {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
      {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},
      {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
      {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
      {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
      {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
      {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
      {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
      {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
      {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
      {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
  };
  for (const auto& [code, language] : kCodes)
    if (p.language == code) return language;
  return SystemLanguage::Unknown;
}

const char* DeviceLocale::Name(SystemLanguage language) {
  // Indexed by the enum's value, so the order must be that of SystemLanguage: English is 10 and
  // finds kNames[10]. A new enumerator needs its name at the same position.
  static const char* const kNames[] = {
      "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
      "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
      "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
      "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
      "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
      "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
      "Unknown",
  };
  // A negative value becomes a huge index in this cast, so the one comparison below covers both
  // ends.
  auto i = static_cast<std::size_t>(language);
  return i < std::size(kNames) ? kNames[i] : "Unknown";
}
