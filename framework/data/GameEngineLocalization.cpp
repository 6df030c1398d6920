/*
 * Translates texts by looking them up in a table of languages read from a text resource. The table
 * is held by column, the first holding the keys, and a row number means the same row in each
 * column. A look-up finds the language's column, tries a small ring of recently used rows, then
 * searches the keys from the top; whatever is not found comes back as written. The active language
 * is worked out from the stored choice, the system language and the languages in the table, so the
 * table has to be loaded first.
 */
#include "framework/data/GameEngineLocalization.h"

#include "framework/core/GameEngineGameProfile.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Resources.h"
#include "platform/os/DeviceLocale.h"

REGISTER_COMPONENT(GameEngineLocalization) {
  t.Field("file", &GameEngineLocalization::file);
  t.Field("cacheSize", &GameEngineLocalization::cacheSize);
  t.Field("activeLanguage", &GameEngineLocalization::activeLanguage);
  t.Operation("ResetCache", &GameEngineLocalization::ResetCache);
  t.Operation("SetActiveLanguageFromSystem", &GameEngineLocalization::SetActiveLanguageFromSystem);
}

namespace {

constexpr const char* kStoredLanguage = "ActiveLanguage";
constexpr const char* kDefaultLanguage = "English";
// Name of the column that debug builds append. Its rows all show kTestText, so a text that never
// went through the table stands out.
constexpr const char* kTestLanguage = "Test";
constexpr const char* kTestText = "\xE2\x9C\x93";  // ✓

}  // namespace

// ---------------------------------------------------------------------------------------
// Making the service

void GameEngineLocalization::Awake() {
  ResetCache();
  // Has to come before the language is chosen: the calls below check names against the header, and
  // with no table every language would fall back to English.
  LoadTranslation(file, localizedLanguages, localizationMap);
  // A language picked on the command line becomes the stored choice before it is read.
  if (const std::string& picked = Engine::Current().options().language; !picked.empty()) {
    ChangeActiveLanguageTo(picked);
    if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->Save(true, false);
  }
  SetActiveLanguageFromSystem();
}

bool GameEngineLocalization::IsDebugBuild() const {
  const GameEngineGameProfileBase* profile = GameEngineGameProfileBase::Current();
  // Without a profile the build counts as not debug, and the test column is left out.
  return profile && profile->isDebugBuild;
}

void GameEngineLocalization::ResetCache() {
  // -1 marks a free slot, which look-ups skip. A cacheSize of zero or less gives an empty ring and
  // so no caching; a changed positive size takes effect only when this runs again.
  cachedIndices.assign(static_cast<std::size_t>(cacheSize > 0 ? cacheSize : 0), -1);
  cachePointer = 0;
}

// ---------------------------------------------------------------------------------------
// The table

std::vector<std::string_view> GameEngineLocalization::SplitLines(std::string_view text) {
  // The views point into `text`, which must outlive them. "a\r\n\r\nb" gives "a", "" and "b", and
  // a text ending in a line break gives one more empty line at the end.
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.push_back(text.substr(start, i - start));
    const bool pair = i + 1 < text.size() && ((c == '\r' && text[i + 1] == '\n') || (c == '\n' && text[i + 1] == '\r'));
    i += pair ? 2 : 1;
    start = i;
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> GameEngineLocalization::SplitCells(std::string_view line) {
  // A ";" separates when an even number of quotes follows it on the line: walk backwards
  // counting quotes, so every line is read in one pass, however long.
  std::vector<std::size_t> cuts;
  // In `a;"b;c";d` the separators have, from the right, 0, 1 and 2 quotes after them, so the
  // middle one stays inside its cell. A single unpaired quote joins the cells to its left:
  // `a;b";c` gives `a;b"` and `c`.
  std::size_t quotesAfter = 0;
  for (std::size_t i = line.size(); i-- > 0;) {
    if (line[i] == '"')
      ++quotesAfter;
    else if (line[i] == ';' && quotesAfter % 2 == 0)
      cuts.push_back(i);
  }
  std::vector<std::string_view> cells;
  cells.reserve(cuts.size() + 1);
  std::size_t start = 0;
  // The cuts were found from right to left, so they are read in reverse to give the cells in line
  // order.
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
    cells.push_back(line.substr(start, *it - start));
    start = *it + 1;
  }
  cells.push_back(line.substr(start));
  return cells;
}

std::string GameEngineLocalization::CleanCell(std::string_view cell) {
  while (!cell.empty() && cell.front() == TRIM_CHARS[0]) cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == TRIM_CHARS[0]) cell.remove_suffix(1);
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // Turns a backslash followed by "n" into a line break. Other backslashes stay, also one at the
    // very end, and a doubled one is no escape: two backslashes and an "n" give one backslash and
    // a line break.
    if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(cell[i]);
    }
  }
  return out;
}

void GameEngineLocalization::ParseTable(std::string_view text, std::vector<std::string>& _localizedLanguages,
                                        std::vector<std::vector<std::string>>& _localizationMap) const {
  _localizedLanguages.clear();
  _localizationMap.clear();
  if (text.size() > ParseLimits::maxDocumentBytes) {
    Log::Error("GameEngineLocalization: the table is larger than {} bytes; texts stay as written",
               ParseLimits::maxDocumentBytes);
    return;
  }
  std::vector<std::string_view> lines = SplitLines(text);
  // A header without a single further line leaves both outputs empty.
  if (lines.size() < 2) return;
  if (lines[0].size() > ParseLimits::maxLineBytes) {
    Log::Error("GameEngineLocalization: the header line is longer than {} bytes; texts stay as written",
               ParseLimits::maxLineBytes);
    return;
  }
  const bool debug = IsDebugBuild();

  // The header: language names as cut, trailing empty cells dropped.
  std::string header(lines[0]);
  if (debug) header += std::string(";") + kTestLanguage;
  // Names do not go through CleanCell, so a language matches only if spelled exactly as in the
  // header, quotes and blanks included. The cells are views into `header` and are copied here.
  for (std::string_view cell : SplitCells(header)) _localizedLanguages.emplace_back(cell);
  while (!_localizedLanguages.empty() && _localizedLanguages.back().empty()) _localizedLanguages.pop_back();
  const std::size_t columns = _localizedLanguages.size();
  const std::size_t maxCells = ParseLimits::maxDocumentBytes / 16;
  _localizationMap.assign(columns, {});
  // Reached when the header has only empty cells. The row loop reads column 0 and needs at least
  // one.
  if (columns == 0) return;

  // The rows.
  for (std::size_t l = 1; l < lines.size(); ++l) {
    if (lines[l].size() > ParseLimits::maxLineBytes) {
      Log::Error("GameEngineLocalization: line {} is longer than {} bytes and is left out", l + 1,
                 ParseLimits::maxLineBytes);
      continue;
    }
    std::vector<std::string_view> cells = SplitCells(lines[l]);
    // Skips blank lines and rows without a key, which no look-up could find.
    if (cells.empty() || cells[0].empty()) continue;
    // Every row takes a cell in every column, written or not: a small text with a wide header
    // and many short rows would otherwise take far more memory than its size.
    if ((_localizationMap[0].size() + 1) * columns > maxCells) {
      Log::Error(
          "GameEngineLocalization: the table has more than {} cells (rows times languages); texts stay as written",
          maxCells);
      _localizedLanguages.clear();
      _localizationMap.clear();
      return;
    }
    // Cells beyond the header are dropped and short rows are filled with empty texts. This keeps
    // all columns equally long, which look-ups rely on when they use a key's row number in another
    // column.
    for (std::size_t c = 0; c < columns; ++c)
      _localizationMap[c].push_back(c < cells.size() ? CleanCell(cells[c]) : std::string());
    // The test column was appended to the header last and is never empty, so it is always the last
    // column; its text replaces whatever the row had there.
    if (debug) _localizationMap[columns - 1].back() = kTestText;
  }
}

void GameEngineLocalization::LoadTranslation(const std::string& _file, std::vector<std::string>& _localizedLanguages,
                                             std::vector<std::vector<std::string>>& _localizationMap) const {
  _localizedLanguages.clear();
  _localizationMap.clear();
  std::shared_ptr<TextAsset> text = Resources::Get().LoadText(_file);
  if (!text) {
    Log::Warning("GameEngineLocalization: no text resource '{}'; texts stay as written", _file);
    return;
  }
  ParseTable(text->text, _localizedLanguages, _localizationMap);
}

// ---------------------------------------------------------------------------------------
// Look-ups

int GameEngineLocalization::ColumnOf(std::string_view language) const {
  // The match is exact, including case, and the first of two equal names wins. Column 0, the keys,
  // is found as well, so its header name counts as an available language.
  for (std::size_t i = 0; i < localizedLanguages.size(); ++i)
    if (localizedLanguages[i] == language) return static_cast<int>(i);
  return -1;
}

std::string GameEngineLocalization::TranslateToLanguage(std::string_view originalText, std::string_view language) {
  // 1. The language's column; the key column and unknown languages show the text.
  const int column = ColumnOf(language);
  if (column <= 0 || originalText.empty()) return std::string(originalText);
  // A column above 0 means a table is loaded, and ParseTable fills or clears names and columns
  // together, so both indexes exist.
  const std::vector<std::string>& keys = localizationMap[0];
  const std::vector<std::string>& texts = localizationMap[static_cast<std::size_t>(column)];
  // The ring holds row numbers only. Each is checked against the table's size and its key compared
  // again, so a row left from an earlier table is passed over instead of giving a wrong text.
  const bool cached = cacheSize > 0 && !cachedIndices.empty();

  // 2. Recent rows first. A row cached for another language may have no text in this one.
  if (cached)
    for (std::int32_t row : cachedIndices)
      if (row >= 0 && static_cast<std::size_t>(row) < keys.size() &&
          keys[static_cast<std::size_t>(row)] == originalText) {
        const std::string& t = texts[static_cast<std::size_t>(row)];
        return t.empty() ? std::string(originalText) : t;
      }

  // 3. The key column from the top.
  std::size_t row = 0;
  while (row < keys.size() && keys[row] != originalText) ++row;
  // Of two rows with the same key the upper one is used, even when only the lower one has a
  // translation.
  if (row == keys.size()) return std::string(originalText);

  // 4. No translation: the text as written, not cached.
  if (texts[row].empty()) return std::string(originalText);

  // 5. Into the ring.
  if (cached) {
    // The oldest entry is overwritten: with 3 slots, new rows go to 0, 1, 2 and then 0 again. The
    // check brings a pointer outside the ring back to the start before it is used as an index.
    if (cachePointer < 0 || cachePointer >= static_cast<std::int32_t>(cachedIndices.size())) cachePointer = 0;
    cachedIndices[static_cast<std::size_t>(cachePointer)] = static_cast<std::int32_t>(row);
    if (++cachePointer >= static_cast<std::int32_t>(cachedIndices.size())) cachePointer = 0;
  }
  return texts[row];
}

// Throws GameEngineLocalizationFormatError when pattern and parameters do not fit together. A text
// without braces returns before that, whatever parameters are passed.
std::string GameEngineLocalization::Translate(std::string_view originalText,
                                              const std::vector<std::string>& parameters) {
  std::string pattern = TranslateToLanguage(originalText, activeLanguage);
  if (pattern.find_first_of("{}") == std::string::npos) return pattern;  // nothing to format
  try {
    return FormatPattern(pattern, parameters);
  } catch (const FormatPatternError& e) {
    throw GameEngineLocalizationFormatError("GameEngineLocalization: cannot format \"" + pattern + "\" with " +
                                            std::to_string(parameters.size()) + " parameter(s): " + e.what());
  }
}

// ---------------------------------------------------------------------------------------
// Languages

bool GameEngineLocalization::IsLanguageAvailable(std::string_view language) const { return ColumnOf(language) >= 0; }

std::optional<std::string> GameEngineLocalization::GetNativeLanguage() const { return DeviceLocale::LanguageCode(); }

std::string GameEngineLocalization::GetSystemLanguage() const {
  // 1. The system language and the native language code.
  const SystemLanguage system = DeviceLocale::Language();
  // The code decides where the system language alone would mislead: "fil-PH" reported as Finnish
  // gives Filipino, while "fi" keeps the system's answer.
  const std::optional<std::string> code = GetNativeLanguage();
  // 2. Filipino, which the system list lacks.
  if (code && (system == SystemLanguage::Finnish || system == SystemLanguage::Unknown) &&
      (*code == "tl" || code->rfind("fil", 0) == 0))
    return "Filipino";
  // 3. Unknown: English; otherwise its name.
  if (system == SystemLanguage::Unknown) return kDefaultLanguage;
  return DeviceLocale::Name(system);
}

std::string GameEngineLocalization::GetActiveLanguage(bool configuredLanguage) const {
  if (!configuredLanguage) return activeLanguage;
  std::string language = GetSystemLanguage();
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) {
    try {
      // The system language is passed as the default, so it is used when nothing is stored.
      language = storage->plist.getString(kStoredLanguage, language);
    } catch (const PropertyListConversionError&) {
      Log::Warning("GameEngineLocalization: the stored language is not a text; following the system");
    }
  }
  // A stored language that the table lacks leads to English, not to the system language. English
  // itself is not checked; without a column for it, texts appear as written.
  return IsLanguageAvailable(language) ? language : kDefaultLanguage;
}

void GameEngineLocalization::SetActiveLanguageFromSystem() { activeLanguage = GetActiveLanguage(true); }

// Changes the stored choice only. activeLanguage keeps its value until SetActiveLanguageFromSystem
// runs, which is why Awake calls that afterwards. Without a storage service nothing happens.
void GameEngineLocalization::ChangeActiveLanguageTo(std::string_view language) {
  GameEngineStorage* storage = GameEngineStorage::Instance();
  if (!storage) return;
  // An unknown language is not refused: English is stored and replaces the earlier choice.
  storage->plist.setString(kStoredLanguage, IsLanguageAvailable(language) ? std::string(language) : kDefaultLanguage);
  storage->Save(false, false);
}
