#pragma once
// The language the player's desktop is set to, from the locale environment (LC_ALL, then
// LC_MESSAGES, then LANG: the first that is set and not empty), as the engine's list of
// system languages names it. "C" and "POSIX" name no language.
//
//   LANG=de_DE.UTF-8      -> German, code "de"
//   LANG=zh_TW.UTF-8      -> ChineseTraditional, code "zh"
//   LANG=fil_PH.UTF-8     -> Unknown (no such entry), code "fil"

#include <optional>
#include <string>
#include <string_view>

enum class SystemLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown,
};

class DeviceLocale {
 public:
  /// The system language of the current locale; Unknown when none is set or it is not listed.
  static SystemLanguage Language();
  /// The language code of the current locale ("de", "fil"); none when no language is set.
  static std::optional<std::string> LanguageCode();
  /// The language of a locale name such as "de_DE.UTF-8", "pt_BR" or "zh_Hant_TW".
  static SystemLanguage FromLocaleName(std::string_view locale);
  /// "German", "ChineseSimplified", "Unknown".
  static const char* Name(SystemLanguage language);

 private:
  /// The locale name the environment sets for messages; empty when none.
  static std::string CurrentLocaleName();
};
