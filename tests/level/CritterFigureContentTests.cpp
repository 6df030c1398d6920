// The critter's figure as content: the skinned mesh, the figure template, the clips and the
// animator controller that tools/figure/make_figure.py writes, checked as the game uses them
// (a critter root object with the animator, the figure template below it).

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Bones in the order of the mesh's bone indices.
const std::vector<std::string> kBones = {"Pelvis",    "LeftHips",  "LeftKnee",    "LeftFoot",   "RightHips",
                                         "RightKnee", "RightFoot", "MiddleSpine", "Head",       "LeftArm",
                                         "LeftElbow", "LeftHand",  "RightArm",    "RightElbow", "RightHand"};
const std::vector<std::string> kBonePaths = {"Pelvis",
                                             "Pelvis/LeftHips",
                                             "Pelvis/LeftHips/LeftKnee",
                                             "Pelvis/LeftHips/LeftKnee/LeftFoot",
                                             "Pelvis/RightHips",
                                             "Pelvis/RightHips/RightKnee",
                                             "Pelvis/RightHips/RightKnee/RightFoot",
                                             "Pelvis/MiddleSpine",
                                             "Pelvis/MiddleSpine/Head",
                                             "Pelvis/MiddleSpine/LeftArm",
                                             "Pelvis/MiddleSpine/LeftArm/LeftElbow",
                                             "Pelvis/MiddleSpine/LeftArm/LeftElbow/LeftHand",
                                             "Pelvis/MiddleSpine/RightArm",
                                             "Pelvis/MiddleSpine/RightArm/RightElbow",
                                             "Pelvis/MiddleSpine/RightArm/RightElbow/RightHand"};
const std::vector<std::string> kParts = {"Skin", "Shirt", "Pants", "Shoes", "Hair"};
// Every trigger leads to the state of the same name.
const std::vector<std::string> kStates = {"Walk", "Falling", "Idle", "Block", "Jump", "Run", "Bridge", "Throw"};
constexpr float kFrame = 1.0f / 60.0f;

/// Receives the animation events as the critter does, noting the state playing at each.
class CritterEventRecorder : public Component {
 public:
  struct Call {
    std::string function;
    std::string state;
    float normalizedTime;
  };
  std::vector<Call> calls;
  void TakeBridge() { Add("TakeBridge"); }
  void PutBridge() { Add("PutBridge"); }
  void OnJumpFinished() { Add("OnJumpFinished"); }

 private:
  void Add(const char* function) {
    AnimatorStateInfo info = GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0);
    calls.push_back({function, std::string(info.name), info.normalizedTime});
  }
};

REGISTER_COMPONENT(CritterEventRecorder) {
  t.Operation("TakeBridge", &CritterEventRecorder::TakeBridge);
  t.Operation("PutBridge", &CritterEventRecorder::PutBridge);
  t.Operation("OnJumpFinished", &CritterEventRecorder::OnJumpFinished);
}

/// The controller names two of the game's state behaviours. Where the game's classes are not
/// linked into this test, empty stand-ins take their names (the real ones win otherwise).
class PlaceholderBehaviour : public StateMachineBehaviour {};

void RegisterPlaceholderBehaviours() {
  for (const char* name : {"CritterBehaviourBridge", "BombThrowBehaviour"})
    if (!StateMachineBehaviour::Exists(name))
      StateMachineBehaviour::Register(name, [] { return std::make_unique<PlaceholderBehaviour>(); });
}

/// The part whose row-0 cell holds a texture coordinate, or -1 outside row 0 or on a
/// cell's edge.
int PartOf(const Vector2& uv) {
  constexpr float kMargin = 0.002f;
  if (uv.y <= 0.8f + kMargin || uv.y > 1.0f) return -1;
  const int column = static_cast<int>(std::floor(uv.x / 0.2f));
  const float inside = uv.x - 0.2f * static_cast<float>(column);
  if (column < 0 || column >= 5 || inside < kMargin || inside > 0.2f - kMargin) return -1;
  return column;
}

class CritterFigureTest : public EngineTest {
 protected:
  CritterFigureTest() { RegisterPlaceholderBehaviours(); }

  std::shared_ptr<Mesh> FigureMesh(const std::string& name = "CritterFigure") {
    auto mesh = Resources::Get().Load<Mesh>(name);
    EXPECT_TRUE(mesh) << "meshes/" << name << ".json does not load";
    return mesh;
  }
  /// The full figure and the coarser ones drawn when a critter is smaller on the picture: all
  /// are the same figure and must hold the same checks.
  static constexpr const char* kFigureMeshes[] = {"CritterFigure", "CritterFigureMedium", "CritterFigureLow"};

  /// A critter root "Critter" at `at` with the event receiver and the animator, and the
  /// figure template below it, as the critter template will hold them.
  Animator* LoadCritter(const Vector3& at = {0, 0, 0}) {
    env.LoadSceneText("FigureTest", R"({"objects": [{"name": "Critter", "position": [)" + std::to_string(at.x) + ", " +
                                        std::to_string(at.y) + ", " + std::to_string(at.z) + R"(],
        "components": [{"type": "CritterEventRecorder"},
                       {"type": "Animator", "runtimeAnimatorController": "Critter"}],
        "children": [{"template": "CritterFigure"}]}]})");
    Widget* critter = Widget::Find("Critter");
    return critter ? critter->GetComponent<Animator>() : nullptr;
  }
  SkinnedMeshRenderer* Renderer(Animator* a) {
    Transform* figure = a->transform()->Find("Figure");
    return figure ? figure->widget()->GetComponent<SkinnedMeshRenderer>() : nullptr;
  }
  CritterEventRecorder* Events(Animator* a) { return a->GetComponent<CritterEventRecorder>(); }
  std::string State(Animator* a) { return std::string(a->GetCurrentAnimatorStateInfo(0).name); }
  /// Plays `state` from its start and lets the animator take it up.
  void Start(Animator* a, const std::string& state) {
    a->Play(state, 0, 0);
    env.Step();
  }
  /// The animator's state once a trigger's cross-fade has had time to end.
  std::string AfterTrigger(Animator* a, const std::string& trigger) {
    a->SetTrigger(trigger);
    env.Step(9);
    return State(a);
  }
  /// Lowest and highest skinned point relative to the critter, over `seconds` of play.
  std::pair<float, float> HeightRange(Animator* a, double seconds) {
    SkinnedMeshRenderer* r = Renderer(a);
    const float base = a->transform()->position().y;
    float lo = 1e9f, hi = -1e9f;
    for (int f = 0; f < static_cast<int>(seconds / kFrame); ++f) {
      env.Step();
      auto [min, max] = r->SkinnedBounds();
      lo = std::min(lo, min.y - base);
      hi = std::max(hi, max.y - base);
    }
    return {lo, hi};
  }
};

}  // namespace

TEST_F(CritterFigureTest, TheMeshIsASmallFigureStandingOnItsSolesAndFacingRight) {
  for (const char* name : kFigureMeshes) {
    SCOPED_TRACE(name);
    auto mesh = FigureMesh(name);
    ASSERT_TRUE(mesh);
    std::string why;
    EXPECT_TRUE(mesh->IsValid(&why)) << why;
    ASSERT_EQ(mesh->bindPoses.size(), kBones.size());
    ASSERT_EQ(mesh->boneWeights.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    EXPECT_EQ(mesh->subMeshCount(), 1);

    auto [lo, hi] = mesh->Bounds();
    EXPECT_NEAR(lo.y, 0.0f, 1e-4f) << "the soles are at y = 0";
    EXPECT_NEAR(hi.y, 1.3f, 0.03f) << "about 1.3 tall";
    EXPECT_LT(hi.x - lo.x, 0.6f);
    EXPECT_LT(hi.z - lo.z, 0.6f);

    float eyesX = 1e9f;
    for (size_t v = 0; v < mesh->vertices.size(); ++v) {
      const BoneWeight& w = mesh->boneWeights[v];
      float total = 0;
      for (int k = 0; k < 4; ++k) {
        if (w.weight[k] <= 0) continue;
        EXPECT_GE(w.bone[k], 0);
        EXPECT_LT(w.bone[k], static_cast<int>(kBones.size()));
        total += w.weight[k];
      }
      ASSERT_NEAR(total, 1.0f, 1e-5f) << "vertex " << v << " is weighted";
      const std::string& bone = kBones[static_cast<size_t>(w.bone[0])];
      // The left side is +z, away from the viewer; the right side faces the camera.
      if (bone.rfind("Left", 0) == 0) {
        EXPECT_GT(mesh->vertices[v].z, 0.0f) << bone;
      }
      if (bone.rfind("Right", 0) == 0) {
        EXPECT_LT(mesh->vertices[v].z, 0.0f) << bone;
      }
      if (mesh->uv[v].x > 0.12f && mesh->uv[v].x < 0.2f && mesh->uv[v].y < 0.88f)
        eyesX = std::min(eyesX, mesh->vertices[v].x);
    }
    EXPECT_GT(eyesX, 0.08f) << "the eyes look along +x";
  }
}

TEST_F(CritterFigureTest, EveryVertexLiesInTheRowZeroCellOfItsPart) {
  for (const char* name : kFigureMeshes) {
    SCOPED_TRACE(name);
    auto mesh = FigureMesh(name);
    ASSERT_TRUE(mesh);
    // The parts each bone's vertices may wear.
    const std::map<std::string, std::set<std::string>> allowed = {
        {"Pelvis", {"Pants"}},      {"LeftHips", {"Pants"}},  {"LeftKnee", {"Pants"}},  {"LeftFoot", {"Shoes"}},
        {"RightHips", {"Pants"}},   {"RightKnee", {"Pants"}}, {"RightFoot", {"Shoes"}}, {"MiddleSpine", {"Shirt"}},
        {"Head", {"Skin", "Hair"}}, {"LeftArm", {"Shirt"}},   {"LeftElbow", {"Skin"}},  {"LeftHand", {"Skin"}},
        {"RightArm", {"Shirt"}},    {"RightElbow", {"Skin"}}, {"RightHand", {"Skin"}}};
    std::set<std::string> used;
    for (size_t v = 0; v < mesh->vertices.size(); ++v) {
      const int part = PartOf(mesh->uv[v]);
      ASSERT_GE(part, 0) << "vertex " << v << " at (" << mesh->uv[v].x << ", " << mesh->uv[v].y << ")";
      const std::string& bone = kBones[static_cast<size_t>(mesh->boneWeights[v].bone[0])];
      const std::string& name = kParts[static_cast<size_t>(part)];
      EXPECT_TRUE(allowed.at(bone).count(name)) << "vertex " << v << " of " << bone << " wears " << name;
      used.insert(name);
    }
    EXPECT_EQ(used.size(), kParts.size()) << "every part of the atlas is worn";
  }
}

TEST_F(CritterFigureTest, TrianglesFaceOutwardAsTheMeshNormalsDo) {
  for (const char* name : kFigureMeshes) {
    SCOPED_TRACE(name);
    auto mesh = FigureMesh(name);
    ASSERT_TRUE(mesh);
    const auto& tris = mesh->subMeshes[0];
    int inward = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      const Vector3 &a = mesh->vertices[tris[i]], &b = mesh->vertices[tris[i + 1]], &c = mesh->vertices[tris[i + 2]];
      const Vector3 n = mesh->normals[tris[i]] + mesh->normals[tris[i + 1]] + mesh->normals[tris[i + 2]];
      if (glm::dot(glm::cross(b - a, c - a), n) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << "triangles wound against their normals (cross(b - a, c - a) points out)";
  }
}

TEST_F(CritterFigureTest, AtRestTheSkinnedFigureIsTheMeshWhereverItStands) {
  auto tmpl = engine().resources().LoadTemplate("CritterFigure");
  ASSERT_TRUE(tmpl);
  const Vector3 at(3, 1, 0.5f);
  Widget* figure = Instantiate(tmpl->root, at, Math::Identity());
  auto* r = figure->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->bones.size(), kBones.size());
  for (size_t i = 0; i < kBones.size(); ++i) {
    ASSERT_TRUE(r->bones[i]) << kBones[i];
    EXPECT_EQ(r->bones[i].Get(), figure->transform().Find(kBonePaths[i])->widget()) << "bone " << i;
  }
  EXPECT_EQ(r->rootBone.Get(), figure->transform().Find("Pelvis")->widget());

  const auto& skinned = r->SkinnedVertices();
  ASSERT_EQ(skinned.size(), r->sharedMesh->vertices.size());
  float worst = 0;
  for (size_t v = 0; v < skinned.size(); ++v)
    worst = std::max(worst, glm::length(skinned[v] - (r->sharedMesh->vertices[v] + at)));
  EXPECT_LT(worst, 1e-5f) << "bind poses match the template's rest skeleton";
}

TEST_F(CritterFigureTest, TheControllerHasTheCrittersTriggersAndStates) {
  auto c = AnimatorController::Load("Critter");
  ASSERT_TRUE(c);
  ASSERT_EQ(c->parameters.size(), kStates.size());
  for (size_t i = 0; i < kStates.size(); ++i) {
    EXPECT_EQ(c->parameters[i].name, kStates[i]);
    EXPECT_EQ(c->parameters[i].type, AnimatorControllerParameterType::Trigger);
  }
  ASSERT_EQ(c->layers.size(), 1u);
  const AnimatorControllerLayer& layer = c->layers[0];
  EXPECT_EQ(layer.states[static_cast<size_t>(layer.entryState)].name, "Walk");

  struct Expect {
    const char* state;
    bool loop;
    float length;  // seconds; 0: not checked
    std::vector<std::string> behaviours;
  };
  const Expect expected[] = {{"Walk", true, 0.6f, {}},
                             {"Falling", true, 0, {}},
                             {"Idle", true, 0, {}},
                             {"Block", true, 0, {}},
                             {"Jump", false, 0, {}},
                             {"Run", true, 0, {}},
                             {"Bridge", false, 1.0f, {"CritterBehaviourBridge"}},
                             {"Throw", false, 1.0f, {"BombThrowBehaviour"}}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.state);
    const int s = c->FindState(0, e.state);
    ASSERT_GE(s, 0);
    const AnimatorState& st = layer.states[static_cast<size_t>(s)];
    ASSERT_TRUE(st.clip);
    EXPECT_EQ(st.loop, e.loop);
    if (e.length > 0) {
      EXPECT_NEAR(st.length(), e.length, 0.05f);
    }
    EXPECT_EQ(st.behaviours, e.behaviours);
  }
  // Every trigger leads from any state to its own state with a short cross-fade.
  ASSERT_EQ(layer.anyStateTransitions.size(), kStates.size());
  for (const AnimatorStateTransition& t : layer.anyStateTransitions) {
    ASSERT_EQ(t.conditions.size(), 1u);
    EXPECT_EQ(layer.states[static_cast<size_t>(t.destination)].name,
              c->parameters[static_cast<size_t>(t.conditions[0].parameter)].name);
    EXPECT_FALSE(t.canTransitionToSelf);
    EXPECT_NEAR(t.duration, 0.1f, 1e-6f);
  }
}

TEST_F(CritterFigureTest, EveryClipLoadsAndDrivesTheWholeSkeleton) {
  // Every clip file in the content folders, so a new clip is checked too.
  std::set<std::string> names;
  for (const auto& dir : Resources::Get().contentDirs())
    if (std::filesystem::is_directory(dir / "animations"))
      for (const auto& f : std::filesystem::directory_iterator(dir / "animations"))
        if (f.path().extension() == ".json" && f.path().stem().string().rfind("Critter", 0) == 0)
          names.insert(f.path().stem().string());
  EXPECT_GE(names.size(), kStates.size());

  // A state's pose stays on properties it does not animate, so every clip writes all of
  // them: the pelvis' position and every bone's rotation.
  std::set<std::pair<std::string, AnimatedProperty>> skeleton = {{"Figure/Pelvis", AnimatedProperty::Position}};
  for (const std::string& p : kBonePaths) skeleton.insert({"Figure/" + p, AnimatedProperty::Rotation});
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto clip = AnimationClip::Load(name);
    ASSERT_TRUE(clip);
    std::set<std::pair<std::string, AnimatedProperty>> driven;
    for (const ClipCurve& c : clip->curves) EXPECT_TRUE(driven.insert({c.path, c.property}).second) << c.path;
    EXPECT_EQ(driven, skeleton);
  }
}

TEST_F(CritterFigureTest, EveryStatePlaysOnTheFigureWithoutAWarning) {
  LogCapture log;
  Animator* a = LoadCritter();
  ASSERT_NE(a, nullptr);
  for (const std::string& s : kStates) {
    Start(a, s);
    env.Step(30);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0)
      << (log.Entries().empty() ? "" : log.Entries().front().message);
}

TEST_F(CritterFigureTest, EachTriggerLeadsFromEveryStateToItsState) {
  Animator* a = LoadCritter();
  ASSERT_NE(a, nullptr);
  for (const std::string& from : kStates)
    for (const std::string& to : kStates) {
      if (from == to) continue;
      Start(a, from);
      ASSERT_EQ(State(a), from);
      EXPECT_EQ(AfterTrigger(a, to), to) << "from " << from;
    }
}

TEST_F(CritterFigureTest, ARepeatedTriggerOfTheLoopingStatePlayingIsUsedUp) {
  // A trigger waits until a transition takes it. "Walk" fired while the walk plays (the
  // throw's exit hook does that, and so does landing after a jump that hit something) must
  // not pull the critter back into the walk from whatever it does next.
  Animator* a = LoadCritter();
  ASSERT_NE(a, nullptr);
  for (const std::string s : {"Walk", "Falling", "Idle", "Block", "Run"}) {
    SCOPED_TRACE(s);
    Start(a, s);
    a->SetTrigger(s);
    env.Step(3);
    EXPECT_FALSE(a->GetBool(s)) << "the trigger was used";
    const std::string next = s == "Falling" ? "Walk" : "Falling";
    EXPECT_EQ(AfterTrigger(a, next), next);
    env.Step(30);
    EXPECT_EQ(State(a), next);
  }
}

TEST_F(CritterFigureTest, TheThrowPlaysPastTheTossAndWalksOnAfterOnePass) {
  Animator* a = LoadCritter();
  ASSERT_NE(a, nullptr);
  a->SetTrigger("Throw");
  float furthest = 0;
  int frames = 0;
  bool threw = false;
  for (; frames < 120; ++frames) {
    env.Step();
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    if (info.IsName("Throw")) threw = true;
    if (info.IsName("Throw")) furthest = std::max(furthest, info.normalizedTime);
    if (threw && info.IsName("Walk") && !a->IsInTransition(0)) break;
  }
  EXPECT_TRUE(threw);
  EXPECT_GT(furthest, 0.725f) << "the bomb leaves the hands past 0.725 of the throw";
  EXPECT_NEAR(frames * kFrame, 1.1f, 0.05f) << "one pass from the trigger, then the fade into the walk";
  // What the throw's exit hook does: the critter walks on ("Walk" fires while walking).
  a->SetTrigger("Walk");
  env.Step(10);
  EXPECT_EQ(AfterTrigger(a, "Falling"), "Falling");
  env.Step(30);
  EXPECT_EQ(State(a), "Falling");
}

TEST_F(CritterFigureTest, TheBridgeTakesThenPutsAPieceOncePerPass) {
  Animator* a = LoadCritter();
  ASSERT_NE(a, nullptr);
  CritterEventRecorder* events = Events(a);
  for (int piece = 0; piece < 2; ++piece) {
    SCOPED_TRACE(piece);
    events->calls.clear();
    a->SetTrigger("Bridge");
    engine().RunSeconds(1.5);  // the state does not loop: one pass only
    ASSERT_EQ(events->calls.size(), 2u);
    EXPECT_EQ(events->calls[0].function, "TakeBridge");
    EXPECT_EQ(events->calls[1].function, "PutBridge");
    EXPECT_EQ(events->calls[0].state, "Bridge");
    EXPECT_NEAR(events->calls[0].normalizedTime, 0.3f, 0.03f);
    EXPECT_NEAR(events->calls[1].normalizedTime, 0.75f, 0.03f);
    // The builder walks a little before the next piece.
    a->SetTrigger("Walk");
    engine().RunSeconds(0.4);
  }
}

TEST_F(CritterFigureTest, TheJumpCallsOnJumpFinishedOnceNearItsEnd) {
  Animator* a = LoadCritter();
  ASSERT_NE(a, nullptr);
  a->SetTrigger("Jump");
  engine().RunSeconds(2.5);
  const auto& calls = Events(a)->calls;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, "OnJumpFinished");
  EXPECT_EQ(calls[0].state, "Jump");
  EXPECT_GT(calls[0].normalizedTime, 0.8f);
  EXPECT_EQ(State(a), "Jump") << "the jump holds its last pose until the critter fires the next trigger";
}

TEST_F(CritterFigureTest, WalkingSwingsTheFeetAlongTheWayAndKeepsThemOnTheGround) {
  Animator* a = LoadCritter({2, 1, 0});
  ASSERT_NE(a, nullptr);
  SkinnedMeshRenderer* r = Renderer(a);
  ASSERT_NE(r, nullptr);
  std::vector<size_t> leftFoot;
  for (size_t v = 0; v < r->sharedMesh->boneWeights.size(); ++v)
    if (r->sharedMesh->boneWeights[v].bone[0] == 3) leftFoot.push_back(v);
  ASSERT_FALSE(leftFoot.empty());

  env.Step(2);
  float lo = 1e9f, hi = -1e9f;
  for (int f = 0; f < 36; ++f) {  // one walk cycle
    env.Step();
    const auto& skinned = r->SkinnedVertices();
    float x = 0;
    for (size_t v : leftFoot) x += skinned[v].x;
    x /= static_cast<float>(leftFoot.size());
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  EXPECT_GT(hi - lo, 0.3f) << "the left foot swings along the way";
  EXPECT_LT(lo, 2.0f);
  EXPECT_GT(hi, 2.0f);
}

TEST_F(CritterFigureTest, GroundedStatesKeepTheSolesOnTheGroundAndTheFigureItsHeight) {
  Animator* a = LoadCritter();
  ASSERT_NE(a, nullptr);
  for (const std::string s : {"Walk", "Run", "Idle", "Block", "Bridge", "Throw"}) {
    SCOPED_TRACE(s);
    Start(a, s);
    env.Step(10);  // past the fade from the previous state
    auto [lo, hi] = HeightRange(a, 1.0);
    EXPECT_NEAR(lo, 0.0f, 0.03f) << "the lowest point is on the ground";
    EXPECT_LT(hi, 1.45f);
    EXPECT_GT(hi, 0.9f);
  }
}

TEST_F(CritterFigureTest, TheWalkStillDeformsTheFigureWithItsSkeletonSwitchedOff) {
  // While animated, the character switches the pelvis bone's object off (it shows the ragdoll
  // skeleton only as a ragdoll); with one skeleton for both, the animator must still move it.
  Animator* a = LoadCritter();
  ASSERT_NE(a, nullptr);
  SkinnedMeshRenderer* r = Renderer(a);
  a->transform()->Find("Figure/Pelvis")->widget()->SetActive(false);
  env.Step(2);
  const std::vector<Vector3> before = r->SkinnedVertices();
  env.Step(9);
  float moved = 0;
  for (size_t v = 0; v < before.size(); ++v) moved = std::max(moved, glm::length(r->SkinnedVertices()[v] - before[v]));
  EXPECT_GT(moved, 0.05f);
}

TEST_F(CritterFigureTest, SmallerCrittersDrawCoarserFiguresOfTheSameBones) {
  auto full = FigureMesh(), medium = FigureMesh("CritterFigureMedium"), low = FigureMesh("CritterFigureLow");
  ASSERT_TRUE(full && medium && low);
  EXPECT_EQ(low->bindPoses, full->bindPoses);
  EXPECT_EQ(medium->bindPoses, full->bindPoses);
  EXPECT_LT(low->subMeshes[0].size() * 4, full->subMeshes[0].size()) << "under a quarter of the triangles";
  EXPECT_LT(medium->subMeshes[0].size() * 2, full->subMeshes[0].size()) << "under half the triangles";
  EXPECT_GT(medium->subMeshes[0].size() * 2, low->subMeshes[0].size() * 3) << "over half as many again as the low";
  auto tmpl = engine().resources().LoadTemplate("CritterFigure");
  ASSERT_TRUE(tmpl);
  auto* r = Instantiate(tmpl->root, {0, 0, 0}, Math::Identity())->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->lowDetailMesh, low);
  EXPECT_EQ(r->mediumDetailMesh, medium);
  EXPECT_GT(r->lowDetailBelowPixels, 0);
  // Levels at 1280 x 720 show critters 80 to 111 pixels tall: the medium figure.
  EXPECT_LE(r->lowDetailBelowPixels, 80);
  EXPECT_GT(r->mediumDetailBelowPixels, 111);
}
