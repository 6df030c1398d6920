/*
 * Covers the translation service from the table file to the labels on screen: parsing and its size
 * limits, lookup through a small ring of recently found rows, formatting, and the choice of the
 * active language. That choice draws on the command line, the store and the locale variables, with
 * English as the fallback. The service reads its table and picks its language when Instance first
 * makes it, so tests set up content, store and variables beforehand. Later changes are applied
 * through explicit calls such as ParseTable, ResetCache and SetActiveLanguageFromSystem.
 * Translations are kept by column: localizationMap[0] holds the keys and each further entry one
 * language.
 */
#include "framework/core/GameEngineGameProfile.h"
#include "framework/data/GameEngineLocalization.h"
#include "framework/data/GameEngineLocalizeInputField.h"
#include "framework/data/GameEngineLocalizeText.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/data/InputFieldLocalizationExtension.h"
#include "framework/data/TextLocalizationExtension.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Widget.h"
#include "platform/ui/Text.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

/// Sets the locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (const char* v : kVariables) {
      const char* old = std::getenv(v);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. An
      // unset variable is kept as nullopt, so that it is later unset again and not restored as an
      // empty string.
      saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(v);
    }
  }
  ~LocaleEnvironment() {
    // saved_ was filled in the order of kVariables, so one index serves both.
    for (std::size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i])
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVariables[i]);
    }
  }
  void Set(const char* variable, const char* value) { setenv(variable, value, 1); }

 private:
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

class LocalizationTest : public EngineTest {
 protected:
  /// Writes the table and makes the service from it.
  GameEngineLocalization* Make(const std::string& table) {
    // The file has to exist before Instance is called, since the service reads the table when it
    // is made.
    env.WriteContent("text/csvFile.csv", table);
    return GameEngineLocalization::Instance();
  }
  // Clears the variables before the test body makes the service, so the language of the machine
  // running the tests does not become the active one.
  LocaleEnvironment locale;
};

// The rows cover separate rules: a plain row, an empty French cell, quoted cells with semicolons,
// a written backslash and n that stands for a line break, and a placeholder for formatting.
const char* kTable =
    "English;German;French\n"
    "Play;Spielen;Jouer\n"
    "Exit game;Spiel beenden;\n"
    "\"Hello; world\";\"Hallo; Welt\";\"Bonjour; le monde\"\n"
    "Line1\\nLine2;Zeile1\\nZeile2;Ligne1\\nLigne2\n"
    "Level {0};Stufe {0};Niveau {0}\n";

TEST_F(LocalizationTest, TextsBecomeTheirTranslationAndUnknownTextsStay) {
  auto* l = Make(kTable);
  l->activeLanguage = "German";
  EXPECT_EQ(l->Translate("Play"), "Spielen");
  // Keys match as a whole: "Exit" is merely the start of "Exit game" and comes back unchanged.
  EXPECT_EQ(l->Translate("Exit"), "Exit");
  EXPECT_EQ(l->Translate("Hello; world"), "Hallo; Welt");
  // The lookup uses a real line break, although the table holds a backslash and an n; the
  // conversion happens in keys and translations alike.
  EXPECT_EQ(l->Translate("Line1\nLine2"), "Zeile1\nZeile2");
  EXPECT_EQ(l->Translate(""), "");
  EXPECT_EQ(l->TranslateToLanguage("Play", "French"), "Jouer");
  EXPECT_EQ(l->TranslateToLanguage("Exit game", "French"), "Exit game");  // empty cell
  EXPECT_EQ(l->TranslateToLanguage("Play", "English"), "Play");           // the key column
  EXPECT_EQ(l->TranslateToLanguage("Play", "german"), "Play");            // names are exact
  EXPECT_EQ(l->GetAvailableTranslations(), (std::vector<std::string>{"English", "German", "French"}));
  EXPECT_TRUE(l->IsLanguageAvailable("French"));
  EXPECT_FALSE(l->IsLanguageAvailable("Spanish"));
}

TEST_F(LocalizationTest, TheTableFormatRules) {
  // This table merely gets a service to call. ParseTable writes into the vectors passed to it, so
  // the cases below do not touch the service's own translations.
  auto* l = Make("x\ny\n");
  std::vector<std::string> langs;
  std::vector<std::vector<std::string>> map;
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> langs;
    std::vector<std::vector<std::string>> map;
  };
  // The expected map is listed by column: the first inner list holds the keys, the next ones the
  // languages. In the quotes case the runs of quotes at both ends of a cell go completely, while
  // doubled quotes inside stay doubled.
  const Case cases[] = {
      {"a final semicolon adds no language",
       "English;German;\nPlay;Spielen;x",
       {"English", "German"},
       {{"Play"}, {"Spielen"}}},
      {"every line ending",
       "English;German\r\nA;a\n\rB;b\rC;c\nD;d",
       {"English", "German"},
       {{"A", "B", "C", "D"}, {"a", "b", "c", "d"}}},
      {"empty lines and empty keys are skipped",
       "English;German\n\n;orphan\nA;a\n\n",
       {"English", "German"},
       {{"A"}, {"a"}}},
      {"missing cells are empty, extra cells ignored",
       "English;German;French\nA\nB;b;bb;bbb",
       {"English", "German", "French"},
       {{"A", "B"}, {"", "b"}, {"", "bb"}}},
      {"quotes only at the ends go",
       "English;German\n\"\"say \"\"hi\"\"\"\";x\"\"y",
       {"English", "German"},
       {{"say \"\"hi"}, {"x\"\"y"}}},
      {"header cells are not trimmed", "English; German\nA;a", {"English", " German"}, {{"A"}, {"a"}}},
      {"one line has no rows", "English;German", {}, {}},
      {"nothing at all", "", {}, {}},
  };
  for (const Case& c : cases) {
    // The same two vectors are reused without clearing. The header-only case follows one that
    // filled them, so it also shows that ParseTable empties its outputs when there are no rows.
    l->ParseTable(c.text, langs, map);
    EXPECT_EQ(langs, c.langs) << c.name;
    EXPECT_EQ(map, c.map) << c.name;
  }
}

TEST_F(LocalizationTest, SemicolonsSplitByTheQuotesThatFollowThem) {
  using V = std::vector<std::string_view>;
  // The cells are views into the text passed in, so that text has to outlive them; here it is a
  // literal.
  EXPECT_EQ(GameEngineLocalization::SplitCells("a;b;c"), (V{"a", "b", "c"}));
  // A semicolon separates when an even number of quotes follows it. The one inside has a single
  // quote after it and stays; the second has none and splits.
  EXPECT_EQ(GameEngineLocalization::SplitCells("\"a;b\";c"), (V{"\"a;b\"", "c"}));
  EXPECT_EQ(GameEngineLocalization::SplitCells(";"), (V{"", ""}));
  // An odd quote: as the pattern reads it, only ";" with an even count after it separate.
  EXPECT_EQ(GameEngineLocalization::SplitCells("a;\"b;c"), (V{"a;\"b", "c"}));
}

TEST_F(LocalizationTest, LongLinesSplitWithoutExhaustingTheStackAndTooLongOnesAreLeftOut) {
  // Up to the line limit (16 KiB) a line splits in one pass, quotes and all; a longer one (a
  // 100 KB line overflowed the recursive regular-expression matcher) is left out with an
  // error and every other row still loads.
  const std::size_t limit = ParseLimits::maxLineBytes;
  // Two cells of 8176 bytes, the key and the separators make a line of 16361 bytes, just under the
  // limit of 16384.
  std::string longCell(limit / 2 - 16, 'x');
  std::string tooLong(limit * 6, 'y');
  std::string table =
      "English;German\nlong;" + longCell + ";\"" + longCell + ";" + "\"\n" + "huge;" + tooLong + "\nPlay;Spielen\n";
  LogCapture log;
  auto* l = Make(table);
  // This is the number of columns, not rows: English and German. The third cell of the long row
  // has no language and is ignored.
  ASSERT_EQ(l->localizationMap.size(), 2u);
  EXPECT_EQ(l->TranslateToLanguage("long", "German"), longCell);
  EXPECT_EQ(l->TranslateToLanguage("huge", "German"), "huge");
  EXPECT_EQ(l->TranslateToLanguage("Play", "German"), "Spielen");
  EXPECT_EQ(log.Count(LogLevel::Error, "GameEngineLocalization: line 3 is longer than 16384 bytes"), 1);
}

namespace {

/// A header of `languages` names ("English;x;x...") and `rows` one-letter rows: a few
/// kilobytes of text that would take a cell for every language in every row.
std::string WideTable(int languages, int rows) {
  std::string t = "English";
  for (int i = 1; i < languages; ++i) t += ";x";
  t += "\n";
  for (int r = 0; r < rows; ++r) t += "k\n";
  return t;
}

}  // namespace

TEST_F(LocalizationTest, ATableOverTheDocumentLimitOrWithAnOverlongHeaderIsRefused) {
  struct Case {
    const char* name;
    std::string table;
    const char* error;
  };
  // The last table is small as text: a header of about 8 KB, below the line limit, and 600 bytes
  // of rows. Filled out it would need 4100 * 300 = 1230000 cells, so just the cell limit can stop
  // it.
  const std::vector<Case> cases = {
      {"header", "English;" + std::string(ParseLimits::maxLineBytes, 'G') + "\nPlay;Spielen\n", "the header line"},
      {"document", "English;German\n" + std::string(ParseLimits::maxDocumentBytes, ';'), "the table is larger"},
      {"cells", WideTable(4100, 300), "the table has more than 1048576 cells"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* l = Make(kTable);
    LogCapture log;
    // Parsing into the service's own vectors shows what a refusal does to a running game: no
    // languages remain and texts come back as their keys.
    l->ParseTable(c.table, l->localizedLanguages, l->localizationMap);
    EXPECT_TRUE(l->localizedLanguages.empty());
    EXPECT_EQ(l->TranslateToLanguage("Play", "German"), "Play");
    EXPECT_EQ(log.Count(LogLevel::Error, std::string("GameEngineLocalization: ") + c.error), 1);
  }
}

TEST_F(LocalizationTest, TheCacheIsATenSlotRingOfSuccessfulRows) {
  std::string table = "English;German\n";
  // Twelve usable rows are more than the ten slots, so the ring has to wrap around. Row numbers
  // equal the number in the key.
  for (int i = 0; i < 12; ++i) table += "k" + std::to_string(i) + ";v" + std::to_string(i) + "\n";
  table += "empty;\n";
  auto* l = Make(table);
  // -1 marks a free slot, as 0 is a valid row number.
  ASSERT_EQ(l->cachedIndices, std::vector<std::int32_t>(10, -1));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(l->TranslateToLanguage("k" + std::to_string(i), "German"), "v" + std::to_string(i));
  EXPECT_EQ(l->cachedIndices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // After ten entries the next slot has wrapped from 9 back to 0.
  EXPECT_EQ(l->cachePointer, 0);
  l->TranslateToLanguage("k3", "German");       // cached already: no new slot
  l->TranslateToLanguage("missing", "German");  // not found: not cached
  l->TranslateToLanguage("empty", "German");    // no translation: not cached
  EXPECT_EQ(l->cachePointer, 0);
  EXPECT_EQ(l->TranslateToLanguage("k10", "German"), "v10");  // the eleventh overwrites slot 0
  EXPECT_EQ(l->cachedIndices[0], 10);
  EXPECT_EQ(l->cachePointer, 1);
  // Row 0 lost its slot to row 10, so the key is searched in the table and then stored in slot 1,
  // in place of row 1.
  EXPECT_EQ(l->TranslateToLanguage("k0", "German"), "v0");  // found again from the table
  EXPECT_EQ(l->cachedIndices[1], 0);
}

TEST_F(LocalizationTest, ACachedRowWithoutTextInAnotherLanguageShowsTheKey) {
  auto* l = Make("English;German;French\nPlay;Spielen;\n");
  EXPECT_EQ(l->TranslateToLanguage("Play", "German"), "Spielen");  // now cached
  // The ring remembers row numbers, not texts. The row is found there, its French cell is empty,
  // and the key is returned instead of the German text found before.
  EXPECT_EQ(l->TranslateToLanguage("Play", "French"), "Play");
}

TEST_F(LocalizationTest, ACacheOfNoSlotsMeansNoCache) {
  const auto translatesWithoutACache = [](GameEngineLocalization* l) {
    EXPECT_TRUE(l->cachedIndices.empty());
    EXPECT_EQ(l->TranslateToLanguage("Play", "German"), "Spielen");
    // Asked twice, because a cache would store the row on the first call and read it on the
    // second.
    EXPECT_EQ(l->TranslateToLanguage("Play", "German"), "Spielen");
    EXPECT_EQ(l->TranslateToLanguage("Nope", "German"), "Nope");
  };
  for (int size : {0, -3}) {
    SCOPED_TRACE(size);
    // Set in the service's data, so the ring is empty from the start and has no room at all:
    // a translation that went into it would write where there is nothing.
    env.WriteContent("templates/GameEngineLocalization.json",
                     fmt::format(R"({{"name": "GameEngineLocalization", "components": [{{"type": )"
                                 R"("GameEngineLocalization", "file": "csvFile", "cacheSize": {}}}]}})",
                                 size));
    // The service lives in this scene and would outlast the loop round. Clearing the scene makes
    // the next Instance call build a new one from the template just written.
    engine().scenes().dontDestroyOnLoadScene().Clear();
    auto* l = Make("English;German\nPlay;Spielen\n");
    ASSERT_NE(l, nullptr);
    translatesWithoutACache(l);
    // Set while the game runs, over a ring that had slots.
    l->cacheSize = 10;
    l->ResetCache();
    l->cacheSize = size;
    // The ring is rebuilt from cacheSize by ResetCache, so the call has to follow the assignment.
    l->ResetCache();
    translatesWithoutACache(l);
  }
}

TEST_F(LocalizationTest, TranslationsAreFormatPatternsAndFormatErrorsReachTheCaller) {
  auto* l = Make(kTable);
  l->activeLanguage = "German";
  EXPECT_EQ(l->Translate("Level {0}", {"3"}), "Stufe 3");
  EXPECT_EQ(l->TranslateWith("Level {0}", 3), "Stufe 3");
  // The pattern is not in the table and is formatted as written. Numbers use a decimal point, a
  // bool prints as "True" and doubled braces become single ones.
  EXPECT_EQ(l->TranslateWith("{0} {1} {2} {{x}}", 2.5f, true, std::string("s")), "2.5 True s {x}");
  // Formatting runs even without arguments: the translated "Stufe {0}" asks for a value that is
  // not there and throws. A lone brace below does the same, so literal braces in texts must be
  // doubled.
  EXPECT_THROW(l->Translate("Level {0}"), GameEngineLocalizationFormatError);
  EXPECT_THROW(l->Translate("a { b", {"1"}), GameEngineLocalizationFormatError);
  EXPECT_THROW(l->Translate("a } b"), GameEngineLocalizationFormatError);
  EXPECT_THROW(l->Translate("{1}", {"only one"}), GameEngineLocalizationFormatError);
  l->activeLanguage = "English";
  EXPECT_EQ(l->Translate("Level {0}", {"3"}), "Level 3");
}

TEST_F(LocalizationTest, TheStoredChoiceWinsAndUnknownLanguagesFallBackToEnglish) {
  locale.Set("LANG", "fr_FR.UTF-8");
  env.WriteContent("text/csvFile.csv", kTable);
  // Stored before the service is first made, so its first choice already has to prefer this over
  // the French locale.
  GameEngineStorage::Instance()->plist.setString("ActiveLanguage", "German");
  auto* l = GameEngineLocalization::Instance();
  EXPECT_EQ(l->activeLanguage, "German");
  GameEngineStorage::Instance()->plist.setString("ActiveLanguage", "Klingon");
  l->SetActiveLanguageFromSystem();
  // A stored name the table lacks leads to English; the French locale is not tried as a second
  // choice.
  EXPECT_EQ(l->activeLanguage, "English");
  GameEngineStorage::Instance()->plist.Remove("ActiveLanguage");
  // With true the language is worked out afresh, and with nothing stored it comes from LANG.
  // Without it the current language is returned, still English from before.
  EXPECT_EQ(l->GetActiveLanguage(true), "French");
  EXPECT_EQ(l->GetActiveLanguage(), "English");  // asking does not change it
}

TEST_F(LocalizationTest, TheDesktopLanguageComesFromTheLocaleVariables) {
  auto* l = Make("English;German;French;Filipino\nPlay;Spielen;Jouer;Maglaro\n");
  struct Case {
    const char* allValue;
    const char* messages;
    const char* lang;
    const char* system;
    const char* active;
  };
  // The first variable set wins, in the order LC_ALL, LC_MESSAGES, LANG. `system` is the language
  // recognised and `active` what is used, which is English if the table has no such column. "fil"
  // and "fi" must stay apart: comparing two letters would turn Filipino into Finnish. The code
  // "tl" also means Filipino.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "German", "German"},
      {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", "French", "French"},
      {"C.UTF-8", nullptr, "de_DE.UTF-8", "English", "English"},  // C names no language
      {nullptr, nullptr, "fil_PH.UTF-8", "Filipino", "Filipino"},
      {nullptr, nullptr, "tl_PH", "Filipino", "Filipino"},
      {nullptr, nullptr, "fi_FI.UTF-8", "Finnish", "English"},
      {nullptr, nullptr, "zh_TW.UTF-8", "ChineseTraditional", "English"},
      {nullptr, nullptr, "zh_CN.UTF-8", "ChineseSimplified", "English"},
      {nullptr, nullptr, "pt_BR", "Portuguese", "English"},
      {nullptr, nullptr, nullptr, "English", "English"},
  };
  for (const Case& c : cases) {
    // Made anew in each round, it clears the variables before the case sets its own and puts them
    // back at the end, so no case inherits a value.
    LocaleEnvironment scope;
    if (c.allValue) scope.Set("LC_ALL", c.allValue);
    if (c.messages) scope.Set("LC_MESSAGES", c.messages);
    if (c.lang) scope.Set("LANG", c.lang);
    EXPECT_EQ(l->GetSystemLanguage(), c.system) << (c.lang ? c.lang : "(none)");
    // The service was made once before the loop, so the choice has to be repeated by hand after
    // the variables change.
    l->SetActiveLanguageFromSystem();
    EXPECT_EQ(l->activeLanguage, c.active) << (c.lang ? c.lang : "(none)");
  }
}

TEST_F(LocalizationTest, FilipinoWithoutItsColumnFallsBackToEnglish) {
  // Has to come before Make, which is where the active language is chosen.
  locale.Set("LANG", "fil_PH.UTF-8");
  auto* l = Make(kTable);
  EXPECT_EQ(l->GetSystemLanguage(), "Filipino");
  EXPECT_EQ(l->activeLanguage, "English");
}

TEST_F(LocalizationTest, ChangingTheLanguageStoresItForTheNextStart) {
  auto* l = Make(kTable);
  auto* storage = GameEngineStorage::Instance();
  l->ChangeActiveLanguageTo("French");
  EXPECT_EQ(storage->plist.getString("ActiveLanguage", ""), "French");
  // The running game keeps its language: the change goes to the store and takes effect at the next
  // start.
  EXPECT_EQ(l->activeLanguage, "English");
  EXPECT_TRUE(storage->IsInvoking("SaveNow"));  // a delayed save
  l->ChangeActiveLanguageTo("Klingon");
  // The fallback is applied before storing, so the unknown name does not reach the store.
  EXPECT_EQ(storage->plist.getString("ActiveLanguage", ""), "English");
}

TEST(LocalizationPickedLanguageTest, ALanguagePickedOnTheCommandLineIsStoredSavedAndUsedFromTheStart) {
  struct Case {
    std::string picked;    ///< the engine's language option
    std::string stored;    ///< what the store held before
    std::string expected;  ///< the active and stored language afterwards
  };
  const std::vector<Case> cases = {
      {"German", "French", "German"},
      {"French", "", "French"},
      {"Klingon", "German", "English"},  // a name the table lacks falls back like any choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    EngineOptions options;
    options.language = c.picked;
    // The option is handed over when the engine is constructed, so each case needs its own engine
    // and the shared fixture cannot be used.
    TestEngine env(options);
    env.WriteContent("text/csvFile.csv", kTable);
    GameEngineStorage* storage = GameEngineStorage::Instance();
    if (!c.stored.empty()) storage->plist.setString("ActiveLanguage", c.stored);
    const auto file = GameEngineStorage::GetAbsoluteStoragePath("gameData.plist");
    // With any earlier file removed, its existence below proves that making the service wrote it.
    std::filesystem::remove(file);
    auto* l = GameEngineLocalization::Instance();
    EXPECT_EQ(l->activeLanguage, c.expected);
    EXPECT_EQ(storage->plist.getString("ActiveLanguage", ""), c.expected);
    EXPECT_TRUE(std::filesystem::exists(file)) << "saved at once, not one second later";
  }
}

TEST_F(LocalizationTest, WithoutAPickedLanguageTheStoredChoiceIsLeftAlone) {
  GameEngineStorage::Instance()->plist.setString("ActiveLanguage", "French");
  auto* l = Make(kTable);
  EXPECT_EQ(l->activeLanguage, "French");
  // Reading a stored choice must not count as a change, so no delayed save may be waiting.
  EXPECT_FALSE(GameEngineStorage::Instance()->IsInvoking("SaveNow"));
}

TEST_F(LocalizationTest, ADebugBuildAddsATestColumnOfTicks) {
  auto* profile = Widget::Create("GameProfile")->AddComponent<GameEngineGameProfileBase>();
  // The flag and the stored "Test" must both be set before Make: the extra column is added while
  // the service is made, and without it the stored name would fall back to English.
  profile->isDebugBuild = true;
  GameEngineStorage::Instance()->plist.setString("ActiveLanguage", "Test");
  auto* l = Make(kTable);
  EXPECT_EQ(l->GetAvailableTranslations().back(), "Test");
  EXPECT_EQ(l->activeLanguage, "Test");
  // These bytes are the check mark U+2713 in UTF-8. Known keys turn into it while unknown texts
  // stay as written, so a text without a table row stands out on screen.
  EXPECT_EQ(l->Translate("Play"), "\xE2\x9C\x93");
  EXPECT_EQ(l->Translate("Unknown text"), "Unknown text");
  EXPECT_EQ(l->TranslateToLanguage("Play", "German"), "Spielen");
}

TEST(LocalizationWithoutTableTest, AMissingTableLeavesEveryTextAsWritten) {
  TestEngine env({}, false);
  LogCapture log;
  // The service is still made without its table. It has no languages, returns texts unchanged and
  // reports the problem as one warning.
  auto* l = GameEngineLocalization::Instance();
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->localizedLanguages.empty());
  EXPECT_EQ(l->Translate("Play"), "Play");
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineLocalization: no text resource"), 1);
}

// An input field's shape (the UI toolkit has none yet): a text and a placeholder label.
class LocInput : public Component {
 public:
  std::string text;
  // May be null; setting a placeholder text then does nothing.
  Ref<Text> placeholder;
};
// The framework cannot know this test's own type, so it has to reach the two fields through the
// names registered here. Renaming one would leave it untranslated.
REGISTER_COMPONENT(LocInput) {
  t.Field("text", &LocInput::text);
  t.Field("placeholder", &LocInput::placeholder);
}

TEST_F(LocalizationTest, LabelsAndInputFieldsAreTranslatedWhenMadeAndFromCode) {
  locale.Set("LANG", "de_DE.UTF-8");
  Make(kTable);
  Widget* w = Widget::Create("label");
  auto* label = w->AddComponent<Text>();
  // The text has to be set first: adding the localize component translates at once whatever the
  // label holds then.
  label->text = "Play";
  w->AddComponent<GameEngineLocalizeText>();
  EXPECT_EQ(label->text, "Spielen");

  Widget* f = Widget::Create("field");
  auto* input = f->AddComponent<LocInput>();
  input->text = "Exit game";
  f->AddComponent<GameEngineLocalizeInputField>();
  EXPECT_EQ(input->text, "Spiel beenden");

  // The key is the pattern itself. It is translated to "Stufe {0}" first and then filled with the
  // argument.
  TextLocalizationExtension::SetLocalizedText(label, "Level {0}", {"7"});
  EXPECT_EQ(label->text, "Stufe 7");
  InputFieldLocalizationExtension::SetLocalizedText(input, "Play");
  EXPECT_EQ(input->text, "Spielen");
  auto* hint = Widget::Create("hint")->AddComponent<Text>();
  input->placeholder = hint;
  InputFieldLocalizationExtension::SetLocalizedPlaceHolder(input, "Line1\nLine2");
  EXPECT_EQ(hint->text, "Zeile1\nZeile2");

  // Nothing to translate: left alone.
  Widget::Create("bare")->AddComponent<GameEngineLocalizeText>();
  TextLocalizationExtension::SetLocalizedText(nullptr, "Play");
  input->placeholder = nullptr;
  InputFieldLocalizationExtension::SetLocalizedPlaceHolder(input, "Play");
  // Without a placeholder label the call must not write its text into the input's own field.
  EXPECT_EQ(input->text, "Spielen");
}

TEST(ShippedLocalizationTest, EveryTextHasGermanAndFrenchAndKeysAreUnique) {
  TestEngine env;
  LocaleEnvironment locale;
  auto* l = GameEngineLocalization::Instance();
  // The order is asserted because the loop below relies on it: column 1 is German and column 2
  // French.
  ASSERT_EQ(l->GetAvailableTranslations(), (std::vector<std::string>{"English", "German", "French"}));
  const auto& keys = l->localizationMap[0];
  EXPECT_GT(keys.size(), 40u);
  std::set<std::string> seen;
  for (std::size_t r = 0; r < keys.size(); ++r) {
    // insert reports false for a key already seen. A second row with the same key would make it
    // unclear which translation is shown.
    EXPECT_TRUE(seen.insert(keys[r]).second) << "twice: " << keys[r];
    EXPECT_FALSE(l->localizationMap[1][r].empty()) << keys[r];
    EXPECT_FALSE(l->localizationMap[2][r].empty()) << keys[r];
  }
  // Shipped keys are looked up with a real line break, the way the labels hold them.
  EXPECT_EQ(l->TranslateToLanguage("QUALITY\nLOW", "German"), "QUALITÄT\nNIEDRIG");
  EXPECT_EQ(l->TranslateToLanguage("No video available currently, please try again later...", "French"),
            "Aucune vidéo disponible pour le moment, réessaie plus tard...");
  l->activeLanguage = "German";
  EXPECT_EQ(l->TranslateWith("Watch {0} Videos", 3), "3 Videos ansehen");
  // The German pattern equals the English one here, which the table still has to list, since the
  // loop above accepts no empty cell.
  EXPECT_EQ(l->TranslateWith("LEVEL\n{0}", 12), "LEVEL\n12");
}

}  // namespace
