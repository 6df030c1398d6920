// Folding a level's mesh colliders into one: combining, welding and removing the triangles
// hidden inside, on small headless scenes of cubes.

#include "level/GameEngineMeshColliderCombine.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "tests/level/LevelFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using nlohmann::json;

/// An object with a mesh collider of the built-in cube.
json CubePiece(const std::string& name, Vector3 at, Vector3 size = {1, 1, 1}) {
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"scale", {size.x, size.y, size.z}},
          {"components", {{{"type", "MeshCollider"}, {"sharedMesh", "Cube"}}}}};
}

/// "Geometry" with the combiner (and, with `ownCollider`, an empty mesh collider) above the
/// given pieces.
json Geometry(json pieces, bool ownCollider = true, json combiner = json::object()) {
  combiner["type"] = "GameEngineMeshColliderCombine";
  json components = json::array();
  if (ownCollider) components.push_back({{"type", "MeshCollider"}});
  components.push_back(combiner);
  return {{"name", "Geometry"}, {"components", components}, {"children", pieces}};
}

/// A mesh of the given vertices and one list of triangles.
Mesh MeshOf(std::vector<Vector3> vertices, std::vector<std::uint32_t> triangles) {
  Mesh m;
  m.vertices = std::move(vertices);
  m.subMeshes.push_back(std::move(triangles));
  return m;
}

class MeshColliderCombineTest : public LevelTest {
 public:
  GameEngineMeshColliderCombine* Combiner() {
    return Widget::Find("Geometry")->GetComponent<GameEngineMeshColliderCombine>();
  }
  MeshCollider* Output() { return Widget::Find("Geometry")->GetComponent<MeshCollider>(); }
  MeshCollider* PieceCollider(const std::string& path) {
    return Widget::Find("Geometry")->transform().Find(path)->widget()->GetComponent<MeshCollider>();
  }
  int Triangles() { return static_cast<int>(Output()->sharedMesh->AllTriangles().size() / 3); }
  int Vertices() { return static_cast<int>(Output()->sharedMesh->vertices.size()); }
  /// Whether a ray straight down from above `x` lands on the combined collider.
  bool StandsOnCombined(float x) {
    RaycastHit hit;
    return Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 20) && hit.collider == Output();
  }
};

TEST_F(MeshColliderCombineTest, TwoCubesSharingAFaceLoseTheTouchingFacesAndKeepTheOuterOnes) {
  LoadObjects({Geometry({CubePiece("A", {0, 0, 0}), CubePiece("B", {1, 0, 0})})});
  auto* c = Combiner();
  c->CombineMeshes();
  ASSERT_TRUE(Output()->sharedMesh);
  EXPECT_EQ(Triangles(), 24);
  EXPECT_EQ(Vertices(), 48);
  // The pieces no longer collide on their own; the combined collider does.
  EXPECT_FALSE(PieceCollider("A")->enabled());
  EXPECT_FALSE(PieceCollider("B")->enabled());
  EXPECT_TRUE(Output()->enabled());
  ASSERT_EQ(c->combinedGameOjects.size(), 2u);
  EXPECT_EQ(c->combinedGameOjects[1].Get(), Widget::Find("Geometry")->transform().Find("B")->widget());

  c->MergeVertices();
  EXPECT_EQ(Vertices(), 12);  // the corners of two cubes, four of them shared
  EXPECT_TRUE(c->RemoveHiddenTrianglesFromInside());
  EXPECT_EQ(Triangles(), 20);
  const Mesh& m = *Output()->sharedMesh;
  EXPECT_EQ(m.name, "Combined_Meshes");
  const auto tris = m.AllTriangles();
  for (std::size_t k = 0; k < tris.size(); k += 3) {
    const bool onTheSharedFace =
        std::all_of(tris.begin() + static_cast<std::ptrdiff_t>(k), tris.begin() + static_cast<std::ptrdiff_t>(k + 3),
                    [&](std::uint32_t i) { return std::abs(m.vertices[i].x - 0.5f) < 1e-4f; });
    EXPECT_FALSE(onTheSharedFace) << "triangle " << k / 3 << " lies on the touching faces";
  }
  // The geometry is back in its place and still carries whatever stands on it.
  EXPECT_EQ(Widget::Find("Geometry")->transform().position(), Vector3(0));
  EXPECT_TRUE(StandsOnCombined(-0.3f));
  EXPECT_TRUE(StandsOnCombined(1.3f));
}

TEST_F(MeshColliderCombineTest, CombiningAgainFoldsThePiecesNotTheLastResult) {
  // Also an object without a collider of its own: the combiner adds the output, which has no
  // mesh yet and is not a piece.
  for (const bool ownCollider : {true, false}) {
    SCOPED_TRACE(ownCollider ? "with its own collider" : "adding its collider");
    LoadObjects({Geometry({CubePiece("A", {0, 0, 0}), CubePiece("B", {3, 0, 0})}, ownCollider)});
    auto* c = Combiner();
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(run);
      c->CombineMeshes();
      EXPECT_EQ(Triangles(), 24);
      EXPECT_EQ(c->combinedGameOjects.size(), 2u);
      EXPECT_TRUE(Output()->enabled());
      EXPECT_TRUE(StandsOnCombined(3));
    }
    // Switching the pieces back on leaves the combined one alone.
    c->ToggleMeshCollider(true);
    EXPECT_TRUE(PieceCollider("A")->enabled());
    c->ToggleMeshCollider(false);
    EXPECT_FALSE(PieceCollider("A")->enabled());
    EXPECT_TRUE(Output()->enabled());
  }
}

TEST_F(MeshColliderCombineTest, AnIgnoredColliderAndOneAtItsLocalPositionContributeNothing) {
  json combiner = {{"IgnoreMeshColliders", {{{"ref", "Geometry/Listed"}}}}};
  // "Twin" stands where "Listed" stands, in another parent.
  json twinParent = {{"name", "Group"}, {"position", {0, 4, 0}}, {"children", {CubePiece("Twin", {5, 0, 0})}}};
  LoadObjects({Geometry({CubePiece("Kept", {0, 0, 0}), CubePiece("Listed", {5, 0, 0}), twinParent}, true, combiner)});
  auto* c = Combiner();
  c->CombineMeshes();
  EXPECT_EQ(Triangles(), 12);
  ASSERT_EQ(c->combinedGameOjects.size(), 3u);
  EXPECT_TRUE(c->combinedGameOjects[0]);
  EXPECT_FALSE(c->combinedGameOjects[1]);
  EXPECT_FALSE(c->combinedGameOjects[2]);
  // Left out means left as it was: still colliding on its own.
  EXPECT_TRUE(PieceCollider("Listed")->enabled());
  EXPECT_TRUE(PieceCollider("Group/Twin")->enabled());
}

TEST_F(MeshColliderCombineTest, OnlyTheCombinedMeshVotesOnItsHiddenTriangles) {
  // A cube inside a larger one that stays a collider of its own (ignored): the probes of the
  // small cube run into the large one's inner faces, which say nothing about the small cube.
  json combiner = {{"IgnoreMeshColliders", {{{"ref", "Geometry/Shell"}}}}};
  LoadObjects({Geometry({CubePiece("Small", {0, 0, 0}), CubePiece("Shell", {0.2f, 0, 0}, {3, 3, 3})}, true, combiner)});
  auto* c = Combiner();
  c->CombineMeshes();
  c->MergeVertices();
  EXPECT_FALSE(c->RemoveHiddenTrianglesFromInside());
  EXPECT_EQ(Triangles(), 12);
}

TEST_F(MeshColliderCombineTest, ABackFaceIsOnlyJudgedOnATriangleOfTheMesh) {
  LoadObjects({Geometry({CubePiece("A", {0, 0, 0})})});
  auto* c = Combiner();
  const std::vector<Vector3> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<std::uint32_t> triangles = {0, 1, 2};  // facing +z
  RaycastHit hit;
  hit.point = {0.2f, 0.2f, 0};
  const Vector3 behind{0.2f, 0.2f, -1}, infront{0.2f, 0.2f, 1};
  struct Case {
    const char* name;
    int triangleIndex;
    Vector3 start;
    std::vector<std::uint32_t> triangles;
    bool back;
  };
  const Case cases[] = {
      {"met from behind", 0, behind, triangles, true},
      {"met from the front", 0, infront, triangles, false},
      {"a hit on a collider without triangles", -1, behind, triangles, false},
      {"a triangle past the end", 1, behind, triangles, false},
      {"a corner that is no vertex", 0, behind, {0, 1, 7}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hit.triangleIndex = k.triangleIndex;
    EXPECT_EQ(c->IsBackFace(k.start, vertices, k.triangles, hit), k.back);
  }
  // Over several hits the nearest decides; a front and a back face at the same place count
  // as a back face.
  RaycastHit nearFront = hit, farBack = hit;
  nearFront.triangleIndex = 0;
  nearFront.point = {0.2f, 0.2f, 0};
  RaycastHit secondTriangle = farBack;
  const std::vector<std::uint32_t> two = {0, 1, 2, 0, 2, 1};  // the same corners, facing -z
  secondTriangle.triangleIndex = 1;
  EXPECT_FALSE(c->IsBackFace(infront, vertices, two, std::vector<RaycastHit>{}));
  EXPECT_FALSE(c->IsBackFace(infront, vertices, two, std::vector<RaycastHit>{nearFront}));
  EXPECT_TRUE(c->IsBackFace(infront, vertices, two, std::vector<RaycastHit>{nearFront, secondTriangle}));
  secondTriangle.point = {0.2f, 0.2f, -0.5f};
  EXPECT_FALSE(c->IsBackFace(infront, vertices, two, std::vector<RaycastHit>{nearFront, secondTriangle}));
}

TEST_F(MeshColliderCombineTest, TheBackFaceSettingAndThePositionComeBackOnEveryPath) {
  struct Case {
    const char* name;
    bool backFacesBefore;
    std::function<void(MeshCollider&)> mesh;
    bool changed;
  };
  const Case cases[] = {
      {"no mesh, setting off", false, [](MeshCollider& c) { c.sharedMesh = nullptr; }, false},
      {"no mesh, setting on", true, [](MeshCollider& c) { c.sharedMesh = nullptr; }, false},
      {"no vertices", false, [](MeshCollider& c) { c.sharedMesh = std::make_shared<Mesh>(); }, false},
      {"an index past the vertices", false,
       [](MeshCollider& c) {
         c.sharedMesh = std::make_shared<Mesh>(MeshOf({{0, 0, 0}, {1, 0, 0}}, {0, 1, 1u << 24}));
       },
       false},
      {"a sound mesh, setting off", false, [](MeshCollider&) {}, true},
      {"a sound mesh, setting on", true, [](MeshCollider&) {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LoadObjects({Geometry({CubePiece("A", {0, 0, 0}), CubePiece("B", {1, 0, 0})})});
    Widget::Find("Geometry")->transform().SetPosition({2, 1, 0});
    auto* c = Combiner();
    c->CombineMeshes();
    k.mesh(*Output());
    Physics::SetQueriesHitBackfaces(k.backFacesBefore);
    EXPECT_EQ(c->RemoveHiddenTrianglesFromInside(), k.changed);
    EXPECT_EQ(Physics::queriesHitBackfaces(), k.backFacesBefore);
    EXPECT_EQ(Widget::Find("Geometry")->transform().position(), Vector3(2, 1, 0));
  }
}

TEST(MeshWeldingTest, VerticesWithinTheThresholdBecomeOneAndFacesWithoutAreaGo) {
  struct Case {
    const char* name;
    Mesh mesh;
    float threshold;
    int verticesAfter;
    std::vector<std::uint32_t> trianglesAfter;
  };
  // Two triangles sharing an edge, the second's copy of it a little off.
  auto pair = [](float off) {
    return MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1 + off, 0, 0}, {off, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3, 5, 4});
  };
  const Case cases[] = {
      {"0.05 apart: welded", pair(0.05f), 0.1f, 4, {0, 1, 2, 1, 3, 2}},
      {"0.15 apart: both kept", pair(0.15f), 0.1f, 6, {0, 1, 2, 3, 5, 4}},
      {"exactly at the threshold: welded", pair(0.125f), 0.125f, 4, {0, 1, 2, 1, 3, 2}},
      {"a sliver welded to a line is dropped",
       MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 0.05f, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 3}),
       0.1f,
       3,
       {0, 1, 2}},
      {"an empty mesh", Mesh(), 0.1f, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Mesh m = k.mesh;
    m.uv.assign(m.vertices.size(), Vector2(0));
    const auto r = GameEngineMeshColliderCombine::MergeVertices(m, k.threshold);
    EXPECT_EQ(r.verticesAfter, k.verticesAfter);
    EXPECT_EQ(static_cast<int>(m.vertices.size()), k.verticesAfter);
    EXPECT_EQ(m.AllTriangles(), k.trianglesAfter);
    EXPECT_TRUE(m.uv.empty());
    EXPECT_EQ(m.normals.size(), m.vertices.size());
    std::string why;
    EXPECT_TRUE(m.IsValid(&why)) << why;
  }
}

TEST_F(MeshColliderCombineTest, WeldingLogsTheSavingAsAWholePercentage) {
  struct Case {
    const char* name;
    int vertices;
    int distinct;
    const char* reduced;
    const char* removed;
  };
  const Case cases[] = {
      {"1000 to 400", 1000, 400, "Verts reduced from 1000 to 400", "Removed 600 Verts (60%)"},
      {"3 to 2, truncated", 3, 2, "Verts reduced from 3 to 2", "Removed 1 Verts (33%)"},
      {"an empty mesh", 0, 0, "Verts reduced from 0 to 0", "Removed 0 Verts (0%)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LoadObjects({Geometry(json::array())});
    auto mesh = std::make_shared<Mesh>();
    // Points on a line 1 apart, repeated: every `distinct`-th one is a copy of an earlier one.
    for (int i = 0; i < k.vertices; ++i) mesh->vertices.emplace_back(static_cast<float>(i % k.distinct), 0, 0);
    Output()->SetSharedMesh(mesh);
    LogCapture logged;
    Combiner()->MergeVertices();
    EXPECT_EQ(logged.Count(LogLevel::Info, k.reduced), 1);
    EXPECT_EQ(logged.Count(LogLevel::Info, k.removed), 1);
    EXPECT_EQ(Vertices(), k.distinct);
  }
}

TEST_F(MeshColliderCombineTest, MoreThan65535VerticesKeepTheirIndices) {
  // Two strips of 40,000 vertices each: the second strip's triangles name vertices past
  // 65,535 once combined.
  auto strip = std::make_shared<Mesh>();
  strip->name = "Strip";
  for (int i = 0; i < 20000; ++i) {
    strip->vertices.emplace_back(static_cast<float>(i) * 0.5f, 0, 0);
    strip->vertices.emplace_back(static_cast<float>(i) * 0.5f, 1, 0);
  }
  std::vector<std::uint32_t> tris;
  for (std::uint32_t i = 0; i + 3 < strip->vertices.size(); i += 2) tris.insert(tris.end(), {i, i + 2, i + 1});
  strip->subMeshes.push_back(tris);
  LoadObjects({Geometry({{{"name", "One"}, {"components", {{{"type", "MeshCollider"}}}}},
                         {{"name", "Two"}, {"position", {0, 3, 0}}, {"components", {{{"type", "MeshCollider"}}}}}})});
  PieceCollider("One")->SetSharedMesh(strip);
  PieceCollider("Two")->SetSharedMesh(strip);
  auto* c = Combiner();
  c->CombineMeshes();
  c->MergeVertices();
  const Mesh& m = *Output()->sharedMesh;
  ASSERT_EQ(m.vertices.size(), 80000u);
  const auto all = m.AllTriangles();
  ASSERT_EQ(all.size(), 2 * tris.size());
  // The last triangle is the second strip's last one, 3 units up.
  const std::uint32_t last = all[all.size() - 3];
  EXPECT_GT(last, 65535u);
  EXPECT_EQ(m.vertices[last], strip->vertices[tris[tris.size() - 3]] + Vector3(0, 3, 0));
  // And the combined collider is hit there.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({9000, 3.5f, 5}, {0, 0, -1}, hit, 10));
  EXPECT_EQ(hit.collider, Output());
}

}  // namespace
