/*
 * Checks how SkinnedMeshRenderer places vertices from its bones, when it computes them again, how
 * mesh files are read and which detail mesh a figure draws. The mesh files are written first,
 * because the scene text refers to them by name. The skinning tests then move bones and read the
 * vertices directly. The detail tests run a frame and look into the render frame for the mesh that
 * was queued. Most expected positions follow from the five-vertex leg below, standing at x = 5.
 */
#include "platform/animation/AnimationFileReader.h"
#include "platform/animation/MeshFile.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Resources.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "tests/platform/animation/AnimationFixture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// A strip of two segments: bone 0 ("Hip") at the origin, bone 1 ("Knee") at y = 1.
// Vertices 0, 1 follow the hip, 2 is shared half and half, 3, 4 follow the knee.
const char* kLeg = R"({
  "vertices": [[-0.1, 0, 0], [0.1, 0, 0], [0, 1, 0], [-0.1, 2, 0], [0.1, 2, 0]],
  "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, -1]],
  "subMeshes": [[0, 1, 2, 2, 4, 3]],
  "bindPoses": [{"position": [0, 0, 0]}, {"position": [0, 1, 0]}],
  "boneWeights": [[0, 1], [0, 1], [0, 1, 1, 1], [1, 1], [1, 1]]
})";

void ExpectNear(const Vector3& a, const Vector3& b) {
  // Compares with a tolerance, since the rotations in these tests leave small rounding errors
  // where the exact answer is 0.
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

class SkinnedMeshRendererTest : public AnimationTest {
 protected:
  void SetUp() override { env.WriteContent("meshes/Leg.json", kLeg); }
  /// "Figure" with the renderer, and its bones "Hip" and "Hip/Knee" as scene data sets them.
  SkinnedMeshRenderer* LoadFigure(const std::string& extra = "") {
    // `extra` is pasted in after the last field of the renderer, so a text that is not empty has
    // to begin with a comma.
    env.LoadSceneText("Skin", R"({"objects": [{"name": "Figure", "position": [5, 0, 0],
        "components": [{"type": "SkinnedMeshRenderer", "sharedMesh": "Leg",
                        "bones": [{"ref": "Figure/Hip"}, {"ref": "Figure/Hip/Knee"}], "rootBone": {"ref": "Figure/Hip"})" +
                                  extra + R"(}],
        "children": [{"name": "Hip", "children": [{"name": "Knee", "position": [0, 1, 0]}]}]}]})");
    return Widget::Find("Figure")->GetComponent<SkinnedMeshRenderer>();
  }
};

}  // namespace

TEST_F(SkinnedMeshRendererTest, VerticesFollowTheirBonesByWeight) {
  SkinnedMeshRenderer* r = LoadFigure();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->bones.size(), 2u);
  // At rest the mesh sits where its object is.
  const auto& rest = r->SkinnedVertices();
  ASSERT_EQ(rest.size(), 5u);
  // The result is in world space: the vertex at x = -0.1 plus the figure's 5 gives 4.9.
  ExpectNear(rest[3], {4.9f, 2, 0});

  // The knee moves up 1 and the hip turns by 90 degrees about z (the knee goes with it).
  Transform* hip = &r->bones[0]->transform();
  Transform& knee = r->bones[1]->transform();
  // The bind pose has the knee at y = 1, so this moves what hangs on it up by 1.
  knee.SetLocalPosition({0, 2, 0});
  const auto& moved = r->SkinnedVertices();
  ExpectNear(moved[0], {4.9f, 0, 0});
  // The shared vertex rests at y = 1. The hip leaves it there, the knee takes it to 2, and half of
  // each gives 1.5.
  ExpectNear(moved[2], {5, 1.5f, 0});  // half and half
  ExpectNear(moved[3], {4.9f, 3, 0});

  hip->SetLocalRotation(Math::AngleAxis(90, {0, 0, 1}));
  const auto& turned = r->SkinnedVertices();
  // The z rotation turns +y toward -x.
  ExpectNear(turned[1], {5, 0.1f, 0});
  // The raised knee has this vertex at (0.1, 3) from the hip. The turn makes that (-3, 0.1), and
  // the figure's 5 is added to x.
  ExpectNear(turned[4], {5 - 3, 0.1f, 0});
  const auto& normals = r->SkinnedNormals();
  ASSERT_EQ(normals.size(), 5u);
  // The normals point along the axis of the turn, so they stay as they were.
  ExpectNear(normals[4], {0, 0, -1});

  // The box fits the skinned vertices exactly: x runs from the turned foot end at 2 to the hip at
  // 5, and y covers the leg's width of 0.2.
  auto [lo, hi] = r->SkinnedBounds();
  ExpectNear(lo, {2, -0.1f, 0});
  ExpectNear(hi, {5, 0.1f, 0});
}

TEST_F(SkinnedMeshRendererTest, SkinningRunsAgainOnlyWhenSomethingMoved) {
  SkinnedMeshRenderer* r = LoadFigure();
  // The first call does the work, so the version read next belongs to a finished result.
  r->SkinnedVertices();
  const auto version = r->skinVersion();
  r->SkinnedVertices();
  // Vertices and normals come from the same run, so asking for either without a move leaves the
  // version alone.
  r->SkinnedNormals();
  EXPECT_EQ(r->skinVersion(), version);
  r->bones[1]->transform().SetLocalPosition({0, 1.5f, 0});
  r->SkinnedVertices();
  EXPECT_EQ(r->skinVersion(), version + 1);
  // No bone changes its local position here, but the bones hang below the figure and their world
  // positions move with it. The result is in world space and has to be computed again.
  r->widget()->transform().SetLocalPosition({0, 0, 0});  // the whole figure moves
  EXPECT_FLOAT_EQ(r->SkinnedVertices()[0].x, -0.1f);
  EXPECT_EQ(r->skinVersion(), version + 2);
}

TEST_F(SkinnedMeshRendererTest, AnAnimatorMovingABoneDeformsTheMesh) {
  WriteController("Kick", R"({"layers": [{"states": [{"name": "Kick",
      "clip": {"curves": [{"path": "Hip/Knee", "property": "position", "keys": [[0, 0, 1, 0], [1, 0, 1, -2]]}]}}]}]})");
  SkinnedMeshRenderer* r = LoadFigure();
  auto* a = r->widget()->AddComponent<Animator>();
  // The clip's path "Hip/Knee" starts from the object that carries the animator, here the figure
  // itself.
  a->SetRuntimeAnimatorController(Controller("Kick"));
  Run(2.0);
  // Two seconds are past the 1 s clip, so the knee rests on its last key at z = -2. A vertex
  // wholly on the knee follows all the way, the shared one half of it.
  ExpectNear(r->SkinnedVertices()[3], {4.9f, 2, -2});
  ExpectNear(r->SkinnedVertices()[2], {5, 1, -1});
}

TEST_F(SkinnedMeshRendererTest, AMissingBoneHoldsItsVerticesAtRest) {
  SkinnedMeshRenderer* r = LoadFigure();
  // Moves the knee before it goes, so that the rest position (y = 2) can be told from the bone's
  // last pose (y = 4).
  r->bones[1]->transform().SetLocalPosition({0, 3, 0});
  // Destroyed at once and not at the end of a frame, as the vertices are read in the next
  // statement.
  DestroyImmediate(r->bones[1].Get());
  ExpectNear(r->SkinnedVertices()[3], {4.9f, 2, 0});

  // Without bone weights the mesh moves with its object.
  auto rigid = std::make_shared<Mesh>();
  rigid->vertices = {{1, 0, 0}};
  r->sharedMesh = rigid;
  r->widget()->transform().SetLocalRotation(Math::AngleAxis(90, {0, 1, 0}));
  // The turn about y takes (1, 0, 0) to (0, 0, -1), and the figure's position adds 5 to x.
  ExpectNear(r->SkinnedVertices()[0], {5, 0, -1});
}

TEST_F(SkinnedMeshRendererTest, BakeMeshGivesTheSkinnedShapeInTheObjectsSpace) {
  SkinnedMeshRenderer* r = LoadFigure();
  r->bones[1]->transform().SetLocalPosition({0, 2, 0});
  Mesh baked;
  r->BakeMesh(baked);
  ASSERT_EQ(baked.vertices.size(), 5u);
  // The raised knee shows in y = 3, while x stays at -0.1: the figure's own position of 5 is not
  // part of a baked mesh.
  ExpectNear(baked.vertices[3], {-0.1f, 3, 0});
  EXPECT_EQ(baked.subMeshes, r->sharedMesh->subMeshes);
  // The shape is already deformed. With weights left in, a renderer would apply the bones to it a
  // second time.
  EXPECT_TRUE(baked.boneWeights.empty());
}

TEST_F(SkinnedMeshRendererTest, MeshFilesRoundTripAndBadOnesFailNamingTheEntry) {
  auto mesh = Resources::Get().Load<Mesh>("Leg");
  ASSERT_TRUE(mesh);
  // The file gives this vertex the pairs bone 0, weight 1 and bone 1, weight 1. Their sum of 2
  // scales each to 0.5.
  EXPECT_FLOAT_EQ(mesh->boneWeights[2].weight[0], 0.5f) << "weights are scaled to add up to 1";
  // The file states where a bone rests, and the mesh keeps the inverse of it: the knee's rest
  // point (0, 1, 0) lands on the bone's own origin.
  ExpectNear(Vector3(mesh->bindPoses[1] * Vector4(0, 1, 0, 1)), {0, 0, 0});

  AnimationFileReader reader("round trip");
  // Written from the loaded mesh, whose weights already add up to 1, so reading it back must not
  // change them.
  auto copy = MeshFile::FromJson(MeshFile::ToJson(*mesh), reader);
  EXPECT_EQ(copy->vertices, mesh->vertices);
  EXPECT_EQ(copy->normals, mesh->normals);
  EXPECT_EQ(copy->subMeshes, mesh->subMeshes);
  EXPECT_EQ(copy->bindPoses, mesh->bindPoses);
  for (size_t i = 0; i < mesh->boneWeights.size(); ++i) {
    EXPECT_EQ(copy->boneWeights[i].bone, mesh->boneWeights[i].bone);
    EXPECT_EQ(copy->boneWeights[i].weight, mesh->boneWeights[i].weight);
  }

  // Pairs of a faulty mesh and the part of the message it must cause. The path in front leads to
  // the bad entry, such as the third index of the first submesh.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"vertices": [[0, 0, 0]], "subMeshes": [[0, 0, 1]]})", "/subMeshes/0/2: a triangle index is a vertex number"},
      {R"({"vertices": [[0, 0, 0]], "bindPoses": [{"position": [0, 0, 0]}], "boneWeights": [[1, 1]]})",
       "/boneWeights/0: bone 1 has no bind pose (there are 1)"},
      {R"({"vertices": [[0, 0, 0], [1, 0, 0]], "normals": [[0, 1, 0]]})", "normals do not match the vertices"},
      {R"({"vertices": [[0, 0]]})", "/vertices/0: expected an array of 3 numbers"},
  };
  int i = 0;
  for (auto [json, expected] : bad) {
    SCOPED_TRACE(json);
    // A name of its own for each text, so no answer can come from an earlier entry.
    const std::string name = "Bad" + std::to_string(i++);
    env.WriteContent("meshes/" + name + ".json", json);
    std::string error;
    // A failed load gives null and puts the reason into `error`, without throwing.
    EXPECT_EQ(Resources::Get().LoadAsset(typeid(Mesh), name, error), nullptr);
    EXPECT_NE(error.find("meshes/" + name + ".json: "), std::string::npos) << error;
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

namespace {

// Leg with its tips and knee only: the same two bones and bind poses, fewer vertices.
const char* kLegLow = R"({
  "vertices": [[0, 0, 0], [0, 1, 0], [0, 2, 0]],
  "subMeshes": [[0, 1, 2]],
  "bindPoses": [{"position": [0, 0, 0]}, {"position": [0, 1, 0]}],
  "boneWeights": [[0, 1], [1, 1], [1, 1]]
})";
// The same with one bone: its skin matrices would not fit the figure's.
const char* kLegOneBone = R"({
  "vertices": [[0, 0, 0], [0, 2, 0], [0.1, 2, 0]],
  "subMeshes": [[0, 1, 2]],
  "bindPoses": [{"position": [0, 0, 0]}],
  "boneWeights": [[0, 1], [0, 1], [0, 1]]
})";

// `z` is a world position. The camera stands at -10, so the distance to it is z + 10.
struct Leg {
  std::string name;
  float z;
};

/// Legs side by side (x 0, 3, 6...) at their depths, in front of a camera at z -10 whose
/// Camera fields are `camera`; `more` adds fields to their renderers.
std::string LegsScene(const std::vector<Leg>& legs, const std::string& camera, float belowPixels,
                      const std::string& lowMesh = "LegLow", const std::string& more = "") {
  // `camera` and `more` are pasted in behind an existing field and must begin with a comma unless
  // they are empty.
  std::string objects = R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0.5, -10],
      "components": [{"type": "Camera")" +
                        camera + "}]}";
  float x = 0;
  for (const Leg& l : legs) {
    objects += R"(, {"name": ")" + l.name + R"(", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(l.z) +
               R"(], "components": [{"type": "SkinnedMeshRenderer", "sharedMesh": "Leg", "lowDetailMesh": ")" +
               lowMesh + R"(", "lowDetailBelowPixels": )" + std::to_string(belowPixels) + more + R"(,
          "bones": [{"ref": ")" +
               l.name + R"(/Hip"}, {"ref": ")" + l.name + R"(/Hip/Knee"}]}],
        "children": [{"name": "Hip", "children": [{"name": "Knee", "position": [0, 1, 0]}]}]})";
    x += 3;
  }
  return R"({"objects": [)" + objects + "]}";
}

class LowDetailTest : public SkinnedMeshRendererTest {
 protected:
  void SetUp() override {
    // The base writes the full "Leg" mesh, which the scenes here need beside the coarser ones.
    SkinnedMeshRendererTest::SetUp();
    env.WriteContent("meshes/LegLow.json", kLegLow);
    env.WriteContent("meshes/LegOneBone.json", kLegOneBone);
    // The thresholds are in pixels, so the expected choices hold only for a known picture height.
    Screen::SetSize(1280, 720);
  }
  // The render scale is global and one case halves it. Putting it back here also covers a test
  // that stops early.
  void TearDown() override { QualitySettings::Current().renderScale = 1; }
  // The reference points into the render system's current frame, so fetch it again after each
  // step. The size check only records a failure; at() then throws instead of reading past the end.
  const CameraView& View() {
    const RenderFrame& f = RenderSystem::Get()->frame();
    EXPECT_EQ(f.views.size(), 1u);
    return f.views.at(0);
  }
};

}  // namespace

TEST_F(LowDetailTest, AFigureSmallOnThePictureDrawsItsLowDetailMesh) {
  // The leg's bounds are about 3 units tall (its bones grown by the knee's reach of 1): under
  // the 60 degree camera that is 720 * 3 / (1.155 * depth) pixels, 100 at a depth of about 19.
  struct Case {
    const char* what;
    float depth;
    std::string camera;
    float belowPixels;
    float renderScale;
    std::string lowMesh;
    bool low;
  };
  // With the formula above, depth 10 gives about 187 pixels, 15 about 125 and 30 about 62. Half
  // the render scale turns 125 into 62. The orthographic views do not depend on depth: 720 * 3 /
  // 10 = 216 pixels and 720 * 3 / 40 = 54.
  const Case cases[] = {
      {"near: large", 10, "", 100, 1, "LegLow", false},
      {"far: small", 30, "", 100, 1, "LegLow", true},
      {"no threshold", 30, "", 0, 1, "LegLow", false},
      {"a low mesh of other bones is not used", 30, "", 100, 1, "LegOneBone", false},
      {"half the pixels at half the render scale", 15, "", 100, 0.5f, "LegLow", true},
      {"the same at full scale", 15, "", 100, 1, "LegLow", false},
      {"orthographic, 10 units tall at any depth", 60, R"(, "orthographic": true)", 100, 1, "LegLow", false},
      {"orthographic, 40 units tall", 10, R"(, "orthographic": true, "orthographicSize": 20)", 100, 1, "LegLow", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QualitySettings::Current().renderScale = c.renderScale;
    // The depth is counted from the camera, so 10 is taken off to get the world z.
    env.LoadSceneText("Legs", LegsScene({{"A", c.depth - 10}}, c.camera, c.belowPixels, c.lowMesh));
    env.Step();
    const CameraView& v = View();
    ASSERT_EQ(v.opaque.size(), 1u);
    auto* r = Widget::Find("A")->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(r->drawsLowDetail(), c.low);
    // Compares pointers, so the queued mesh has to be the renderer's very own object.
    EXPECT_EQ(v.opaque[0].mesh, c.low ? r->lowDetailMesh.get() : r->sharedMesh.get());
    ASSERT_NE(v.opaque[0].skin, nullptr);
    EXPECT_EQ(v.opaque[0].skin->size(), 2u) << "skinned by the figure's own bones";
  }
}

TEST_F(LowDetailTest, AFigureBetweenTheTwoThresholdsDrawsItsMediumMesh) {
  // Low below 100 pixels, medium below 200: the leg is about 200 pixels tall at a depth of
  // 9.4, 100 at 18.7.
  env.WriteContent("meshes/LegMedium.json", kLegLow);
  struct Case {
    const char* what;
    float depth;
    std::string lowMesh, medium;
    const char* draws;  // "full", "medium" or "low"
  };
  const std::string medium = R"(, "mediumDetailMesh": "LegMedium", "mediumDetailBelowPixels": 200)";
  // The leg is about 234 pixels tall at depth 8, 156 at 12 and 62 at 30. When the low mesh has
  // other bones, 62 is still below the medium threshold of 200, so medium is taken; without any
  // usable coarser mesh the full one remains.
  const Case cases[] = {
      {"close up: full", 8, "LegLow", medium, "full"},
      {"between: medium", 12, "LegLow", medium, "medium"},
      {"small: low", 30, "LegLow", medium, "low"},
      {"small without a usable low mesh: medium", 30, "LegOneBone", medium, "medium"},
      {"a medium mesh of other bones is not used", 12, "LegLow",
       R"(, "mediumDetailMesh": "LegOneBone", "mediumDetailBelowPixels": 200)", "full"},
      {"no medium threshold", 12, "LegLow", R"(, "mediumDetailMesh": "LegMedium")", "full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env.LoadSceneText("Legs", LegsScene({{"A", c.depth - 10}}, "", 100, c.lowMesh, c.medium));
    env.Step();
    const CameraView& v = View();
    ASSERT_EQ(v.opaque.size(), 1u);
    auto* r = Widget::Find("A")->GetComponent<SkinnedMeshRenderer>();
    const std::string draws = r->drawsLowDetail() ? "low" : r->drawsMediumDetail() ? "medium" : "full";
    // The measured height goes into the message, since a wrong choice usually comes down to which
    // side of a threshold it fell.
    EXPECT_EQ(draws, c.draws) << r->pixelsTall() << " pixels";
    const Mesh* expected = draws == "low"      ? r->lowDetailMesh.get()
                           : draws == "medium" ? r->mediumDetailMesh.get()
                                               : r->sharedMesh.get();
    EXPECT_EQ(v.opaque[0].mesh, expected);
  }
}

TEST_F(LowDetailTest, AFigureCastsTheShadowOfTheNextCoarserMesh) {
  env.WriteContent("meshes/LegMedium.json", kLegLow);
  struct Case {
    const char* what;
    float depth;
    std::string medium;
    const char* casts;  // "full", "medium" or "low"
  };
  const std::string medium = R"(, "mediumDetailMesh": "LegMedium", "mediumDetailBelowPixels": 200)";
  const Case cases[] = {
      {"drawn full: medium", 8, medium, "medium"},
      {"drawn medium: low", 12, medium, "low"},
      {"drawn low: low", 30, medium, "low"},
      {"drawn full without a medium mesh: low", 8, "", "low"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string scene = LegsScene({{"A", c.depth - 10}}, "", 100, "LegLow", c.medium);
    // The first bracket of the text opens the object list, so the light becomes its first entry.
    // The comma at the end joins it to the camera.
    scene.insert(scene.find('[') + 1,
                 R"({"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light"}]}, )");
    env.LoadSceneText("Legs", scene);
    env.Step();
    const RenderFrame& f = RenderSystem::Get()->frame();
    // Without a light that casts shadows the list of casters would say nothing about the choice of
    // mesh.
    ASSERT_TRUE(f.light.shadows);
    // The figure is queued once, with the chosen mesh only, and not once for each detail level.
    ASSERT_EQ(f.shadowCasters.size(), 1u);
    auto* r = Widget::Find("A")->GetComponent<SkinnedMeshRenderer>();
    const std::string casts = c.casts;
    // The shadow is drawn from a mesh at least as coarse as the visible one, so this can differ
    // from what the camera's list holds.
    const Mesh* expected = casts == "low"      ? r->lowDetailMesh.get()
                           : casts == "medium" ? r->mediumDetailMesh.get()
                                               : r->sharedMesh.get();
    EXPECT_EQ(f.shadowCasters[0].mesh, expected);
    ASSERT_NE(f.shadowCasters[0].skin, nullptr);
  }
}

TEST_F(LowDetailTest, FiguresOfOneMeshDrawNextToEachOther) {
  // Near, far, near: the two near ones (full detail) share one instanced run, the far one
  // has its own.
  env.LoadSceneText("Legs", LegsScene({{"Near1", 0}, {"Far", 30}, {"Near2", 0}}, "", 100));
  env.Step();
  const CameraView& v = View();
  ASSERT_EQ(v.opaque.size(), 3u);
  size_t far = 0;
  while (far < v.opaque.size() && v.opaque[far].renderer->widget()->name != "Far") ++far;
  ASSERT_LT(far, 3u);
  // Of three places the middle one is the only one that would part the two near figures. Whether
  // the far one comes first or last is left open.
  EXPECT_NE(far, 1u) << "the two figures of the full mesh lie next to each other";
  EXPECT_EQ(v.opaque[far].mesh, Widget::Find("Far")->GetComponent<SkinnedMeshRenderer>()->lowDetailMesh.get());
  EXPECT_TRUE(Widget::Find("Far")->GetComponent<SkinnedMeshRenderer>()->drawsLowDetail());
  EXPECT_FALSE(Widget::Find("Near1")->GetComponent<SkinnedMeshRenderer>()->drawsLowDetail());
}
