/*
 * Checks that log text is made harmless to a terminal, first through Log::Escape on its own, then
 * through whole messages. Each message is followed to both of its destinations, the LogCapture and
 * the console on stderr, and has to arrive escaped at each.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace std::string_literals;

/// Turns the console on for one test and captures what it writes.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The level is set as well as the switch, because the test also writes an Info message and
    // expects it on the console.
    Log::SetConsoleEnabled(true);
    Log::SetConsoleLevel(LogLevel::Info);
  }
  void TearDown() override { Log::SetConsoleEnabled(false); }
};

}  // namespace

TEST(LogEscape, ControlCharactersAndBrokenUtf8AreEscaped) {
  struct Case {
    const char* name;
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"escape sequence", "a\x1b[31mred\x1b[0m", "a\\x1b[31mred\\x1b[0m"},
      {"bell", "ding\a", "ding\\x07"},
      {"line breaks and tab", "one\r\ntwo\tthree", "one\\r\\ntwo\\tthree"},
      {"NUL", "a\0b"s, "a\\x00b"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"lowest and highest controls", "\x01\x1f", "\\x01\\x1f"},
      {"invalid byte",
       "a\xff"
       "b",
       "a\\xffb"},
      {"stray continuation byte", "\x80", "\\x80"},
      {"sequence cut short at the end", "ok\xc3", "ok\\xc3"},
      {"sequence cut short by ASCII",
       "\xe2\x82"
       "A",
       "\\xe2\\x82A"},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"C1 control introducer",
       "\xc2\x9b"
       "2J",
       "\\u009b2J"},
      {"valid UTF-8 stays", "Grüße – 日本 🐞 \xc2\xa0", "Grüße – 日本 🐞 \xc2\xa0"},
      {"backslash stays", "C:\\x1b", "C:\\x1b"},
      {"plain text", "GameEngineStorage: saved", "GameEngineStorage: saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Log::Escape(c.text), c.escaped);
  }
}

TEST_F(ConsoleTest, EveryMessageReachesCaptureAndConsoleEscaped) {
  // The s suffix keeps the part after the embedded NUL; a plain literal would end there when
  // turned into a string.
  const std::string raw = "Foo: status \x1b[2J\a\r\0end \xff\xfe"s;
  const std::string escaped = "Foo: status \\x1b[2J\\x07\\r\\x00end \\xff\\xfe";
  LogCapture log;
  ::testing::internal::CaptureStderr();
  Log::Write(LogLevel::Warning, raw);           // a plain message
  Log::Error("Bar: key '{}' unreadable", raw);  // outside text through a pattern
  Log::Info("Baz: two\nlines");
  const std::string console = ::testing::internal::GetCapturedStderr();
  // Stops the test on a wrong count, since the lines below index the entries.
  ASSERT_EQ(log.Entries().size(), 3u);
  EXPECT_EQ(log.Entries()[0].message, escaped);
  EXPECT_EQ(log.Entries()[1].message, "Bar: key '" + escaped + "' unreadable");
  EXPECT_EQ(log.Entries()[2].message, "Baz: two\\nlines");
  EXPECT_NE(console.find(escaped), std::string::npos) << console;
  EXPECT_NE(console.find("Baz: two\\nlines"), std::string::npos) << console;
  // One line per message, and nothing of the raw text: the colour codes of the level are the
  // console's own, written around "[warning]" and "[error]" only.
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 3) << console;
  EXPECT_EQ(console.find('\a'), std::string::npos);
  // Searches for the NUL character itself, which works because the string carries its length.
  EXPECT_EQ(console.find('\0'), std::string::npos);
  EXPECT_EQ(console.find('\r'), std::string::npos);
  EXPECT_EQ(console.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(console.find('\xff'), std::string::npos);
}
