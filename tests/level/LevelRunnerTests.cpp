#include <gtest/gtest.h>

#include "level/LevelRunner.h"
#include "platform/core/ParseLimits.h"

TEST(ReplayParseTest, GoodLinesReadAndEveryBadLineIsRefusedByNumber) {
  std::vector<ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(
      LevelRunner::ParseReplay("{\"frame\": 1, \"type\": \"down\", \"x\": 10, \"y\": 20}\n\n"
                               "{\"frame\": 3, \"type\": \"key\", \"key\": \"2\"}\r\n",
                               events, error))
      << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].frame, 3u);
  EXPECT_EQ(events[1].key, "2");

  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const std::string longLine =
      "{\"frame\": 1, \"type\": \"key\", \"key\": \"" + std::string(ParseLimits::maxLineBytes, 'k') + "\"}";
  const std::vector<Case> cases = {
      {"not JSON", "{\"frame\": 1,\n", "replay line 1: not a JSON object"},
      {"a number no double holds", "{\"frame\": 1, \"type\": \"down\", \"x\": 1e400, \"y\": 0}",
       "replay line 1: not a JSON"},
      {"frames going back",
       "{\"frame\": 5, \"type\": \"key\", \"key\": \"a\"}\n{\"frame\": 4, \"type\": \"key\", \"key\": \"b\"}",
       "replay line 2: frames must not go back"},
      {"a line over the limit", "\n" + longLine, "replay line 2: longer than 16384 bytes"},
      {"a replay over the size limit", std::string(ParseLimits::maxDocumentBytes + 1, '\n'),
       "larger than 16777216 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_FALSE(LevelRunner::ParseReplay(c.text, events, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
