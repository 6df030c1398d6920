// A command line as a tool declares it: values reach their variables once every check has
// passed, a refusal is one line that starts with the option's or argument's name, and only
// the subcommand given counts as chosen.

#include "platform/core/CommandLineParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
  std::string name;
  std::string file;
  int count = 0;
  std::string size;
  bool verbose = false;
  bool showChosen = false;
  bool listChosen = false;
};

/// "tool [--count N] [--size WxH] [--verbose] show FILE | list"; --count takes 1 to 9, --size
/// anything with an "x".
CommandLineParser::Result ParseLine(std::vector<std::string> args, Line& line, std::string& error) {
  CommandLineParser parser("tool");
  parser.RequireSubcommand();
  parser.Add("--count", line.count, "How many").Checked([](const std::string& text) {
    return text.size() == 1 && text[0] >= '1' && text[0] <= '9' ? std::string() : "expected 1 to 9, got " + text;
  });
  parser.Take<std::string>(
      "--size",
      [&line](const std::string& text) {
        if (text.find('x') == std::string::npos) return std::string("expected WxH");
        line.size = text;
        return std::string();
      },
      "A size");
  parser.Flag("--verbose", line.verbose, "Say more");
  CommandLineParser& show = parser.Subcommand("show", "Show a file");
  show.Add("FILE", line.file, "The file").Required();
  CommandLineParser& list = parser.Subcommand("list", "List them");
  args.insert(args.begin(), "tool");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const auto result = parser.Parse(static_cast<int>(argv.size()), argv.data(), error);
  line.showChosen = show.Chosen();
  line.listChosen = list.Chosen();
  return result;
}

}  // namespace

TEST(CommandLineParserTest, ValuesAreTakenAndTheGivenSubcommandIsChosen) {
  Line line;
  std::string error;
  ASSERT_EQ(ParseLine({"--count", "3", "--size", "4x5", "--verbose", "show", "a.txt"}, line, error),
            CommandLineParser::Result::Go)
      << error;
  EXPECT_EQ(line.count, 3);
  EXPECT_EQ(line.size, "4x5");
  EXPECT_TRUE(line.verbose);
  EXPECT_EQ(line.file, "a.txt");
  EXPECT_TRUE(line.showChosen);
  EXPECT_FALSE(line.listChosen);
  EXPECT_TRUE(error.empty());
}

TEST(CommandLineParserTest, AWrongCommandLineIsRefusedInOneLineNamingWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  ///< how the one line starts
  };
  const Case cases[] = {
      {{"--count", "0", "list"}, "--count: expected 1 to 9, got 0"},
      {{"--size", "45", "list"}, "--size: expected WxH"},
      {{"show"}, "FILE is required"},
      {{"--verbose"}, "A subcommand is required"},
      {{"list", "--nothing"}, "The following argument was not expected: --nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Line line;
    std::string error;
    EXPECT_EQ(ParseLine(c.args, line, error), CommandLineParser::Result::Refused);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // A refused value never reaches its variable.
    EXPECT_EQ(line.count, 0);
    EXPECT_TRUE(line.size.empty());
  }
}
