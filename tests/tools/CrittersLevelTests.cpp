// critters-level validate, run as a level maker runs it: as its own process, on levels written
// into a temporary content folder (and its temporary files kept below the test's folder).

#include "platform/files/Files.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

using nlohmann::json;

namespace {

/// A small level that is fine: two spawners of 3 critters walk right along a floor into one
/// goal that needs 3; nobody has to touch anything.
json GoodLevel() {
  // The tests edit this level by index, so the order counts: 0 is the base with the game, 1 the
  // floor, 2 and 3 the spawners, 4 the goal. Expected paths such as /objects/4 break when an entry
  // is put in before these; new objects are appended instead.
  return json::parse(R"({
    "objects": [
      {"template": "LevelBase", "name": "Level",
       "children": [{"name": "Game", "components": [{"type": "Game", "timeLeft": 40}]}]},
      {"template": "Block", "name": "Floor", "position": [0, -0.5, 0], "scale": [22, 1, 3]},
      {"template": "Spawner", "name": "Spawner", "position": [-6, 3, 0],
       "components": [{"type": "Spawner", "crittersToSpawn": 3, "delayFirstSpawn": 0.5, "delaySpawn": 1}]},
      {"template": "Spawner", "name": "Spawner", "position": [-3, 3, 0],
       "components": [{"type": "Spawner", "crittersToSpawn": 3, "delayFirstSpawn": 1, "delaySpawn": 1}]},
      {"template": "Goal", "name": "Goal", "position": [4, 0, 0],
       "components": [{"type": "Goal", "crittersRequired": 3}]}
    ]
  })");
}

/// A wall no walker gets over, between the spawners and the goal.
json Wall() {
  // Centred at x = 1 and 1 wide, it fills x from 0.5 to 1.5, while the spawners stand at -6 and -3
  // and the goal at 4. It is as deep as the floor (3), so there is no way round. Tests push it to
  // the end, as object 5, which keeps the goal at index 4.
  return json::parse(R"({"template": "Block", "name": "Wall", "position": [1, 1.5, 0], "scale": [1, 3, 3]})");
}

/// Writes a file below a case's content folder.
using Writer = std::function<void(const std::string& relative, const std::string& text)>;

// Hands out a reference into the caller's level, so assigning through it changes that level. It
// holds only for levels whose first object is the base with "Game" as its first child.
json& GameOf(json& level) { return level["objects"][0]["children"][0]["components"][0]; }

// Each test gets a fresh fixture and with it its own engine and content folder, so the same level
// names can be used again in different tests. The helpers write input there, start the tool and
// pick its output apart.
class CrittersLevelTest : public ::testing::Test {
 protected:
  // The exit codes the tests rely on: 0 when all levels pass (notes allowed), 1 when a level has
  // an error or no win is found, 2 for bad usage. Findings are read from `out`, usage messages
  // from `err`.
  ProcessResult Run(std::vector<std::string> args) {
    // The list was taken by value, so putting the program's path in front leaves the caller's
    // arguments as they were.
    args.insert(args.begin(), CRITTERS_LEVEL_TOOL);
    // The tool's own temporary folders go below the test's folder.
    return RunProcess(args, {"TMPDIR=" + env_.root().string()});
  }
  // The tool starts its findings with this same full path, so the tests use it both as an argument
  // and as the expected start of a line.
  std::string Scene(const std::string& name) { return (env_.contentDir() / "scenes" / (name + ".json")).string(); }
  std::string Replay(const std::string& name) { return (env_.contentDir() / "replays" / (name + ".jsonl")).string(); }
  void WriteLevel(const std::string& name, const json& level) {
    env_.WriteContent("scenes/" + name + ".json", level.dump(1));
  }
  // A newline at the end adds no empty last line: "a\nb\n" gives two lines and empty text gives
  // none, so the size can be compared with the number of findings.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Counts lines, not occurrences: the comparison gives 0 or 1 for each line. The colon before
  // "error" matters, because a note that says "the game logs an error: ..." must not count.
  static int Errors(const std::string& out) {
    int n = 0;
    for (const std::string& line : Lines(out)) n += line.find(": error: ") != std::string::npos;
    return n;
  }

  TestEngine env_;
};

}  // namespace

// By name the content folder has to be given; by file the tool works it out from the path.
// Comparing the whole output also proves that neither run adds a note.
TEST_F(CrittersLevelTest, AGoodLevelPassesByNameAndByFile) {
  WriteLevel("Good", GoodLevel());
  auto byName = Run({"validate", "--content-dir", env_.contentDir().string(), "Good"});
  EXPECT_EQ(byName.exitCode, 0) << byName.out << byName.err;
  EXPECT_EQ(byName.out, Scene("Good") + ": ok\n");
  auto byFile = Run({"validate", Scene("Good")});
  EXPECT_EQ(byFile.exitCode, 0) << byFile.out << byFile.err;
  EXPECT_EQ(byFile.out, Scene("Good") + ": ok\n");
}

// Every case starts from the good level and breaks one thing, then expects exactly one error at
// the right file and path. A new case must not set off a second error.
TEST_F(CrittersLevelTest, EachBrokenLevelIsRefusedWithItsFileAndPath) {
  struct Case {
    const char* what;
    // Gets the level in memory, to be written afterwards, and a writer for further files such as a
    // template or a replay.
    std::function<void(json&, const Writer&)> breakIt;
    /// The file (relative to the content folder) and the start of the line after it.
    std::string file;
    // Only the start of the message: where a case stops after the path or after "error: ", the
    // rest of the wording is free to change.
    std::string line;
  };
  // The numbers follow from the good level: its spawners release 3 + 3 = 6 critters, so a quota of
  // 7 is the smallest that cannot be met.
  const std::vector<Case> cases = {
      {"missing goal", [](json& l, const Writer&) { l["objects"].erase(4); }, "scenes/Level_99.json",
       ": /objects: error: no goal"},
      {"negative count", [](json& l, const Writer&) { l["objects"][3]["components"][0]["crittersToSpawn"] = -1; },
       "scenes/Level_99.json",
       ": /objects/3/components/0/crittersToSpawn: error: crittersToSpawn must be 0 or more, found -1"},
      {"quota 0", [](json& l, const Writer&) { l["objects"][4]["components"][0]["crittersRequired"] = 0; },
       "scenes/Level_99.json",
       ": /objects/4/components/0/crittersRequired: error: crittersRequired must be at least 1, found 0"},
      {"quota over the count", [](json& l, const Writer&) { l["objects"][4]["components"][0]["crittersRequired"] = 7; },
       "scenes/Level_99.json",
       ": /objects/4/components/0/crittersRequired: error: the goals need 7 critters, the spawners release only 6"},
      {"unknown placed template", [](json& l, const Writer&) { l["objects"][1]["template"] = "Blok"; },
       "scenes/Level_99.json", ": /objects/1/template: "},
      {"unknown critter template",
       [](json& l, const Writer&) { l["objects"][2]["components"][0]["templateCritter"] = "Critterr"; },
       "scenes/Level_99.json", ": /objects/2/components/0/templateCritter: "},
      {"critter template that does not load",
       [](json& l, const Writer& write) {
         // The fault lies in the template, so the error must name the template's file and /layer,
         // not the level that uses it.
         write("templates/BrokenCritter.json", R"({"name": "BrokenCritter", "layer": 40})");
         l["objects"][2]["components"][0]["templateCritter"] = "BrokenCritter";
       },
       "templates/BrokenCritter.json", ": /layer: error: "},
      {"critter template null",
       [](json& l, const Writer&) { l["objects"][2]["components"][0]["templateCritter"] = nullptr; },
       "scenes/Level_99.json", ": /objects/2/components/0/templateCritter: error: the spawner has no critter template"},
      {"replay that no longer wins",
       [](json&, const Writer& write) {
         // The nuke bursts every critter: the level is lost.
         write("replays/Level_99-nuke.jsonl",
               "{\"frame\": 200, \"type\": \"key\", \"key\": \"n\"}\n"
               "{\"frame\": 210, \"type\": \"key\", \"key\": \"n\"}\n");
       },
       "replays/Level_99-nuke.jsonl", ": error: the replay no longer wins: lost "},
      {"replay that does not read",
       [](json&, const Writer& write) {
         // The second entry goes back from frame 5 to frame 3 and has no type either. The expected
         // text ends before the reason, so it does not matter which of the two is reported.
         write("replays/Level_99.jsonl", "{\"frame\": 5, \"type\": \"key\", \"key\": \"s\"}\n{\"frame\": 3}\n");
       },
       "replays/Level_99.jsonl", ": line 2: error: "},
      {"goal nobody reaches", [](json& l, const Writer&) { l["objects"].push_back(Wall()); }, "scenes/Level_99.json",
       ": /objects/4: error: no critter reaches this goal from a spawner by falling and walking"},
  };
  // `c` has to stay a reference: its distance from the start of `cases` numbers the folder, so the
  // third case gets "case2". The address of a copy would give a meaningless number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A content folder of its own for each case.
    const std::filesystem::path folder = env_.root() / ("case" + std::to_string(&c - cases.data()));
    // The ASSERT in here leaves only this lambda. After a failed write the case goes on, with the
    // failure already recorded.
    const Writer write = [&](const std::string& relative, const std::string& text) {
      std::filesystem::create_directories((folder / relative).parent_path());
      ASSERT_TRUE(Files::WriteText(folder / relative, text));
    };
    json level = GoodLevel();
    // Must run before the level is written, since most cases change only the JSON in memory.
    c.breakIt(level, write);
    write("scenes/Level_99.json", level.dump(1));
    // The folder holds just what this case wrote. LevelBase, Block, Spawner and Goal are not in
    // it, so the tool has to find those templates elsewhere for the count of one error to hold.
    auto r = Run({"validate", "--content-dir", folder.string(), "Level_99"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    const std::string expected = (folder / c.file).string() + c.line;
    EXPECT_NE(r.out.find(expected), std::string::npos) << "expected " << expected << " in\n" << r.out;
    // One fault must give one error: this catches follow-on errors that the search for the
    // expected line would let through.
    EXPECT_EQ(Errors(r.out), 1) << r.out;
    EXPECT_EQ(r.out.find(": ok"), std::string::npos) << r.out;
  }
}

// The same wall is an error in the table above. What turns it into a note here is the ability the
// game entry gives, which the note repeats as "bomb 2".
TEST_F(CrittersLevelTest, AGoalOnlyAbilitiesReachIsANoteNotAnError) {
  json level = GoodLevel();
  level["objects"].push_back(Wall());
  GameOf(level)["abilityBomb"] = 2;
  WriteLevel("Walled", level);
  auto r = Run({"validate", "--content-dir", env_.contentDir().string(), "Walled"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{
                Scene("Walled") + ": /objects/4: note: no critter reaches this goal by falling and walking alone; "
                                  "the level gives bomb 2",
                Scene("Walled") + ": ok"}));
}

TEST_F(CrittersLevelTest, WhatTheGameLogsWhileTheLevelPlaysIsShownAsANote) {
  json level = GoodLevel();
  // A guided step without the button it points at logs an error naming the field.
  level["objects"].push_back(json::parse(R"({"name": "Hint", "components": [{"type": "HintAbilityButton"}]})"));
  WriteLevel("Hinted", level);
  auto r = Run({"validate", "--content-dir", env_.contentDir().string(), "Hinted"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  // rfind with position 0 can match only at the start, so this checks that the line begins with
  // the text.
  EXPECT_EQ(lines[0].rfind(Scene("Hinted") + ": note: the game logs an error: HintAbilityButton: object \"Hint\"", 0),
            0u)
      << r.out;
  // The search is case-sensitive: "HintAbilityButton" does not satisfy it, so the name of the
  // field has to appear by itself.
  EXPECT_NE(lines[0].find("button"), std::string::npos) << r.out;
}

TEST_F(CrittersLevelTest, ReplaysOfAnotherLevelWithTheSameStartAreLeftAlone) {
  WriteLevel("Level_99", GoodLevel());
  // Level_90's replay is not Level_99's, however it ends.
  env_.WriteContent("replays/Level_90.jsonl",
                    "{\"frame\": 200, \"type\": \"key\", \"key\": \"n\"}\n"
                    "{\"frame\": 210, \"type\": \"key\", \"key\": \"n\"}\n");
  // The same key presses make the run fail when the file is called Level_99-nuke, so exit code 0
  // shows that this replay was not counted as Level_99's.
  auto r = Run({"validate", "--content-dir", env_.contentDir().string(), "Level_99"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// Level_4 and Level_5 need an ability to reach their goals: their winning replays show the way,
// so they pass without a note.
TEST_F(CrittersLevelTest, EveryShippedLevelPassesWithItsReplays) {
  auto r = Run({"validate", "Level_1", "Level_2", "Level_3", "Level_4", "Level_5"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(Errors(r.out), 0) << r.out;
  // One ": ok" line for each level; a single note would make it six.
  EXPECT_EQ(Lines(r.out).size(), 5u) << r.out;
}

TEST_F(CrittersLevelTest, OneBadLevelAmongGoodOnesFailsTheRun) {
  WriteLevel("Good", GoodLevel());
  json bad = GoodLevel();
  bad["objects"][4]["components"][0]["crittersRequired"] = 0;
  WriteLevel("Bad", bad);
  // A level file must stand in a content folder's scenes/, where its templates and replays are.
  const std::string loose = (env_.root() / "Loose.json").string();
  // The content is the good level, so its place outside "scenes" is all that can be wrong with it.
  ASSERT_TRUE(Files::WriteText(loose, GoodLevel().dump()));
  auto r = Run({"validate", "--content-dir", env_.contentDir().string(), "Good", "Bad", "Missing", loose});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(Scene("Good") + ": ok\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Missing: error: no scene named \"Missing\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(loose + ": error: a level file must stand in a \"scenes\" folder"), std::string::npos) << r.out;
  // One each for Bad, Missing and the loose file: an error in one level must not stop the tool
  // from checking the others.
  EXPECT_EQ(Errors(r.out), 3) << r.out;
}

// In turn: no command, a command without levels, an unknown command, and a content folder that
// does not exist. These give 2, unlike an unknown level name, which gives 1.
TEST_F(CrittersLevelTest, BadUsageExitsWithTwo) {
  const std::vector<std::vector<std::string>> usages = {
      {}, {"validate"}, {"check", "Level_1"}, {"validate", "--content-dir", "/no/such/folder", "Level_1"}};
  for (const auto& args : usages) {
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args) << r.out << r.err;
    EXPECT_NE(r.err.find("critters-level: "), std::string::npos) << r.err;
  }
}

TEST_F(CrittersLevelTest, AReplayNamedForAStarMustWinThatStar) {
  // Won by walking with about 35 of 40 s left: bronze by the default star times.
  WriteLevel("Level_99", GoodLevel());
  env_.WriteContent("replays/Level_99-bronze.jsonl", "");
  env_.WriteContent("replays/Level_99-gold.jsonl", "");
  auto r = Run({"validate", "--content-dir", env_.contentDir().string(), "Level_99"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  // Two replays and one error: the one named for bronze must pass.
  EXPECT_EQ(Errors(r.out), 1) << r.out;
  EXPECT_NE(r.out.find(Replay("Level_99-gold") + ": error: the replay wins gold by its name but wins bronze: won 3/3"),
            std::string::npos)
      << r.out;
}

namespace {

/// A floor with a gap no critter gets over; the goal beyond it needs 2 of 3 critters, and the
/// level gives three bridges, one of which a critter must start in time before the gap.
json GapLevel() {
  // The left floor ends at -5.5 + 5.5 = 0 and the right one begins at 6 - 5 = 1, so the gap is 1
  // wide. With 3 critters and a quota of 2, one may be lost before the bridge stands.
  return json::parse(R"({
    "objects": [
      {"template": "LevelBase", "name": "Level",
       "children": [{"name": "Game", "components": [{"type": "Game", "timeLeft": 30, "timeGold": 20,
                                                     "timeSilver": 10, "timeBronze": 5, "abilityBridge": 3}]}]},
      {"template": "Block", "name": "FloorLeft", "position": [-5.5, -0.5, 0], "scale": [11, 1, 3]},
      {"template": "Block", "name": "FloorRight", "position": [6, -0.5, 0], "scale": [10, 1, 3]},
      {"template": "Spawner", "name": "Spawner", "position": [-7, 3, 0],
       "components": [{"type": "Spawner", "crittersToSpawn": 3, "delayFirstSpawn": 0.5, "delaySpawn": 1}]},
      {"template": "Goal", "name": "Goal", "position": [5, 0, 0],
       "components": [{"type": "Goal", "crittersRequired": 2}]}
    ]
  })");
}

}  // namespace

TEST_F(CrittersLevelTest, SolveFindsAWinItsReplayProvesInTheGame) {
  // The gap as it is, and guided: the critters wait until the player picks the bridge.
  json guided = GapLevel();
  for (json& o : guided["objects"])
    if (o.value("name", "") == "Spawner") o["components"][0]["paused"] = true;
  // The references are paths of object names starting at a root object. "Spawner" is clear here
  // because this level has only one, while the good level has two of that name.
  guided["objects"].push_back({{"name", "HintBridge"},
                               {"components",
                                {{{"type", "HintAbilityButton"},
                                  {"button", {{"ref", "Level/HudCanvas/AbilityPanel/Bridge"}}},
                                  {"spawnerToUnPause", {{"ref", "Spawner"}}}}}}});
  struct Case {
    const char* scene;
    json level;
  };
  for (const Case& c : {Case{"Level_98", GapLevel()}, Case{"Level_96", guided}}) {
    SCOPED_TRACE(c.scene);
    WriteLevel(c.scene, c.level);
    // Kept outside the content folder, so that the solution does not become one of the level's own
    // replays.
    const std::string out = (env_.root() / (std::string(c.scene) + ".jsonl")).string();
    // A limit of tries, not of time: the same search on a slow machine as on a fast one.
    auto r = Run({"solve", "--content-dir", env_.contentDir().string(), "--tries", "10", "--seconds", "600", "--jobs",
                  "2", "--out", out, c.scene});
    // Stops the whole test, the second level included, because the runs below need the replay
    // file.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("on 2 processes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" touches; played again: won 2/2"), std::string::npos) << r.out;
    // The game itself wins with the written replay; nobody touching anything loses.
    const std::vector<std::string> game = {CRITTERS_GAME,
                                           "--headless",
                                           "--scene",
                                           c.scene,
                                           "--until-end",
                                           "--content-dir",
                                           env_.contentDir().string(),
                                           "--data-dir",
                                           (env_.root() / "data").string()};
    // Both runs share one command and differ only in the replay, so the win can come from nothing
    // else.
    std::vector<std::string> withReplay = game;
    withReplay.insert(withReplay.end(), {"--replay", out});
    auto won = RunProcess(withReplay);
    EXPECT_NE(won.out.find("won 2/2"), std::string::npos) << won.out << won.err;
    auto lost = RunProcess(game);
    // Without this a level that wins by itself would pass, and the replay would prove nothing.
    EXPECT_NE(lost.out.find("lost"), std::string::npos) << lost.out << lost.err;
  }
}

TEST_F(CrittersLevelTest, SolveSaysWhenItFindsNoWinOrCannotRun) {
  json walled = GoodLevel();
  walled["objects"].push_back(Wall());
  WriteLevel("Level_97", walled);
  struct Case {
    const char* scene;
    const char* says;
  };
  for (const Case& c : {Case{"Level_97", "Level_97.json: no win found"},
                        Case{"Missing", "Missing: error: no scene named \"Missing\""}}) {
    SCOPED_TRACE(c.scene);
    // This search has no limit of tries, so the one second is what ends it on the walled level,
    // where no ability is given to get past the wall.
    auto r = Run({"solve", "--content-dir", env_.contentDir().string(), "--seconds", "1", "--jobs", "2", c.scene});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}
