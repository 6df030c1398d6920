// A run of the game binary as a player starts it: with the home folder and the XDG folders
// pointing at an empty folder and no sound settings in the environment, a headless run
// writes nothing outside its --data-dir (in particular no sound-server files), and a window
// start without a sound card says so in one warning instead of the sound libraries' lines.

#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GameRunTest : public EngineTest {
 protected:
  GameRunTest() {
    fs::create_directories(home());
    fs::create_directories(data());
  }
  fs::path home() const { return env.root() / "home"; }
  fs::path data() const { return env.root() / "game"; }

  /// The environment of a desktop session whose folders all lie below home(); the sound
  /// settings the test wrapper sets are taken out again.
  std::vector<std::string> Desktop() const {
    const std::string h = home().string();
    return {"HOME=" + h,
            "XDG_CONFIG_HOME=" + h + "/.config",
            "XDG_DATA_HOME=" + h + "/.local/share",
            "XDG_CACHE_HOME=" + h + "/.cache",
            "XDG_STATE_HOME=" + h + "/.local/state",
            "XDG_RUNTIME_DIR=" + h + "/run",
            "ALSOFT_DRIVERS",
            "ALSOFT_LOGLEVEL",
            "ALSOFT_CONF",
            "PULSE_SERVER",
            "SDL_AUDIODRIVER",
            "CRITTERS_TV"};
  }

  /// Everything below `folder`, relative to it.
  static std::vector<std::string> Contents(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      found.push_back(fs::relative(e.path(), folder).string());
    return found;
  }
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(GameRunTest, AHeadlessRunWritesNothingOutsideItsDataFolder) {
  std::vector<std::string> environment = Desktop();
  environment.push_back("SDL_VIDEODRIVER=dummy");
  ProcessResult r = RunProcess({CRITTERS_GAME, "--headless", "--scene", "Level_1", "--frames", "30", "--audio-out",
                                (data() / "mix.wav").string(), "--data-dir", data().string()},
                               environment);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Contents(home()), std::vector<std::string>{}) << "written outside --data-dir";
  EXPECT_TRUE(fs::exists(data() / "data" / "gameData.plist"));
}

TEST_F(GameRunTest, AWindowStartWithoutASoundCardSaysSoInOneWarning) {
  // An empty ALSA configuration knows no card at all, whatever the machine has.
  const fs::path noCards = env.root() / "alsa.conf";
  std::ofstream(noCards) << "";
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::optional<std::size_t> warnings;  ///< "AudioSystem:" lines; unset: none or one (a card or none)
  };
  const Case cases[] = {
      {"every backend of this machine", {}, std::nullopt},
      {"ALSA without a card", {"ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + noCards.string()}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> environment = Desktop();
    environment.insert(environment.end(), {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    ProcessResult r = RunProcess({CRITTERS_GAME, "--screenshot", (data() / "shot.png").string(), "--frames", "2",
                                  "--screen", "160x90", "--data-dir", data().string()},
                                 environment);
    if (r.exitCode == 2 && r.err.find("needs a display") != std::string::npos)
      GTEST_SKIP() << "no offscreen GL here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Count(r.err, "ALSA lib"), 0u) << r.err;
    EXPECT_EQ(Count(r.err, "AL lib:"), 0u) << r.err;
    if (c.warnings)
      EXPECT_EQ(Count(r.err, "AudioSystem:"), *c.warnings) << r.err;
    else
      EXPECT_LE(Count(r.err, "AudioSystem:"), 1u) << r.err;
    EXPECT_EQ(Count(r.err, "[warning]") + Count(r.err, "[error]"), Count(r.err, "AudioSystem:")) << r.err;
  }
}

TEST_F(GameRunTest, ALanguagePickedOnTheCommandLineHoldsForTheNextRuns) {
  const std::vector<std::string> quiet = {"SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null"};
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> argv = {CRITTERS_GAME, "--headless", "--frames", "2", "--data-dir", data().string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ProcessResult r = RunProcess(argv, quiet);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  };
  auto stored = [&] {
    ProcessResult r =
        RunProcess({CRITTERS_STORE, "get", (data() / "data" / "gameData.plist").string(), "ActiveLanguage"}, quiet);
    return r.out;
  };
  run({"--language", "de"});
  EXPECT_EQ(stored(), "German\n");
  run({});
  EXPECT_EQ(stored(), "German\n") << "a run without the option keeps the choice";
  run({"--language", "fr"});
  EXPECT_EQ(stored(), "French\n");
}

TEST_F(GameRunTest, AutoplayRunsTheDebugConfigurationAndOnlyThenPlaysByItself) {
  // A scene whose menu manager brings up the application core (and with it automatic play).
  env.WriteContent("scenes/AutoStart.json",
                   R"({"objects": [{"name": "MenuManager", "components": [{"type": "MenuManager"}]}]})");
  for (bool autoplay : {false, true}) {
    SCOPED_TRACE(autoplay);
    std::vector<std::string> args = {
        CRITTERS_GAME, "--headless", "--scene",    "AutoStart",    "--content-dir", env.contentDir().string(),
        "--frames",    "3",          "--data-dir", data().string()};
    if (autoplay) args.push_back("--autoplay");
    std::vector<std::string> environment = Desktop();
    environment.push_back("SDL_VIDEODRIVER=dummy");
    ProcessResult r = RunProcess(args, environment);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Count(r.out + r.err, "GameEngineAutoplay: automatic play on"), autoplay ? 1u : 0u) << r.out << r.err;
  }
}
