// critters --verify-replays from the outside: on a content folder of its own with two small
// levels, the table lists every replay in a stable order with what it won, a replay claims a
// star by its name, and the exit status says whether every replay kept its claim.

#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

/// Six critters walk right into a goal that needs 3: won by itself with about 35 s of 40 left,
/// a gold star (more than 30 left). With `wall`, no critter gets there.
json WalkLevel(bool wall) {
  json level = json::parse(R"({
    "objects": [
      {"template": "LevelBase", "name": "Level",
       "children": [{"name": "Game", "components": [{"type": "Game", "timeLeft": 40, "timeGold": 30,
                                                     "timeSilver": 20, "timeBronze": 10}]}]},
      {"template": "Block", "name": "Floor", "position": [0, -0.5, 0], "scale": [22, 1, 3]},
      {"template": "Spawner", "name": "Spawner", "position": [-3, 3, 0],
       "components": [{"type": "Spawner", "crittersToSpawn": 3, "delayFirstSpawn": 0.5, "delaySpawn": 1}]},
      {"template": "Goal", "name": "Goal", "position": [2, 0, 0],
       "components": [{"type": "Goal", "crittersRequired": 3}]}
    ]
  })");
  if (wall)
    level["objects"].push_back(
        json::parse(R"({"template": "Block", "name": "Wall", "position": [0, 1.5, 0], "scale": [1, 3, 3]})"));
  return level;
}

class VerifyReplaysTest : public EngineTest {
 protected:
  ProcessResult Verify(const std::vector<std::string>& replays, const std::vector<std::string>& levels) {
    json build = {{"scenes", json::array({"Menu"})}};
    for (const std::string& l : levels) build["scenes"].push_back(l);
    env.WriteContent("build.json", build.dump());
    env.WriteContent("scenes/Level_Walk.json", WalkLevel(false).dump());
    env.WriteContent("scenes/Level_Wall.json", WalkLevel(true).dump());
    // Nobody touches anything in these replays: the name alone makes the claim.
    for (const std::string& r : replays) env.WriteContent("replays/" + r + ".jsonl", "");
    return RunProcess({CRITTERS_GAME, "--verify-replays", "--jobs", "2", "--content-dir", env.contentDir().string(),
                       "--data-dir", (env.root() / "data").string()},
                      {"TMPDIR=" + env.root().string()});
  }
  /// The table's rows, each cut into its cells.
  static std::vector<std::vector<std::string>> Rows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Level_", 0) != 0) continue;
      std::vector<std::string> cells;
      std::istringstream words(line);
      for (std::string w; words >> w;) cells.push_back(w);
      rows.push_back(cells);
    }
    return rows;
  }
};

}  // namespace

TEST_F(VerifyReplaysTest, EveryReplayKeepsTheStarItsNameClaimsOrTheRunFails) {
  struct Case {
    const char* name;
    std::vector<std::string> replays;
    int exitCode;
    std::vector<std::vector<std::string>> rows;  ///< level, replay, claim, won/lost, saved, star
    const char* closing;
  };
  const std::vector<Case> cases = {
      {"all kept",
       {"Level_Walk", "Level_Walk-gold", "Level_Walk-anything"},
       0,
       {{"Level_Walk", "Level_Walk-anything.jsonl", "win", "won", "3/3", "gold"},
        {"Level_Walk", "Level_Walk-gold.jsonl", "gold", "won", "3/3", "gold"},
        {"Level_Walk", "Level_Walk.jsonl", "win", "won", "3/3", "gold"}},
       "all 3 replays win as they claim"},
      {"a star not won and a level lost",
       {"Level_Walk-silver", "Level_Walk-bronze", "Level_Walk-gold", "Level_Wall", "Level_Walk_Other"},
       1,
       {{"Level_Wall", "Level_Wall.jsonl", "win", "lost", "0/3", "none"},
        {"Level_Walk", "Level_Walk-bronze.jsonl", "bronze", "won", "3/3", "gold"},
        {"Level_Walk", "Level_Walk-gold.jsonl", "gold", "won", "3/3", "gold"},
        {"Level_Walk", "Level_Walk-silver.jsonl", "silver", "won", "3/3", "gold"}},
       "3 of 4 replays no longer win as they claim: Level_Wall.jsonl, Level_Walk-bronze.jsonl, "
       "Level_Walk-silver.jsonl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(env.contentDir() / "replays");
    const ProcessResult r = Verify(c.replays, {"Level_Wall", "Level_Walk"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    std::vector<std::vector<std::string>> rows;
    for (auto row : Rows(r.out)) {
      ASSERT_EQ(row.size(), 7u) << r.out;
      row.pop_back();  // the time left
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows) << r.out;
    EXPECT_NE(r.out.find(c.closing), std::string::npos) << r.out;
  }
}

TEST_F(VerifyReplaysTest, ABuildListWithoutReplaysFails) {
  const ProcessResult r = Verify({}, {"Level_Walk"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.err.find("no level of the build list has a replay"), std::string::npos) << r.err;
}
