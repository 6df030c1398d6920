/*
 * Pins down how a property list document parses, combines, converts, salvages and writes its
 * entries. The usual path is to wrap some dict children in Doc, parse them with Loaded or
 * LoadFromString, read them through the getters and compare the text from SaveToString. Expected
 * text and log messages are spelled out in full, so rewording a message or changing one byte of
 * the output breaks a test here. A LogCapture has to exist before the call whose messages it
 * should see. Some tests change process-wide state, namely the time zone, the locale, the document
 * size limit and the file fault injector, and put it back so that later tests are not affected.
 */
#include "framework/data/GameEnginePropertyList.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/files/Files.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

// There is no line break or blank between the declaration, the doctype and the root tag, because
// tests compare SaveToString with text built on this head byte for byte.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist version=\"1.0\">";

/// A whole document around the children of its root dict.
std::string Doc(const std::string& dictChildren) { return kHead + "<dict>" + dictChildren + "</dict></plist>"; }

// Parses text that is expected to load. A failure is recorded with the text but does not stop the
// test, since gtest's ASSERT macros cannot be used in a function that returns a value; the caller
// then goes on with whatever was read.
GameEnginePropertyList Loaded(const std::string& text) {
  GameEnginePropertyList d;
  EXPECT_TRUE(d.LoadFromString(text)) << text;
  return d;
}

/// Sets the process time zone for as long as it lives.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable changes.
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (old) old_ = old;
    setenv("TZ", tz, 1);
    // The C library keeps its own zone data, so tzset has to follow each change of TZ for local
    // time conversions to see it.
    tzset();
  }
  ~TimeZone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Tells an unset TZ from one set to an empty string: the first is removed again on destruction,
  // the second is written back.
  bool had_ = false;
  std::string old_;
};

class PropertyListTest : public EngineTest {};

}  // namespace

// ---------------------------------------------------------------------------------------
// The text format

TEST_F(PropertyListTest, WritesTheSingleLineFormatWithEveryKind) {
  // Entries are written in the order they were set, so the calls below and the expected text have
  // to stay in step.
  GameEnginePropertyList d;
  d.setString("S", "a<b&c");
  d.setInt("I", -42);
  d.setDouble("D", 0.1);
  d.setBool("T", true);
  d.setBool("F", false);
  // The last argument counts ten-millionths of a second, so 1234567 comes out as the seven digits
  // .1234567 in the text.
  d.setDate("When", *DateTime::FromUtc(2024, 3, 5, 13, 30, 0, 1234567));
  d.setString("Empty", "");
  EXPECT_EQ(d.SaveToString(), Doc("<key>S</key><string>a&lt;b&amp;c</string><key>I</key><integer>-42</integer>"
                                  "<key>D</key><real>0.1</real><key>T</key><true/><key>F</key><false/>"
                                  "<key>When</key><date>2024-03-05T13:30:00.1234567Z</date><key>Empty</key><string/>"));
}

TEST_F(PropertyListTest, NestedDocumentsAndArraysSurviveARoundTrip) {
  std::string text =
      Doc("<key>Ads</key><dict><key>Pacing</key><dict><key>X</key><integer>3</integer></dict></dict>"
          "<key>List</key><array><integer>1</integer><real>2.5</real><string>three</string><array/><dict/></array>");
  // The text is already in the form the writer uses, including the short tags for an empty array
  // and an empty dict, so loading and saving has to give back the identical string.
  GameEnginePropertyList d = Loaded(text);
  EXPECT_EQ(d.SaveToString(), text);
  GameEnginePropertyList copy = d;  // deep
  // A shallow copy would share the inner dict, and this write of 9 would then show up in the
  // original, which must still answer 3.
  copy.getPropertyList("Ads/Pacing")->setInt("X", 9);
  EXPECT_EQ(d.getInt("Ads/Pacing/X", 0), 3);
  EXPECT_EQ(copy.getInt("Ads/Pacing/X", 0), 9);
}

TEST_F(PropertyListTest, DocumentsOfOtherWritersLoad) {
  // As plistutil and Python's plistlib write them: indented, dates without fractions, data.
  const std::string plistutil =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n\t<key>D</key>\n\t<date>2024-03-05T13:30:00Z</date>\n"
      "\t<key>R</key>\n\t<real>0.10000000000000001</real>\n\t<key>N</key>\n\t<dict>\n\t\t<key>x</key>\n"
      "\t\t<array>\n\t\t\t<integer>1</integer>\n\t\t\t<string>y</string>\n\t\t</array>\n\t</dict>\n"
      "\t<key>Data</key>\n\t<data>\n\tAAEC\n\t</data>\n</dict>\n</plist>\n";
  GameEnginePropertyList d = Loaded(plistutil);
  EXPECT_EQ(d.getDate("D", {}), *DateTime::FromUtc(2024, 3, 5, 13, 30));
  EXPECT_FLOAT_EQ(d.getFloat("R", 0), 0.1f);
  // An array has no text of its own; as a string it reads as the fixed word Array rather than
  // raising an error.
  EXPECT_EQ(d.getString("N/x", ""), "Array");
  EXPECT_EQ(d.getString("Data", ""), "\n\tAAEC\n\t");  // data text as it stands, no decoding

  const std::string plistlib =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n\t<key>blob</key>\n\t<data>\n\tAAECAw==\n\t</data>\n"
      "\t<key>when</key>\n\t<date>2001-01-01T00:00:00Z</date>\n\t<key>yes</key>\n\t<true/>\n</dict>\n</plist>\n";
  GameEnginePropertyList p = Loaded(plistlib);
  EXPECT_EQ(p.getString("blob", ""), "\n\tAAECAw==\n\t");
  EXPECT_TRUE(p.getBool("yes", false));
  // A data element reads back as a string and is written back as one.
  EXPECT_NE(p.SaveToString().find("<key>blob</key><string>"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Keys and paths

TEST_F(PropertyListTest, KeysIgnoreCaseAlongTheWholePathAndKeepTheirFirstText) {
  GameEnginePropertyList d =
      Loaded(Doc("<key>Ads</key><dict><key>Pacing</key><dict><key>X</key><integer>5</integer>"
                 "</dict></dict>"));
  // Each segment of the path is matched without regard to case, not just the last one.
  EXPECT_EQ(d.getInt("ads/pacing/x", 0), 5);
  EXPECT_EQ(d.getInt("ADS/PACING/X", 0), 5);
  // The flat key ADS matches the existing Ads, so the integer replaces the whole nested dict in
  // place. The count stays 1 and the entry keeps the spelling it was first stored with.
  d.setInt("ADS", 1);
  ASSERT_EQ(d.Count(), 1u);
  EXPECT_EQ(d.entries()[0].key, "Ads");
  EXPECT_EQ(d.getInt("aDs", 0), 1);
}

TEST_F(PropertyListTest, SettersStoreFlatKeysWhileGettersFollowPaths) {
  GameEnginePropertyList d;
  // The slash has no meaning to a setter: this makes one top-level entry whose key is the three
  // characters A/B, and no dict named A.
  d.setInt("A/B", 1);
  EXPECT_EQ(d.getInt("A/B", 7), 7);  // looks for a key A
  // Find takes the key literally and does not split it at slashes, which is how an entry stored
  // under such a key can be reached.
  ASSERT_NE(d.Find("A/B"), nullptr);
  EXPECT_EQ(std::get<std::int32_t>(*d.Find("A/B")), 1);
  // An empty key would write a document that no longer loads: it is refused.
  LogCapture log;
  // The refused call leaves the document as it was, so the count is still the single entry from
  // above, and it leaves one error in the log.
  d.setInt("", 3);
  EXPECT_EQ(d.Count(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "GameEnginePropertyList: attempted to store a value under an empty key"), 1);
}

TEST_F(PropertyListTest, PathLookupsAnswerWithTheDefaultWhereTheyFindNothing) {
  GameEnginePropertyList d =
      Loaded(Doc("<key>A</key><dict><key>B</key><integer>2</integer></dict>"
                 "<key>P</key><integer>1</integer>"));
  struct Case {
    const char* path;
    int expected;
  };
  // An empty segment, whether doubled, trailing or leading, matches nothing, so A//B, A/B/ and
  // /A/B all give -1 although A/B exists. P/X gives -1 because P holds an integer and there is
  // nothing to step into.
  for (Case c : {Case{"A/B", 2}, Case{"A//B", -1}, Case{"A/B/", -1}, Case{"/A/B", -1}, Case{"A/C", -1}, Case{"P/X", -1},
                 Case{"Z", -1}})
    EXPECT_EQ(d.getInt(c.path, -1), c.expected) << c.path;
  // A path may end at a document.
  auto v = d.GetValueForPath("A", std::nullopt);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(KindOf(*v), PlistKind::Dict);
  EXPECT_FALSE(d.GetValue("A/C").has_value());
  // Asking for a nested document where the entry is of another kind gives null and does not throw,
  // unlike the number getters, so callers have to check the pointer.
  EXPECT_EQ(d.getPropertyList("P"), nullptr);
}

// ---------------------------------------------------------------------------------------
// Combining

TEST_F(PropertyListTest, TheSameKeyTwiceCombinesByKind) {
  // The capture comes before Loaded because the mismatch warning is logged while the text is being
  // parsed.
  LogCapture log;
  GameEnginePropertyList d =
      Loaded(Doc("<key>Kind</key><integer>1</integer><key>Kind</key><real>1.5</real>"
                 "<key>List</key><array><integer>1</integer></array><key>List</key><array><integer>2</integer></array>"
                 "<key>Doc</key><dict><key>a</key><integer>1</integer><key>b</key><integer>1</integer></dict>"
                 "<key>Doc</key><dict><key>b</key><integer>2</integer><key>c</key><integer>3</integer></dict>"
                 "<key>Plain</key><string>first</string><key>Plain</key><string>second</string>"));
  EXPECT_EQ(KindOf(*d.Find("Kind")), PlistKind::Float);  // another kind replaces, with a warning
  // The message names the new value first, then the old one, then the key: 1.5 replaces 1 under
  // Kind.
  EXPECT_EQ(log.Count(LogLevel::Warning,
                      "GameEnginePropertyList: value type mismatch for overlapping key (will replace old value with "
                      "new one): 1.5, 1, Kind"),
            1);
  EXPECT_EQ(std::get<std::shared_ptr<PlistArray>>(*d.Find("List"))->items.size(), 2u);  // arrays concatenate
  EXPECT_EQ(d.getInt("Doc/a", 0), 1);  // documents merge entry by entry
  // Both dicts hold b, and the later 2 wins over the 1, while a and c come through from one side
  // each.
  EXPECT_EQ(d.getInt("Doc/b", 0), 2);
  EXPECT_EQ(d.getInt("Doc/c", 0), 3);
  EXPECT_EQ(d.getString("Plain", ""), "second");  // one plain kind: the second wins
}

TEST_F(PropertyListTest, LoadingIntoAFilledDocumentCombinesWithIt) {
  GameEnginePropertyList d = Loaded(Doc("<key>Keep</key><integer>1</integer><key>Over</key><integer>1</integer>"));
  // LoadFromString does not clear the document first. The key over matches Over, so one of the two
  // new entries replaces and the other is added: 2 + 1 = 3 entries.
  ASSERT_TRUE(d.LoadFromString(Doc("<key>over</key><integer>2</integer><key>New</key><true/>")));
  EXPECT_EQ(d.Count(), 3u);
  EXPECT_EQ(d.getInt("Keep", 0), 1);
  EXPECT_EQ(d.getInt("Over", 0), 2);
  EXPECT_TRUE(d.getBool("New", false));
}

// ---------------------------------------------------------------------------------------
// Kinds and conversions

TEST_F(PropertyListTest, DoublesAreWrittenWithFifteenDigitsAndReadBackAsFloats) {
  GameEnginePropertyList d;
  // With 17 digits 0.1 would be written as 0.10000000000000001; fifteen digits give back the short
  // form. The price is that a double may lose its last digits, as one third does below.
  d.setDouble("D", 0.1);
  d.setDouble("Third", 1.0 / 3.0);
  std::string text = d.SaveToString();
  EXPECT_NE(text.find("<real>0.1</real>"), std::string::npos);
  EXPECT_NE(text.find("<real>0.333333333333333</real>"), std::string::npos);
  GameEnginePropertyList back = Loaded(text);
  // The kind is not preserved: a value stored as a double is a float after loading, so code that
  // takes values out with std::get has to expect float for anything that came from text.
  EXPECT_EQ(KindOf(*back.Find("D")), PlistKind::Float);
  EXPECT_EQ(std::get<float>(*back.Find("D")), 0.1f);
}

TEST_F(PropertyListTest, GettersConvertBetweenKinds) {
  GameEnginePropertyList d = Loaded(
      Doc("<key>Yes</key><string>YES</string><key>TrueText</key><string>true</string><key>One</key><string>1</string>"
          "<key>Int1</key><integer>1</integer><key>Zero</key><real>0</real><key>Half</key><real>2.5</real>"
          "<key>Half2</key><real>3.5</real><key>Neg</key><real>-2.5</real><key>Num</key><string> 42 </string>"
          "<key>Flag</key><true/><key>Big</key><real>3e10</real>"));
  EXPECT_TRUE(d.getBool("Yes", false));
  EXPECT_FALSE(d.getBool("TrueText", true));  // only "yes" is true among strings
  // Strings are not read as numbers here: the text 1 is false, although the integer 1 on the next
  // line is true. The default of true shows that the false comes from the value itself.
  EXPECT_FALSE(d.getBool("One", true));
  EXPECT_TRUE(d.getBool("Int1", false));
  EXPECT_FALSE(d.getBool("Zero", true));
  // A tie goes to the even integer: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Rounding halves
  // away from zero would give 3 and -3 for the first and last.
  EXPECT_EQ(d.getInt("Half", 0), 2);  // halves to the even neighbour
  EXPECT_EQ(d.getInt("Half2", 0), 4);
  EXPECT_EQ(d.getInt("Neg", 0), -2);
  // The blanks around the number in the text are ignored when it is converted.
  EXPECT_EQ(d.getInt("Num", 0), 42);
  EXPECT_EQ(d.getInt("Flag", 0), 1);
  EXPECT_DOUBLE_EQ(d.getDouble("Flag", 0), 1.0);
  EXPECT_EQ(d.getString("Flag", ""), "True");
  EXPECT_EQ(d.getString("Missing", "def"), "def");
  EXPECT_EQ(d.getInt("Missing", 7), 7);
}

TEST_F(PropertyListTest, AValueThatDoesNotConvertIsRaisedNotDefaulted) {
  GameEnginePropertyList d =
      Loaded(Doc("<key>Text</key><string>abc</string><key>Doc</key><dict/>"
                 "<key>Big</key><real>3e10</real><key>N</key><integer>3</integer>"));
  // The default stands in for a missing key only. An entry that exists but cannot be converted
  // throws, so a caller cannot mistake a damaged value for an absent one.
  EXPECT_THROW(d.getInt("Text", 0), PropertyListConversionError);
  EXPECT_THROW(d.getDouble("Text", 0), PropertyListConversionError);
  EXPECT_THROW(d.getInt("Doc", 0), PropertyListConversionError);
  EXPECT_THROW(d.getBool("Doc", false), PropertyListConversionError);
  // 3e10 is above 2147483647, the largest 32-bit integer, and it throws instead of wrapping or
  // being clamped.
  EXPECT_THROW(d.getInt("Big", 0), PropertyListConversionError);  // out of range
  EXPECT_THROW(d.getDate("N", {}), PropertyListConversionError);
  // addInt has to read the old value before it adds, so it throws on text that is no number just
  // as getInt does.
  EXPECT_THROW(d.addInt("Text", 1), PropertyListConversionError);
}

TEST_F(PropertyListTest, AddIntStartsAbsentCountersAtTheAddend) {
  GameEnginePropertyList d;
  // The return value is the new total: an absent key counts as 0, so 0 + 1 = 1, and the next call
  // gives 1 + 2 = 3.
  EXPECT_EQ(d.addInt("VideoWatchCount_3", 1), 1);
  EXPECT_EQ(d.addInt("VideoWatchCount_3", 2), 3);
  EXPECT_EQ(d.getInt("VideoWatchCount_3", 0), 3);
}

// ---------------------------------------------------------------------------------------
// Loading failures and their messages

TEST_F(PropertyListTest, MalformedDocumentsFailWithTheirMessages) {
  struct Case {
    const char* name;
    std::string text;
    // The whole list is compared, so an extra error or a changed order fails the case too. An
    // empty list means that the load fails without logging anything at error level.
    std::vector<std::string> errors;  // in order
  };
  const std::vector<Case> cases = {
      {"not xml", "<plist><dict>", {}},
      {"no plist root",
       "<?xml version=\"1.0\"?><dict/>",
       {"GameEnginePropertyList: plist file missing <plist> nodes. (text)"}},
      {"root not a dict",
       kHead + "<array/></plist>",
       {"GameEnginePropertyList: missing root dict from plist from text"}},
      {"comment breaks the pairing",
       Doc("<!-- c --><key>a</key><integer>1</integer>"),
       {"GameEnginePropertyList: the plist being loaded may be corrupt."}},
      {"empty key",
       Doc("<key></key><integer>1</integer>"),
       {"GameEnginePropertyList: attempted to AddKeyValueToDict() with null objects.",
        "GameEnginePropertyList: failed to add key value to dict when loading plist from dict"}},
      {"unknown value element",
       Doc("<key>a</key><number>1</number>"),
       {"GameEnginePropertyList: attempted to load a value from a non value type node: Element, number",
        "GameEnginePropertyList: did not load plist value correctly for key in node: a, Element"}},
      {"integer beyond 32 bits", Doc("<key>a</key><integer>2147483648</integer>"), {}},
      {"number that does not parse", Doc("<key>a</key><real>1.5x</real>"), {}},
  };
  // A fresh capture and a fresh document for each case keep the messages and entries of one from
  // reaching the next.
  for (const auto& c : cases) {
    LogCapture log;
    GameEnginePropertyList d;
    EXPECT_FALSE(d.LoadFromString(c.text)) << c.name;
    std::vector<std::string> errors;
    // Only error entries are collected; messages of other levels do not affect the comparison.
    for (const auto& e : log.Entries())
      if (e.level == LogLevel::Error) errors.push_back(e.message);
    EXPECT_EQ(errors, c.errors) << c.name;
  }
}

TEST_F(PropertyListTest, AStrictLoadThatFailsKeepsTheEntriesReadBefore) {
  GameEnginePropertyList d;
  // Entries are stored as they are read and not rolled back: a is in place when b fails to parse,
  // and reading stops there, so c is never reached. A caller that sees false may be holding a
  // partly filled document.
  EXPECT_FALSE(
      d.LoadFromString(Doc("<key>a</key><integer>1</integer><key>b</key><integer>x</integer>"
                           "<key>c</key><integer>3</integer>")));
  EXPECT_EQ(d.getInt("a", 0), 1);
  EXPECT_FALSE(d.ContainsKey("c"));
}

TEST_F(PropertyListTest, OddDictChildrenLoadTheCompletePairs) {
  // There are three children, so the last key has no partner. It is dropped and the load still
  // counts as a success, as it does for a dict with no children.
  GameEnginePropertyList d = Loaded(Doc("<key>a</key><integer>1</integer><key>dangling</key>"));
  EXPECT_EQ(d.Count(), 1u);
  GameEnginePropertyList empty = Loaded(Doc(""));
  EXPECT_EQ(empty.Count(), 0u);
}

TEST_F(PropertyListTest, FilesLoadWithTheirPathInTheMessages) {
  GameEnginePropertyList d;
  // This entry shows that LoadFromFile empties the document before it reads, even when the file is
  // missing, whereas LoadFromString adds to what is there.
  d.setInt("stale", 1);
  LogCapture log;
  EXPECT_FALSE(d.LoadFromFile(env.dataDir() / "missing.plist"));
  EXPECT_EQ(d.Count(), 0u);  // cleared
  // A missing file is told by the return value alone and leaves no log entry.
  EXPECT_TRUE(log.Entries().empty());

  auto file = env.dataDir() / "noroot.plist";
  ASSERT_TRUE(Files::WriteText(file, kHead + "<array/></plist>"));
  // The same fault in a string is reported as coming from text; here the message ends with the
  // path of the file.
  EXPECT_FALSE(d.LoadFromFile(file));
  EXPECT_EQ(log.Count(LogLevel::Error, "GameEnginePropertyList: missing root dict from plist file: " + file.string()),
            1);
}

TEST_F(PropertyListTest, EncryptedFilesRoundTripAndAWrongKeyIsReported) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  GameEnginePropertyList d;
  d.setString("Name", "critter");
  auto file = env.dataDir() / "secret.plist";
  ASSERT_TRUE(d.SaveToFile(file, key));
  GameEnginePropertyList back;
  // The good load leaves an entry in back, so the count of 0 after the wrong key shows that the
  // document was really cleared.
  ASSERT_TRUE(back.LoadFromFile(file, key));
  EXPECT_EQ(back.getString("Name", ""), "critter");

  LogCapture log;
  EXPECT_FALSE(back.LoadFromFile(file, std::string("fedcba9876543210fedcba9876543210")));
  // A wrong key fails to decrypt (or, rarely, decrypts to text that is no property list).
  EXPECT_EQ(back.Count(), 0u);
}

TEST_F(PropertyListTest, FilesLoadWithinTheDocumentLimitWhateverItIs) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  GameEnginePropertyList d;
  d.setString("Name", "critter");
  auto secret = env.dataDir() / "secret.plist", plain = env.dataDir() / "plain.plist";
  ASSERT_TRUE(d.SaveToFile(secret, key));
  ASSERT_TRUE(d.SaveToFile(plain));
  // The largest limit there is: the room for an encrypted file's fill must not wrap round.
  ParseLimits::maxDocumentBytes = std::numeric_limits<std::size_t>::max();
  GameEnginePropertyList back;
  EXPECT_TRUE(back.LoadFromFile(secret, key));
  EXPECT_TRUE(back.LoadFromFile(plain));
  // A limit below the file's size refuses it.
  ParseLimits::maxDocumentBytes = std::filesystem::file_size(plain) - 1;
  LogCapture log;
  EXPECT_FALSE(back.LoadFromFile(plain));
  EXPECT_EQ(log.Count(LogLevel::Error, "GameEnginePropertyList: file too large to load"), 1);
  // The checks made while the limit is changed are EXPECT and not ASSERT, so a failed one does not
  // leave the test before this reset.
  ParseLimits::Reset();
}

TEST_F(PropertyListTest, AFailedWriteIsReportedAsAFailure) {
  GameEnginePropertyList d;
  d.setInt("a", 1);
  auto file = env.dataDir() / "doc.plist";
  // The injector fails the rename step only, so the steps before it run as usual. The target path
  // must not exist afterwards, which holds as long as the file gets its final name in that last
  // step.
  Files::SetFaultInjector([](std::string_view step, const std::filesystem::path&) { return step == "rename"; });
  LogCapture log;
  bool ok = d.SaveToFile(file);
  // The injector is taken out before the checks, so that it cannot fail the file writes of later
  // tests.
  Files::SetFaultInjector(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Files::Exists(file));
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineStorage: failed to save " + file.string()), 1);
}

TEST_F(PropertyListTest, DeeplyNestedAndHugeDocumentsFailCleanly) {
  // Nesting within the limit loads.
  std::string ok;
  // With the root dict this makes 101 dicts inside one another, the innermost being empty.
  for (int i = 0; i < 100; ++i) ok += "<key>k</key><dict>";
  for (int i = 0; i < 100; ++i) ok += "</dict>";
  GameEnginePropertyList d;
  EXPECT_TRUE(d.LoadFromString(Doc(ok)));

  // Far beyond it: one error, no crash.
  std::string deep;
  // At 100000 levels, code that recursed once per level without a limit could exhaust the stack,
  // so the depth has to be checked while going down. Exactly one error is expected, not one for
  // each level on the way back.
  for (int i = 0; i < 100000; ++i) deep += "<array>";
  for (int i = 0; i < 100000; ++i) deep += "</array>";
  LogCapture log;
  GameEnginePropertyList e;
  EXPECT_FALSE(e.LoadFromString(Doc("<key>k</key>" + deep)));
  EXPECT_EQ(log.Count(LogLevel::Error, "nested deeper than"), 1);

  // One byte more than the limit allows.
  std::string huge(ParseLimits::maxDocumentBytes + 1, ' ');
  EXPECT_FALSE(e.LoadFromString(huge));
}

// ---------------------------------------------------------------------------------------
// Salvaging

TEST_F(PropertyListTest, SalvagingKeepsEveryEntryThatConverts) {
  GameEnginePropertyList d;
  // Unlike a strict load, salvaging does not stop at the first bad entry. It skips what does not
  // convert, notes it in the result and goes on with the next one.
  auto r = d.LoadSalvaging(
      Doc("<key>a</key><integer>1</integer><key>bad</key><integer>12x</integer><key>b</key><integer>2</integer>"
          "<!-- stray --><key>c</key><string>three</string>"
          "<key>Nested</key><dict><key>ok</key><true/><key>when</key><date>yesterday</date></dict>"
          "<key>List</key><array><integer>1</integer><real>oops</real><integer>3</integer></array>"
          "<key>lonely</key><key>d</key><integer>4</integer>"));
  EXPECT_TRUE(r.parsed);
  EXPECT_EQ(d.getInt("a", 0), 1);
  EXPECT_EQ(d.getInt("b", 0), 2);
  EXPECT_EQ(d.getString("c", ""), "three");
  EXPECT_TRUE(d.getBool("Nested/ok", false));
  // The element that does not convert is left out and the others close up, so the three become
  // two.
  EXPECT_EQ(std::get<std::shared_ptr<PlistArray>>(*d.Find("List"))->items.size(), 2u);
  EXPECT_EQ(d.getInt("d", 0), 4);
  std::vector<std::string> skipped;
  // The first part of each pair tells where the skipped item stood. Nested keys are joined with
  // slashes and array elements carry their index in the source, so the bad second element is
  // List[1]. The comment is named by its node type, and lonely is reported because another key
  // follows it instead of a value.
  for (const auto& s : r.skipped) skipped.push_back(s.first);
  EXPECT_EQ(skipped, (std::vector<std::string>{"bad", "<#comment>", "Nested/when", "List[1]", "lonely"}));

  GameEnginePropertyList none;
  EXPECT_FALSE(none.LoadSalvaging("not a plist").parsed);
}

TEST_F(PropertyListTest, SalvagingTextThatIsNoXmlKeepsEveryIntactEntryInOrder) {
  // The bytes include both angle brackets, so the damage itself can look like the start or end of
  // a tag.
  const std::string garbage = "\x93\x01<\xfe\x7f>\xc3";  // bytes the writer never writes
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> kept;     // keys, in order, with the values of `want`
    std::vector<std::string> skipped;  // as reported
  };
  // Closes the document with one more good entry, which shows that recovery carries on after the
  // damage.
  const std::string tail = "<key>z</key><integer>26</integer></dict></plist>";
  // A garbled value costs just its own entry. A garbled key is reported under a placeholder, and
  // its value, now without a key, under its tag name. A value with no closing tag ends at the next
  // key, which is still read. Bytes between two entries, as in the last case, are not reported at
  // all.
  const std::vector<Case> cases = {
      {"a value garbled",
       Doc("<key>a</key><integer>1</integer><key>b</key><string>t" + garbage + "</string><key>c</key><true/>"),
       {"a", "c"},
       {"b"}},
      {"a key garbled",
       Doc("<key>a</key><integer>1</integer><key>b" + garbage + "</key><string>x</string>" + "<key>c</key><true/>"),
       {"a", "c"},
       {"<damaged key>", "<string>"}},
      {"a closing tag gone",
       kHead + "<dict><key>a</key><integer>1</integer><key>b</key><integer>2" + garbage + "<key>c</key><true/>" + tail,
       {"a", "c", "z"},
       {"b"}},
      {"the root's own tag gone",
       "<?xml version=\"1.0\"?><pli" + garbage + "<key>a</key><integer>1</integer>" + tail,
       {"a", "z"},
       {}},
      {"cut off",
       Doc("<key>a</key><integer>1</integer><key>c</key><true/>").substr(0, kHead.size() + 57),
       {"a", "c"},
       {}},
      {"nested documents and arrays",
       kHead + "<dict><key>d</key><dict><key>a</key><integer>1</integer><key>x</key>" + "<real>" + garbage +
           "</real></dict><key>l</key><array><integer>1</integer>" + "<string>" + garbage +
           "</string><true/></array><key>c</key><true/>" + tail,
       {"d", "l", "c", "z"},
       {"d/x", "l[1]"}},
      {"escapes stay as written",
       Doc("<key>a</key><integer>1</integer><key>s</key><string>&amp;&#1;&lt;</string>" + garbage +
           "<key>c</key><true/>"),
       {"a", "s", "c"},
       {}},
  };
  // The text is not well-formed XML in these cases, so parsed is false, while recovered says that
  // intact entries were found in it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameEnginePropertyList d;
    LogCapture log;
    auto r = d.LoadSalvaging(c.text);
    EXPECT_FALSE(r.parsed);
    EXPECT_TRUE(r.recovered);
    EXPECT_EQ(log.Entries().size(), 0u);  // logs nothing
    std::vector<std::string> keys, skipped;
    for (const auto& e : d.entries()) keys.push_back(e.key);
    for (const auto& s : r.skipped) skipped.push_back(s.first);
    EXPECT_EQ(keys, c.kept);
    EXPECT_EQ(skipped, c.skipped);
    // The default equals the expected value, so the same three checks fit the cases that lack one
    // of these keys. Whether a key is present is settled by the comparison of the key lists above.
    EXPECT_EQ(d.getInt("a", 1), 1);
    EXPECT_TRUE(d.getBool("c", true));
    EXPECT_EQ(d.getInt("z", 26), 26);
  }
  // What the nested ones kept, and the escaped text.
  GameEnginePropertyList d;
  // Picks the nested case by its position, and the escapes case below as the last one, so new
  // cases must not be put before the one or after the other.
  d.LoadSalvaging(cases[5].text);
  EXPECT_EQ(d.getInt("d/a", 0), 1);
  EXPECT_FALSE(d.getPropertyList("d")->ContainsKey("x"));
  const auto& items = std::get<std::shared_ptr<PlistArray>>(*d.Find("l"))->items;
  // The garbled string between them is gone, and both neighbours keep their kind and their order.
  EXPECT_EQ(items, (std::vector<PlistValue>{std::int32_t{1}, true}));
  GameEnginePropertyList escaped;
  escaped.LoadSalvaging(cases.back().text);
  // Escapes are resolved as in a normal load: the three in the text become an ampersand, the byte
  // 1 and a less-than sign.
  EXPECT_EQ(escaped.getString("s", ""), "&\x01<");
  // Text with nothing intact in it recovers nothing.
  GameEnginePropertyList none;
  // Neither tag nor value is complete here, so recovered stays false and nothing is stored.
  auto r = none.LoadSalvaging(garbage + "<key>" + garbage);
  EXPECT_FALSE(r.recovered);
  EXPECT_EQ(none.Count(), 0u);
}

// ---------------------------------------------------------------------------------------
// Locale and time zone independence

TEST_F(PropertyListTest, NumbersUseADotUnderAGermanLocale) {
  // The test fails (does not skip) when the locale is missing: scripts/setup generates it.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is missing: run scripts/setup";
  std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
  // Restores both the C++ and the C locale on the way out, even when an assertion ends the test
  // early.
  struct Restore {
    std::locale previous;
    ~Restore() {
      std::locale::global(previous);
      std::setlocale(LC_ALL, "C");
    }
  } restore{previous};

  GameEnginePropertyList d;
  d.setDouble("Half", 0.5);
  d.setDouble("Big", 1234567.25);
  std::string text = d.SaveToString();
  // A German locale would print 0,5 and group the larger number as 1.234.567,25, so neither the
  // writer nor getString may format through the global locale.
  EXPECT_NE(text.find("<real>0.5</real>"), std::string::npos) << text;
  EXPECT_NE(text.find("<real>1234567.25</real>"), std::string::npos) << text;
  EXPECT_EQ(d.getString("Half", ""), "0.5");

  GameEnginePropertyList down =
      Loaded(Doc("<key>T</key><real>90.5</real><key>S</key><string>90.5</string>"
                 "<key>I</key><string>-12</string>"));
  EXPECT_FLOAT_EQ(down.getFloat("T", 0), 90.5f);
  EXPECT_DOUBLE_EQ(down.getDouble("S", 0), 90.5);
  EXPECT_EQ(down.getInt("I", 0), -12);
  // A comma is no decimal separator (nor a group separator that would make 0,5 into 5).
  GameEnginePropertyList comma;
  EXPECT_FALSE(comma.LoadFromString(Doc("<key>T</key><real>0,5</real>")));
  EXPECT_FALSE(comma.ContainsKey("T"));
}

TEST_F(PropertyListTest, DatesAreWrittenInUtcAndReadBackAsTheSameInstant) {
  // The POSIX form counts hours west of Greenwich as positive, so -1 lies east. It has to be set
  // before FromLocal runs: 14:30 local time is then 13:30 UTC.
  TimeZone tz("XXX-1");  // one hour east of UTC, no daylight saving
  DateTime local = *DateTime::FromLocal(2024, 3, 5, 14, 30);
  GameEnginePropertyList d;
  d.setDate("When", local);
  std::string text = d.SaveToString();
  EXPECT_NE(text.find("<date>2024-03-05T13:30:00.0000000Z</date>"), std::string::npos) << text;
  GameEnginePropertyList back = Loaded(text);
  EXPECT_EQ(back.getDate("When", {}), local);
  // Read as a string, a date is shown in local time with the month first, while the saved text is
  // in UTC.
  EXPECT_EQ(back.getString("When", ""), "03/05/2024 14:30:00");
}

TEST_F(PropertyListTest, DatesCompareAsInstantsAcrossZones) {
  GameEnginePropertyList d =
      Loaded(Doc("<key>Z</key><date>2024-03-31T00:30:00Z</date>"
                 "<key>Offset</key><date>2024-03-31T02:30:00+02:00</date>"
                 "<key>Fraction</key><date>2024-03-31T00:30:00.5Z</date>"));
  // 02:30 at an offset of +02:00 is 00:30 UTC, the same instant as the first entry.
  EXPECT_EQ(d.getDate("Z", {}), d.getDate("Offset", {}));
  EXPECT_DOUBLE_EQ(d.getDate("Fraction", {}).SecondsSince(d.getDate("Z", {})), 0.5);
  {
    // The instant stays the same whatever zone reads it.
    TimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(d.getDate("Z", {}).ToIsoUtc(), "2024-03-31T00:30:00.0000000Z");
  }
}

// ---------------------------------------------------------------------------------------
// Maintenance

TEST_F(PropertyListTest, DumpAndRemoveKeys) {
  GameEnginePropertyList d =
      Loaded(Doc("<key>A</key><integer>1</integer><key>N</key><dict><key>x</key><true/></dict>"
                 "<key>StarsLevel_1</key><integer>2</integer>"));
  LogCapture log;
  d.Dump(0);
  EXPECT_TRUE(log.Contains("'A' => '1'"));
  // Entries of a nested document are logged two blanks further in than their parent's, and a
  // boolean as the word True.
  EXPECT_TRUE(log.Contains("  'x' => 'True'"));
  d.RemoveKeys([](const GameEnginePropertyList&, const GameEnginePropertyList::Entry& e) {
    // Calling rfind with position 0 can match only at the start of the key, so this tests for a
    // prefix. The comparison with A is exact, unlike the lookups of the document itself.
    return e.key.rfind("StarsLevel_", 0) == 0 || e.key == "A";
  });
  EXPECT_EQ(d.Count(), 1u);
  EXPECT_TRUE(d.ContainsKey("n"));
}

TEST_F(PropertyListTest, TheTextIsExactlyWhatTheNodeWriterPrints) {
  std::string awkward;
  // Takes the control characters from 1 to 31 apart from the carriage return, whose escape has a
  // test of its own below.
  for (int c = 1; c < 32; ++c)
    if (c != '\r') awkward.push_back(static_cast<char>(c));
  awkward += "&<>\"']]>\x7f\xC3\xBC";
  GameEnginePropertyList d =
      Loaded(Doc("<key>N</key><dict><key>L</key><array><integer>1</integer><array/><dict/></array>"
                 "<key>E</key><dict/></dict><key>Empty</key><string></string>"));
  d.setString("Awkward", awkward);
  d.setString("Key with <&> and blanks", "x");
  d.setDouble("Big", 1e30);
  d.setDate("When", DateTime::MinValue());
  // The node writer's document, printed by the XML library.
  pugi::xml_document doc;
  // Builds the same document as a node tree, in the order in which the text has it: declaration,
  // doctype, root. Only the children of the root come from the class under test.
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  doc.append_child(pugi::node_doctype)
      .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
  pugi::xml_node root = doc.append_child("plist");
  root.append_attribute("version") = "1.0";
  ASSERT_TRUE(d.SaveDictToPlistNode(root));
  std::ostringstream printed;
  // The raw format adds no indentation or line breaks, as the text form has none.
  doc.save(printed, "", pugi::format_raw, pugi::encoding_utf8);
  // SaveToString and SaveDictToPlistNode must agree to the byte, so a change in how one of them
  // escapes or formats a value has to be made in the other as well.
  EXPECT_EQ(d.SaveToString(), printed.str());
  GameEnginePropertyList back = Loaded(d.SaveToString());
  EXPECT_EQ(back.getString("Awkward", ""), awkward);
}

TEST_F(PropertyListTest, ACarriageReturnSurvivesARoundTrip) {
  GameEnginePropertyList d;
  d.setString("Lines", "one\r\ntwo\rthree");
  // XML parsers turn a plain carriage return, alone or before a line feed, into a line feed. It is
  // therefore written as a character reference, while the line feed stays as it is; otherwise the
  // text would come back as one, two and three split by line feeds only.
  EXPECT_NE(d.SaveToString().find("one&#13;\ntwo&#13;three"), std::string::npos);
  EXPECT_EQ(Loaded(d.SaveToString()).getString("Lines", ""), "one\r\ntwo\rthree");
}

TEST_F(PropertyListTest, TextOutOfPlaceCountsAsAChild) {
  struct Case {
    const char* name;
    std::string text;
    bool loads;
    std::string error;
  };
  // Children are taken two at a time, so stray text moves the pairing: text, key, integer makes
  // the text stand where a key belongs. Text alone is an odd last child and is dropped, just like
  // a key without a value.
  const std::vector<Case> cases = {
      {"text before the first key", Doc("stray<key>a</key><integer>1</integer>"), false,
       "GameEnginePropertyList: the plist being loaded may be corrupt."},
      {"text alone is an unpaired child", Doc("stray"), true, ""},
      {"text between pairs", Doc("<key>a</key><integer>1</integer>stray<key>b</key><integer>2</integer>"), false,
       "GameEnginePropertyList: the plist being loaded may be corrupt."},
      {"text in an array", Doc("<key>a</key><array>stray<integer>1</integer></array>"), false,
       "GameEnginePropertyList: attempted to load a value from a non value type node: Text, #text"},
      {"text before the root dict", kHead + "stray<dict/></plist>", false,
       "GameEnginePropertyList: missing root dict from plist from text"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    GameEnginePropertyList d;
    EXPECT_EQ(d.LoadFromString(c.text), c.loads) << c.name;
    // An empty error text means that the case makes no check on the log.
    if (!c.error.empty()) {
      EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1) << c.name;
    }
  }
  // Mixed text inside a value element is all of its text.
  GameEnginePropertyList d = Loaded(Doc("<key>s</key><string>a<![CDATA[<b>]]>c</string>"));
  // The plain text and the CDATA section are separate nodes: a, then <b>, then c. Taking just the
  // first would give a.
  EXPECT_EQ(d.getString("s", ""), "a<b>c");
}
