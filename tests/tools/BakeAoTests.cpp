// critters-level bake-ao, run as a level maker runs it, on a small level in a temporary
// content folder: a floor strip with a box standing on it.

#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/render/MeshFilter.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using nlohmann::json;

namespace {

/// A strip 8 long and 2 deep at y = 0 facing up, with a vertex every unit along x and three
/// rows across (z = -1, 0, 1): vertex (column c, row r) is c * 3 + r, at x = c - 4.
std::string Strip() {
  json vertices = json::array(), normals = json::array(), triangles = json::array();
  for (int c = 0; c <= 8; ++c)
    for (int r = 0; r < 3; ++r) {
      vertices.push_back({c - 4, 0, r - 1});
      normals.push_back({0, 1, 0});
    }
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 2; ++r) {
      const int a = c * 3 + r, b = a + 3;
      triangles.insert(triangles.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
  return json{{"vertices", vertices}, {"normals", normals}, {"triangles", triangles}}.dump();
}

/// The floor, a box standing on it at x = 3, a box at x = -3 marked to be left out, and a post
/// from a template whose child carries the mesh.
json Level() {
  return json::parse(R"({
    "objects": [
      {"name": "Floor", "components": [{"type": "MeshFilter", "mesh": "Strip"}, {"type": "MeshRenderer"}]},
      {"template": "Block", "name": "Box", "position": [3, 0.5, 0]},
      {"template": "Block", "name": "Ghost", "position": [-3, 0.5, 0],
       "components": [{"type": "GameEngineVertexAmbientOcclusionExclude"}]},
      {"template": "Post", "position": [0, 0, 5]}
    ]
  })");
}

const char* kPost = R"({"name": "Post", "children": [
  {"name": "Top", "position": [0, 1, 0], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]}
]})";

class BakeAoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.WriteContent("meshes/Strip.json", Strip());
    env_.WriteContent("templates/Post.json", kPost);
    env_.WriteContent("scenes/Baked.json", Level().dump(1));
  }
  ProcessResult Bake(std::vector<std::string> args) {
    args.insert(args.begin(), {CRITTERS_LEVEL_TOOL, "bake-ao"});
    return RunProcess(args, {"TMPDIR=" + env_.root().string()});
  }
  std::string SceneFile() const { return (env_.contentDir() / "scenes" / "Baked.json").string(); }
  std::string SceneText() const {
    std::ifstream in(SceneFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  /// The baked colours of a root object's entry (or of its child entry).
  static std::vector<std::string> Colors(const json& entry) {
    for (const json& c : entry.value("components", json::array()))
      if (c.value("type", "") == "GameEngineVertexAmbientOcclusionMesh") return c["colors"];
    return {};
  }
  static float Grey(const std::string& hex) {
    return static_cast<float>(std::stoi(hex.substr(1, 2), nullptr, 16)) / 255;
  }

  TestEngine env_;
};

TEST_F(BakeAoTest, ABoxOnTheFloorDarkensTheFloorNearItAndTheBakeIsStoredInTheScene) {
  auto r = Bake({SceneFile()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // The floor (27 vertices), the box (24) and the post's top (24); the ghost is left out.
  EXPECT_NE(r.out.find(SceneFile() + ": baked 3 objects, 75 vertices (64 rays, distance 2, intensity 0.8)"),
            std::string::npos)
      << r.out;
  const json scene = json::parse(SceneText());
  const auto floor = Colors(scene["objects"][0]);
  ASSERT_EQ(floor.size(), 27u);
  auto at = [&](int x, int z) { return Grey(floor[static_cast<std::size_t>((x + 4) * 3 + z + 1)]); };
  // Under the box: every ray meets it.
  EXPECT_NEAR(at(3, 0), 0.2f, 0.01f);
  // Beside it darker than further off; the far end and the spot under the left-out ghost see
  // open sky.
  EXPECT_LT(at(2, 0), 0.95f);
  EXPECT_LT(at(2, 0), at(1, 0));
  EXPECT_FLOAT_EQ(at(-4, 0), 1);
  EXPECT_FLOAT_EQ(at(-3, 0), 1);
  // The box's bottom face lies on the floor: dark; its top sees the sky.
  const auto box = Colors(scene["objects"][1]);
  ASSERT_EQ(box.size(), 24u);
  EXPECT_EQ(scene["objects"][1]["position"], json({3, 0.5, 0}));
  EXPECT_TRUE(Colors(scene["objects"][2]).empty());
  // The template's child gets an entry of its own.
  ASSERT_TRUE(scene["objects"][3].contains("children"));
  EXPECT_EQ(scene["objects"][3]["children"][0]["name"], "Top");
  EXPECT_EQ(Colors(scene["objects"][3]["children"][0]).size(), 24u);

  // The game shows the stored colours on copies of the meshes.
  env_.LoadScene("Baked");
  const Mesh* shown = Widget::Find("Floor")->GetComponent<MeshFilter>()->sharedMesh.get();
  ASSERT_EQ(shown->colors.size(), 27u);
  EXPECT_NEAR(shown->colors[(3 + 4) * 3 + 1].r, 0.2f, 0.01f);
  EXPECT_EQ(Widget::Find("Post/Top")->GetComponent<MeshFilter>()->sharedMesh->colors.size(), 24u);
}

TEST_F(BakeAoTest, BakingAgainGivesTheSameFileAndSettingsChangeTheColours) {
  ASSERT_EQ(Bake({SceneFile()}).exitCode, 0);
  const std::string once = SceneText();
  ASSERT_EQ(Bake({SceneFile()}).exitCode, 0);
  EXPECT_EQ(SceneText(), once);
  // A softer bake, by name through the content folder.
  auto r = Bake({"--content-dir", env_.contentDir().string(), "--intensity", "0.5", "--rays", "16", "Baked"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("(16 rays, distance 2, intensity 0.5)"), std::string::npos) << r.out;
  const auto floor = Colors(json::parse(SceneText())["objects"][0]);
  EXPECT_NEAR(Grey(floor[(3 + 4) * 3 + 1]), 0.5f, 0.01f);
  // Settings kept in the scene; the command line still wins.
  json level = Level();
  level["objects"].push_back(json::parse(
      R"({"name": "Bake", "components": [{"type": "GameEngineVertexAmbientOcclusion",
          "ambientOcclusion": {"rays": 16, "distance": 1, "intensity": 0.5}}]})"));
  env_.WriteContent("scenes/Baked.json", level.dump(1));
  r = Bake({"--rays", "32", SceneFile()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("(32 rays, distance 1, intensity 0.5)"), std::string::npos) << r.out;
}

TEST_F(BakeAoTest, ALevelThatDoesNotLoadIsLeftAsItWas) {
  json level = Level();
  level["objects"][1]["template"] = "Blok";
  const std::string broken = level.dump(1);
  env_.WriteContent("scenes/Baked.json", broken);
  auto r = Bake({SceneFile()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(SceneFile() + ": error: /objects/1/template"), std::string::npos) << r.out;
  EXPECT_EQ(SceneText(), broken);
  // Settings out of range are refused before anything is read.
  EXPECT_EQ(Bake({"--rays", "0", SceneFile()}).exitCode, 2);
  EXPECT_EQ(Bake({"--intensity", "1.5", SceneFile()}).exitCode, 2);
}

}  // namespace
