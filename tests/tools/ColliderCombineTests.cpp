// critters-level combine, run as a level maker runs it, on levels written into a temporary
// content folder: what it writes, that running it again changes nothing, what it refuses, and
// that a combined level plays its replay to the same end.

#include "platform/files/Files.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"
#include "tools/ColliderCombine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

/// A piece of level geometry: a cube drawn and colliding as a mesh.
json MeshPiece(const std::string& name, Vector3 centre, Vector3 size) {
  return {{"name", name},
          {"position", {centre.x, centre.y, centre.z}},
          {"scale", {size.x, size.y, size.z}},
          {"components",
           {{{"type", "MeshFilter"}, {"mesh", "Cube"}},
            {{"type", "MeshRenderer"}, {"materials", {"Ground"}}},
            {{"type", "MeshCollider"}, {"sharedMesh", "Cube"}}}}};
}

/// Six critters walk right along a floor, over a low step sitting on it, into a goal that
/// needs 5. The floor and the step are mesh colliders below "Geometry", which combines them.
json MeshLevel() {
  json level = json::parse(R"({
    "objects": [
      {"template": "LevelBase", "name": "Level",
       "children": [{"name": "Game", "components": [{"type": "Game", "timeLeft": 40}]}]},
      {"name": "Geometry", "components": [{"type": "GameEngineMeshColliderCombine"}]},
      {"template": "Spawner", "name": "Spawner", "position": [-6, 3, 0],
       "components": [{"type": "Spawner", "crittersToSpawn": 6, "delayFirstSpawn": 0.5, "delaySpawn": 1}]},
      {"template": "Goal", "name": "Goal", "position": [5, 0, 0],
       "components": [{"type": "Goal", "crittersRequired": 5}]}
    ]
  })");
  level["objects"][1]["children"] = {MeshPiece("Floor", {0, -0.5f, 0}, {22, 1, 3}),
                                     MeshPiece("Step", {0, 0.15f, 0}, {2, 0.3f, 3})};
  return level;
}

class CombineTest : public ::testing::Test {
 protected:
  ProcessResult Tool(std::vector<std::string> args) {
    args.insert(args.begin(), CRITTERS_LEVEL_TOOL);
    return RunProcess(args, {"TMPDIR=" + env_.root().string()});
  }
  /// Plays a level headless to its end with a replay; the game's result line.
  std::string Play(const std::string& contentDir, const std::string& level, const std::string& replay) {
    auto r = RunProcess({CRITTERS_GAME, "--content-dir", contentDir, "--data-dir", (env_.root() / "data").string(),
                         "--scene", level, "--headless", "--replay", replay, "--until-end"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return r.out;
  }
  fs::path Scene(const std::string& name) { return env_.contentDir() / "scenes" / (name + ".json"); }
  json Read(const fs::path& file) {
    std::string text;
    EXPECT_TRUE(Files::ReadText(file, text)) << file;
    return json::parse(text);
  }
  std::string Text(const fs::path& file) {
    std::string text;
    Files::ReadText(file, text);
    return text;
  }

  TestEngine env_;
};

TEST_F(CombineTest, ALevelIsCombinedWrittenBackAndCombiningAgainChangesNothing) {
  env_.WriteContent("scenes/Steps.json", MeshLevel().dump(1));
  auto first = Tool({"combine", Scene("Steps").string()});
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  // The floor's and the step's 12 triangles each; the step's bottom lies inside the floor.
  const fs::path meshFile = env_.contentDir() / "meshes" / "Steps_Combined_Meshes.json";
  EXPECT_EQ(first.out, Scene("Steps").string() +
                           ": /objects/1 (\"Geometry\"): combined 2 mesh colliders: triangles 24 -> 22 (8% fewer), "
                           "vertices 48 -> 16 (66% fewer); collider mesh " +
                           meshFile.string() + "\n");
  // The level file: the combiner's new collider names the mesh, the pieces' are off.
  const json level = Read(Scene("Steps"));
  const json& geometry = level["objects"][1];
  EXPECT_EQ(geometry["components"][1], (json{{"type", "MeshCollider"}, {"sharedMesh", "Steps_Combined_Meshes"}}));
  EXPECT_EQ(geometry["components"][0]["combinedGameOjects"],
            (json{{{"ref", "Geometry/Floor"}}, {{"ref", "Geometry/Step"}}}));
  for (int k : {0, 1}) EXPECT_EQ(geometry["children"][k]["components"][2]["enabled"], false);
  const json mesh = Read(meshFile);
  EXPECT_EQ(mesh["vertices"].size(), 16u);
  EXPECT_EQ(mesh["subMeshes"][0].size(), 22u * 3);

  // Again: the same pieces are folded, not the last result with them.
  const std::string levelText = Text(Scene("Steps")), meshText = Text(meshFile);
  auto second = Tool({"combine", Scene("Steps").string()});
  ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(Text(Scene("Steps")), levelText);
  EXPECT_EQ(Text(meshFile), meshText);

  // The combined level loads and plays: critters walk over the combined collider to the goal.
  auto check = Tool({"validate", Scene("Steps").string()});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_NE(check.out.find(": ok"), std::string::npos) << check.out;
}

TEST_F(CombineTest, PiecesPlacedFromATemplateGetEntriesThatOnlySwitchThemOff) {
  // A template of two pieces, placed once: the level file holds no entries for them yet.
  json pair = {
      {"name", "Pair"},
      {"children", {MeshPiece("Left", {-1, 0, 0}, {2, 0.3f, 3}), MeshPiece("Right", {1, 0, 0}, {2, 0.3f, 3})}}};
  env_.WriteContent("templates/Pair.json", pair.dump(1));
  json level = MeshLevel();
  level["objects"][1]["children"] = {MeshPiece("Floor", {0, -0.5f, 0}, {22, 1, 3}),
                                     {{"template", "Pair"}, {"name", "Pair"}, {"position", {-3, 0.15f, 0}}}};
  env_.WriteContent("scenes/Paired.json", level.dump(1));
  auto r = Tool({"combine", Scene("Paired").string()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("combined 3 mesh colliders"), std::string::npos) << r.out;
  const json placed = Read(Scene("Paired"))["objects"][1]["children"][1];
  EXPECT_EQ(placed["children"],
            (json{{{"name", "Left"}, {"components", {{{"type", "MeshCollider"}, {"enabled", false}}}}},
                  {{"name", "Right"}, {"components", {{{"type", "MeshCollider"}, {"enabled", false}}}}}}));
  auto check = Tool({"validate", Scene("Paired").string()});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

TEST_F(CombineTest, ALevelItCannotCombineIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"no combiner", [](json& l) { l["objects"][1]["components"] = json::array(); },
       ": /objects: error: no GameEngineMeshColliderCombine in the level"},
      {"a mesh name with a folder in it",
       [](json& l) { l["objects"][1]["components"][0]["meshName"] = "../scenes/Steps"; },
       ": /objects/1: error: meshName \"../scenes/Steps\" of the GameEngineMeshColliderCombine cannot name a file"},
      {"nothing to combine", [](json& l) { l["objects"][1].erase("children"); },
       ": /objects/1: error: no mesh collider with triangles below \"Geometry\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json level = MeshLevel();
    c.change(level);
    const std::string text = level.dump(1);
    env_.WriteContent("scenes/Steps.json", text);
    auto r = Tool({"combine", Scene("Steps").string()});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(Scene("Steps").string() + c.line), std::string::npos) << r.out;
    EXPECT_EQ(Text(Scene("Steps")), text);
    EXPECT_FALSE(fs::exists(env_.contentDir() / "meshes")) << r.out;
  }
  // A level file outside a "scenes" folder is not a level.
  auto loose = Tool({"combine", (env_.root() / "Steps.json").string()});
  EXPECT_EQ(loose.exitCode, 1);
  EXPECT_NE(loose.out.find("must stand in a \"scenes\" folder"), std::string::npos) << loose.out;
}

// In the test's own process, so that the write can be made to fail (no engine of the test's
// own may run beside the tool's).
TEST(CombineWriteTest, AFailedWriteLeavesTheLevelFileWhole) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path scene = folder.path() / "content" / "scenes" / "Steps.json";
  fs::create_directories(scene.parent_path());
  ASSERT_TRUE(Files::WriteText(scene, MeshLevel().dump(1)));
  std::string before;
  ASSERT_TRUE(Files::ReadText(scene, before));
  Files::SetFaultInjector(
      [](std::string_view step, const fs::path& file) { return step == "rename" && file.filename() == "Steps.json"; });
  const CombineReport r = CombineLevel(scene.string(), CombineOptions{});
  Files::SetFaultInjector(nullptr);
  EXPECT_FALSE(r.written);
  ASSERT_FALSE(r.level.ok());
  EXPECT_NE(r.level.findings.back().message.find("cannot be written; it is left as it was"), std::string::npos);
  std::string after;
  ASSERT_TRUE(Files::ReadText(scene, after));
  EXPECT_EQ(after, before);
  // Nothing half-written is left beside it either.
  for (const auto& e : fs::directory_iterator(scene.parent_path())) EXPECT_EQ(e.path().filename(), "Steps.json");
}

// Level_5 built from mesh colliders instead of boxes, played with its replay before and after
// combining. The game's result line is compared: won or lost and the critters saved exactly,
// the time left to within a second. The trace is not compared: a critter notices a wall of a
// collider it does not stand on when it first touches it, but a wall that is part of the
// combined floor only once it has stopped moving, a few frames later, so a critter that turns
// at a wall turns later and the level may end a little later or sooner.
TEST_F(CombineTest, ACombinedLevelPlaysItsReplayToTheSameEnd) {
  const fs::path shipped = fs::path(CRITTERS_CONTENT_DIR);
  json level = json::parse(Text(shipped / "scenes" / "Level_5.json"));
  json geometry = {
      {"name", "Geometry"}, {"components", {{{"type", "GameEngineMeshColliderCombine"}}}}, {"children", json::array()}};
  json others = json::array();
  for (json& o : level["objects"]) {
    if (o.value("template", "") != "Block") {
      others.push_back(o);
      continue;
    }
    // The block's box collider gives way to a mesh collider of its cube.
    json& components = o["components"];
    if (!components.is_array()) components = json::array();
    components.push_back({{"type", "BoxCollider"}, {"enabled", false}});
    components.push_back({{"type", "MeshCollider"}, {"sharedMesh", "Cube"}});
    geometry["children"].push_back(o);
  }
  ASSERT_EQ(geometry["children"].size(), 4u);
  others.insert(others.begin() + 1, geometry);
  level["objects"] = others;
  env_.WriteContent("scenes/Level_5.json", level.dump(1));
  env_.WriteContent("replays/Level_5.jsonl", Text(shipped / "replays" / "Level_5-gold.jsonl"));
  const std::string content = env_.contentDir().string();
  const std::string replay = (env_.contentDir() / "replays" / "Level_5.jsonl").string();

  const std::string withBoxes =
      Play(shipped.string(), "Level_5", (shipped / "replays" / "Level_5-gold.jsonl").string());
  const std::string before = Play(content, "Level_5", replay);
  auto combined = Tool({"combine", Scene("Level_5").string()});
  ASSERT_EQ(combined.exitCode, 0) << combined.out << combined.err;
  EXPECT_NE(combined.out.find("combined 4 mesh colliders: triangles 48 -> "), std::string::npos) << combined.out;
  const std::string after = Play(content, "Level_5", replay);

  // "won 5/5, 123.6 s left": the outcome and the count, then the time.
  EXPECT_EQ(before, withBoxes);
  const auto comma = before.find(", ");
  ASSERT_NE(comma, std::string::npos) << before;
  EXPECT_EQ(before.rfind("won ", 0), 0u) << before;
  EXPECT_EQ(after.substr(0, comma + 2), before.substr(0, comma + 2)) << after;
  const double timeBefore = std::stod(before.substr(comma + 2)), timeAfter = std::stod(after.substr(comma + 2));
  EXPECT_NEAR(timeAfter, timeBefore, 1.0) << before << after;
}

}  // namespace
