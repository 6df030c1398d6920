// A level plays the same whenever its scene is loaded: as the first thing the run does, after
// a restart with R, or from the menu, the same inputs by the level's own frames give the same
// frames, bit for bit.

#include "level/LevelRunner.h"
#include "platform/core/Json.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

/// Longer than the level's timer at normal speed.
constexpr int kMaxLevelFrames = 60 * 200;

class LevelReloadTest : public ::testing::Test {
 protected:
  LevelReloadTest() {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
  }

  /// The level's frames with its proof replay, each as a trace line without the run's frame
  /// number and clock. With `framesBefore` > 0 the scene `before` (the level itself, or the
  /// menu) first runs that many frames without input; then the level is loaded again, with R
  /// as a player restarts it, or as the menu loads it.
  std::vector<Json> Play(const std::string& level, int framesBefore, const std::string& before) {
    TestEngine env;  // frames of 1/60 s, as a headless run of the game
    Engine& engine = env.engine();
    std::vector<ReplayEvent> replay;
    std::string error;
    // The shipped gold run: the built-in content folder is searched last.
    const auto file = engine.resources().contentDirs().back() / "replays" / (level + "-gold.jsonl");
    EXPECT_TRUE(LevelRunner::ReadReplay(file, replay, error)) << error;

    if (framesBefore == 0) {
      env.LoadScene(level);
    } else {
      env.LoadScene(before);
      engine.RunFrames(framesBefore - 1);
      if (before == level) {
        ReplayEvent restart;
        restart.kind = ReplayEvent::Kind::Key;
        restart.key = "r";
        LevelRunner::Inject(restart);
      } else {
        engine.scenes().LoadScene(level);
      }
      engine.RunFrames(1);
      EXPECT_EQ(engine.scenes().activeScene()->name(), level);
    }

    LevelRunner runner(engine);
    std::vector<Json> frames;
    size_t next = 0;
    for (std::uint64_t frame = 1; frame <= kMaxLevelFrames; ++frame) {
      while (next < replay.size() && replay[next].frame <= frame) LevelRunner::Inject(replay[next++]);
      engine.RunFrame(engine.options().frameTime);
      Json line = Json::parse(runner.TraceLine());
      line.erase("frame");
      line.erase("time");
      frames.push_back(std::move(line));
      if (frames.back()["game"].is_object() && frames.back()["game"]["gameEnded"].get<bool>()) break;
    }
    return frames;
  }
};

}  // namespace

TEST_F(LevelReloadTest, ALevelLoadedAfterAnyNumberOfFramesPlaysAsWhenStartedDirectly) {
  // Level_11 times its machines by delayed calls; Level_5's critters pile up on each other.
  for (const std::string level : {"Level_11", "Level_5"}) {
    SCOPED_TRACE(level);
    const std::vector<Json> direct = Play(level, 0, level);
    ASSERT_FALSE(direct.empty());
    const Json& end = direct.back()["game"];
    ASSERT_TRUE(end["gameEnded"].get<bool>()) << "the level did not end";
    ASSERT_GE(end["crittersSaved"].get<int>(), end["crittersRequired"].get<int>()) << "the proof replay lost";

    struct Case {
      std::string before;
      int framesBefore;
    };
    for (const Case& c :
         {Case{level, 1}, Case{level, 7}, Case{level, 300}, Case{level, 1001}, Case{"Menu", 7}, Case{"Menu", 300}}) {
      SCOPED_TRACE(::testing::Message() << "loaded after " << c.framesBefore << " frames of " << c.before);
      const std::vector<Json> again = Play(level, c.framesBefore, c.before);
      const size_t n = std::min(direct.size(), again.size());
      size_t first = 0;
      while (first < n && direct[first] == again[first]) ++first;
      if (first < n) {
        ADD_FAILURE() << "level frame " << first + 1 << " differs: " << Json::diff(direct[first], again[first]).dump()
                      << "\n  direct: " << direct[first].dump();
        continue;
      }
      EXPECT_EQ(again.size(), direct.size()) << "the level ended in another frame";
    }
  }
}
