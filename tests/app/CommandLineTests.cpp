// The game's command line from the outside: every option refuses a value outside its range
// with exit status 2 and one line naming the option and what it takes, and accepts the ends
// of its range; an endless or huge replay is refused before much of it is read. The game, the
// store tool and the build configuration report one version.

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineBuildConfiguration.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Version.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Environment entries for the child processes: SDL's dummy video driver and OpenAL Soft's null
// output let the game run on a machine with no display or sound device.
const std::vector<std::string> kQuiet = {"SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null", "CRITTERS_TV"};

class CommandLineTest : public EngineTest {
 protected:
  /// Runs the game headless on the test's data folder with `args`.
  ProcessResult Game(std::vector<std::string> args) {
    // The fixed arguments come first and the case's own follow, so a case may name --data-dir a
    // second time with a bad value.
    std::vector<std::string> argv = {CRITTERS_GAME, "--headless", "--data-dir", env.dataDir().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, kQuiet);
  }
};

// Counts line ends, not lines: a last line without '\n' would not be counted, so a result of 1
// also shows that the message was ended properly.
std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Runs the game once per case and holds each refusal to the same form: status 2, a single line on
// the error stream that starts with the program's name, and nothing on standard output.
TEST_F(CommandLineTest, AValueOutsideItsRangeIsRefusedWithOneLineNamingTheOptionAndWhatItTakes) {
  const fs::path file = env.root() / "a-file";
  // A plain file that does exist, for the case where --data-dir is given something other than a
  // folder.
  std::ofstream(file) << "x";
  struct Case {
    std::vector<std::string> args;
    std::string says;  ///< what the line must hold
  };
  // `says` is only a part of the expected line. The first case of an option usually spells out
  // more of the message, and later ones just enough to show which option refused. Several values
  // sit right next to a limit, such as 2147483648 frames, 3601 seconds and 1073741825 bytes.
  const std::vector<Case> cases = {
      {{"--frames", "abc"}, "--frames: expected a number of frames from 0 to 2147483647, got 'abc'"},
      {{"--frames", "-3"}, "--frames: expected a number of frames from 0"},
      {{"--frames", "2147483648"}, "--frames: expected a number of frames"},
      {{"--frames", "1.5"}, "--frames: expected a number of frames"},
      {{"--fixed-dt", "nan"}, "--fixed-dt: expected seconds from 0.0001 to 1, got 'nan'"},
      {{"--fixed-dt", "inf"}, "--fixed-dt: expected seconds"},
      {{"--fixed-dt", "0"}, "--fixed-dt: expected seconds"},
      {{"--fixed-dt", "1.5"}, "--fixed-dt: expected seconds"},
      {{"--screen", "1280x720x3"}, "--screen: expected WIDTHxHEIGHT, each from 16 to 16384 pixels"},
      {{"--screen", "1280"}, "--screen: expected WIDTHxHEIGHT"},
      {{"--screen", "8x8"}, "--screen: expected WIDTHxHEIGHT"},
      {{"--screen", "1280x99999"}, "--screen: expected WIDTHxHEIGHT"},
      {{"--data-dir", ""}, "--data-dir: expected a folder, got nothing"},
      {{"--data-dir", file.string()}, "--data-dir: expected a folder, got the file"},
      {{"--content-dir", (env.root() / "missing").string()}, "--content-dir:"},
      {{"--scene", ""}, "--scene: expected a scene name, got nothing"},
      {{"--audio-out", ""}, "--audio-out: expected a file name, got nothing"},
      {{"--trace", ""}, "--trace: expected a file name, got nothing"},
      {{"--replay", (env.root() / "missing.jsonl").string()}, "--replay:"},
      {{"--safe-area", "80,0,80"}, "--safe-area: expected four pixel insets L,T,R,B"},
      {{"--safe-area", "-1,0,0,0"}, "--safe-area: expected four pixel insets L,T,R,B, none negative"},
      {{"--net-connect-timeout", "nan"}, "--net-connect-timeout: expected seconds from 0 to 3600"},
      {{"--net-timeout", "-1"}, "--net-timeout: expected seconds from 0 to 3600"},
      {{"--net-timeout", "3601"}, "--net-timeout: expected seconds"},
      {{"--net-max-response-bytes", "0"}, "--net-max-response-bytes: expected a number of bytes from 1 to 1073741824"},
      {{"--net-max-response-bytes", "18446744073709551615"}, "--net-max-response-bytes: expected a number of bytes"},
      {{"--max-nesting-depth", "0"}, "--max-nesting-depth: expected a depth from 1 to 1024"},
      {{"--max-nesting-depth", "100000"}, "--max-nesting-depth: expected a depth from 1 to 1024"},
      {{"--max-document-bytes", "18446744073709551615"}, "--max-document-bytes: expected a number of bytes from 1"},
      {{"--max-document-bytes", "0"}, "--max-document-bytes: expected a number of bytes"},
      {{"--max-line-bytes", "1073741825"}, "--max-line-bytes: expected a number of bytes"},
      {{"--screenshot", ""}, "--screenshot: expected a file name, got nothing"},
      {{"--screenshot", "x.png"}, "--screenshot draws in a window: leave out --headless"},
      {{"--language", "es"}, "--language: expected one of en (English), de (German), fr (French), got 'es'"},
      {{"--language", "German"}, "--language: expected one of en"},
      {{"--language", "DE"}, "--language: expected one of en"},
      {{"--language", ""}, "--language: expected one of en"},
      {{"--no-such-option"}, "--no-such-option"},
  };
  for (const Case& c : cases) {
    // The last case is an option with no value, hence the size check before args[1] is read.
    SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
    ProcessResult r = Game(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    // Finding the prefix at position 0 means that the line starts with it; a match further along
    // would fail.
    EXPECT_EQ(r.err.rfind("critters: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST_F(CommandLineTest, AnOutputFileThatCannotBeWrittenEndsTheRunAsAFailure) {
  // Both options get a path in a folder that was never created, so opening the file must fail. One
  // frame is asked for so that a game which wrongly went on would still end soon.
  for (const char* option : {"--audio-out", "--trace"}) {
    SCOPED_TRACE(option);
    const std::string file = (env.root() / "missing" / "out").string();
    ProcessResult r = Game({option, file, "--frames", "1"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(std::string("critters: ") + option + ": cannot write " + file), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST_F(CommandLineTest, ALongBadValueIsShownCutShort) {
  // 300 nines are far beyond the frame limit, so the value is refused and has to be quoted in the
  // message.
  ProcessResult r = Game({"--frames", std::string(300, '9')});
  EXPECT_EQ(r.exitCode, 2);
  // A message shorter than 160 characters cannot hold all 300 digits, so this proves the cut; the
  // next check wants the full length named instead.
  EXPECT_LT(r.err.size(), 160u) << r.err;
  EXPECT_NE(r.err.find("(300 characters)"), std::string::npos) << r.err;
}

TEST_F(CommandLineTest, TheEndsOfEveryRangeAreAccepted) {
  // Limits of one kind are joined in a single run to save starts of the game. The second screen
  // size also shows that a capital X is taken as the separator.
  const std::vector<std::vector<std::string>> cases = {
      {"--frames", "0"},
      {"--fixed-dt", "0.0001"},
      {"--fixed-dt", "1"},
      {"--screen", "16x16"},
      {"--screen", "16384X16384"},
      {"--safe-area", "0,0,0,0"},
      {"--net-connect-timeout", "0", "--net-timeout", "3600", "--net-max-response-bytes", "1073741824"},
      {"--max-nesting-depth", "1024", "--max-document-bytes", "1073741824", "--max-line-bytes", "1"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> run = args;
    // Ends the run after one frame. The --frames case is left as it is, because a second --frames
    // could hide the 0 it is there to test.
    if (args.front() != "--frames") run.insert(run.end(), {"--frames", "1"});
    ProcessResult r = Game(run);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The summary line shows that the game really ran the menu scene and did not just leave with
    // status 0.
    EXPECT_NE(r.out.find("headless run of scene Menu"), std::string::npos) << r.out << r.err;
  }
}

TEST_F(CommandLineTest, AnEndlessReplayIsRefusedOnceALineIsTooLong) {
  // /dev/zero never ends and never holds a line end, so the game can only stop by limiting the
  // length of a line while it reads.
  ProcessResult r = Game({"--scene", "Level_1", "--replay", "/dev/zero"});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("critters: /dev/zero: replay line 1: longer than 16384 bytes"), std::string::npos) << r.err;
}

TEST_F(CommandLineTest, AHugeReplayIsRefusedAfterReadingLittleMoreThanTheLimit) {
  // The replay comes through a pipe, so the test sees how much of its 200 MiB of good lines
  // the game takes before it gives up.
  const fs::path pipe = env.root() / "huge.jsonl";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // 200 MiB, more than twelve times the 16777216 bytes at which the game should give up.
  constexpr std::size_t kOffered = std::size_t{200} << 20;
  std::string line = R"({"frame": 1, "type": "key", "key": "1"})";
  // Padding with spaces keeps the JSON valid and brings the line to 16001 bytes with its '\n'.
  // That is under the 16384 bytes allowed per line, so it is the total size that gets refused,
  // after about 1049 lines.
  line.resize(16000, ' ');
  line += '\n';
  // Atomic because both threads use it at the same time. `taken` can be a plain number, as the
  // test reads it only after joining the feeder.
  std::atomic<bool> gameEnded{false};
  std::size_t taken = 0;
  std::thread feeder([&] {
    // Wait for the game to open the pipe (it may fail before it does).
    int fd = -1;
    while (fd < 0 && !gameEnded) {
      // Opening a pipe for writing without blocking fails while nobody reads it, so the loop can
      // look at gameEnded between tries. A blocking open would hang the test if the game never
      // opened the pipe.
      fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor blocks again by now, so each write waits until the pipe has room and the
    // feeder gets ahead of the game by no more than the pipe's buffer.
    while (taken < kOffered) {
      const ssize_t n = ::write(fd, line.data(), line.size());
      if (n <= 0) break;  // the game closed its end
      taken += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  // With the signal ignored, writing to a pipe whose reader has gone returns an error, which ends
  // the feeder's loop; by default it would kill the test process. It is set before the game
  // starts, so before there is a reader to lose.
  const auto oldPipeSignal = std::signal(SIGPIPE, SIG_IGN);
  ProcessResult r = Game({"--scene", "Level_1", "--replay", pipe.string()});
  // Set before the join: if the game never opened the pipe, this is what lets the feeder leave its
  // loop.
  gameEnded = true;
  feeder.join();
  // Restored only after the join, when no more writes can raise the signal.
  std::signal(SIGPIPE, oldPipeSignal);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("critters: " + pipe.string() + ": the replay is larger than 16777216 bytes"), std::string::npos)
      << r.err;
  // The count includes bytes that were still in the pipe when the game stopped, so the bound
  // leaves room above the limit while staying far below the amount offered.
  EXPECT_LT(taken, 2 * ParseLimits::kDefaultMaxDocumentBytes);
}

TEST_F(CommandLineTest, TheGameTheStoreToolAndTheBuildConfigurationReportOneVersion) {
  const std::string version(Version::Game());
  // Started without the fixture's --headless and --data-dir, so --version has to work by itself.
  ProcessResult game = RunProcess({CRITTERS_GAME, "--version"}, kQuiet);
  EXPECT_EQ(game.exitCode, 0);
  EXPECT_EQ(game.out, "critters " + version + "\n");
  ProcessResult store = RunProcess({CRITTERS_STORE, "--version"}, kQuiet);
  EXPECT_EQ(store.exitCode, 0) << store.err;
  EXPECT_EQ(store.out, "critters-store " + version + "\n");
  // The shipped build configuration carries the same version, which the start event reports.
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  // An assertion that ends the test here, because the next line reads through the pointer.
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->gameVersion, version);
}
