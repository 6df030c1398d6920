#pragma once
// Translates the texts of the user interface. Texts stand in the scenes and in code in one
// key language; a semicolon-separated table among the text resources ("csvFile") holds one
// column per language, and Translate replaces a text by its translation in the active
// language, leaving any text the table does not know unchanged. The active language is
// chosen once per run: the stored choice ("ActiveLanguage"), else the desktop's language,
// else English. A language picked on the command line (`--language de`) is stored as the
// choice, and saved, when the service starts, so it holds for this run and the next ones.
//
// The table, line 1 naming the languages (column 0 holds the key texts):
//
//   English;German;French
//   Play;Spielen;Jouer
//   "Hello; world";"Hallo; Welt";"Bonjour; le monde"
//   QUALITY\nLOW;QUALITÄT\nNIEDRIG;QUALITÉ\nBASSE
//
// Lines end at CR LF, LF CR, LF or CR. A ";" is a cell separator when an even number of
// double quotes follows it on the line (so one between quotes belongs to the cell); quotes
// at either end of a cell are removed and backslash + n becomes a line break. Lines whose
// first cell is empty are skipped; missing cells are empty. In a debug build a column
// "Test" showing "✓" for every known text is added.
//
// The ten most recent successful look-ups are remembered by row (a ring), so translating a
// known text again is a few comparisons. A translation is then used as a composite format
// pattern: "{0}", "{1}" are replaced by the parameters, "{{" and "}}" stand for braces; a
// placeholder without its parameter or a stray brace raises
// GameEngineLocalizationFormatError to the caller.

#include "framework/core/GameEngineSingleton.h"
#include "platform/core/Format.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// A translated text whose placeholders do not match its parameters.
class GameEngineLocalizationFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GameEngineLocalization : public GameEngineSingleton<GameEngineLocalization> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineLocalization"};

  /// The cell separator as a pattern (documentation of the rule; cells are cut by hand).
  static constexpr std::string_view SPLIT_RE = R"(;(?=(?:[^"]*"[^"]*")*(?![^"]*")))";
  /// The line separators, tried in this order.
  static constexpr std::string_view LINE_SPLIT_RE = R"(\r\n|\n\r|\n|\r)";
  /// Removed from both ends of every cell.
  static constexpr char TRIM_CHARS[] = {'"'};

  // Fields in declared order.
  /// Name of the table's text resource.
  std::string file = "csvFile";
  /// Cache slots; 0 or less: no cache.
  std::int32_t cacheSize = 10;
  /// The table's header cells: language names by column.
  std::vector<std::string> localizedLanguages;
  /// One list per column; entry r of every list belongs to table row r.
  std::vector<std::vector<std::string>> localizationMap;
  /// Rows of recent successful look-ups; -1 for an empty slot.
  std::vector<std::int32_t> cachedIndices;
  /// The slot the next cached row goes to.
  std::int32_t cachePointer = 0;
  /// The language Translate uses.
  std::string activeLanguage = "English";

  /// `originalText` in the active language, formatted with `parameters` (their text forms).
  std::string Translate(std::string_view originalText, const std::vector<std::string>& parameters = {});
  /// The same with parameters of any kind: numbers in the locale-independent form, booleans
  /// as "True"/"False".
  template <typename... P>
  std::string TranslateWith(std::string_view originalText, const P&... parameters) {
    return Translate(originalText, {TextOf(parameters)...});
  }
  /// `originalText` in `language`; unchanged when the table has no such language or text, or
  /// an empty translation.
  std::string TranslateToLanguage(std::string_view originalText, std::string_view language);

  /// The language names of the table (column 0 and, in debug builds, "Test" included).
  const std::vector<std::string>& GetAvailableTranslations() const { return localizedLanguages; }
  /// Whether `language` is a header cell (exact, case-sensitive).
  bool IsLanguageAvailable(std::string_view language) const;
  /// The desktop's language: "Filipino" for a Filipino or Tagalog locale, "English" when the
  /// language is not known, otherwise the name of the system-language list.
  std::string GetSystemLanguage() const;
  /// The language code of the desktop's locale; none when it names no language.
  std::optional<std::string> GetNativeLanguage() const;
  /// activeLanguage = the stored choice, else GetSystemLanguage(); "English" when the table
  /// does not offer it.
  void SetActiveLanguageFromSystem();
  /// activeLanguage, or with `configuredLanguage` the stored choice worked out as in
  /// SetActiveLanguageFromSystem (activeLanguage stays).
  std::string GetActiveLanguage(bool configuredLanguage = false) const;
  /// Stores `language` (or "English" when the table lacks it) as the choice for the next
  /// start and asks the storage for a delayed save.
  void ChangeActiveLanguageTo(std::string_view language);
  /// A new cache of cacheSize empty slots.
  void ResetCache();
  /// Reads the table resource `_file` into fresh lists.
  void LoadTranslation(const std::string& _file, std::vector<std::string>& _localizedLanguages,
                       std::vector<std::vector<std::string>>& _localizationMap) const;
  /// Builds both lists from a table's text (see the format above).
  void ParseTable(std::string_view text, std::vector<std::string>& _localizedLanguages,
                  std::vector<std::vector<std::string>>& _localizationMap) const;

  /// Cuts a line into cells by the separator rule (no cleaning).
  static std::vector<std::string_view> SplitCells(std::string_view line);
  /// Cuts a text into lines at CR LF, LF CR, LF or CR.
  static std::vector<std::string_view> SplitLines(std::string_view text);
  /// A cell without its surrounding quotes and with backslash + n as a line break.
  static std::string CleanCell(std::string_view cell);

  /// Text form of a parameter.
  template <typename P>
  static std::string TextOf(const P& p) {
    if constexpr (std::is_same_v<P, bool>)
      return p ? "True" : "False";
    else if constexpr (std::is_arithmetic_v<P>)
      return Format("{}", p);
    else
      return std::string(p);
  }

  void Awake() override;

 private:
  bool IsDebugBuild() const;
  int ColumnOf(std::string_view language) const;
};
