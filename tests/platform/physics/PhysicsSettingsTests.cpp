/*
 * Checks how physics data gets from JSON into the engine, both the project-wide physics.json and
 * the component fields of scene files. The settings tests write a content folder first and then
 * start an engine on it, because the file is read while the world starts; one test calls the
 * parser directly. The scene tests run on the fixture's engine, write content into it and load a
 * scene. Good data is compared field by field, bad data by the error text it produces.
 */
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsSettings.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

/// A content folder made before the engine starts, so the world reads its physics.json.
class ProjectFolder {
 public:
  explicit ProjectFolder(const std::string& physicsJson) {
    // The process id keeps test processes running side by side apart, and the counter separates
    // folders made within one process.
    dir_ = fs::temp_directory_path() /
           ("critters-physics-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(dir_);
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before an engine opens the file.
    std::ofstream(dir_ / "physics.json") << physicsJson;
  }
  ~ProjectFolder() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    fs::remove_all(dir_, ec);
  }
  EngineOptions Options() const {
    EngineOptions o;
    o.frameTime = 0.02;
    o.contentDirs.push_back(dir_.string());
    return o;
  }

 private:
  static inline int counter_ = 0;
  fs::path dir_;
};

class SceneDataTest : public PhysicsTest {};

}  // namespace

TEST(PhysicsSettingsFile, IsReadWhenTheWorldStarts) {
  Log::SetConsoleEnabled(false);
  // The folder is declared before the engine and so destroyed after it: it exists for as long as
  // the engine may read from it.
  ProjectFolder project(R"({
    "gravity": [0, -5, 0],
    "fixedTimestep": 0.01,
    "layerNames": {"8": "Critter", "9": "Ground"},
    "ignoreLayerCollisions": [[8, 8]],
    "queriesHitBackfaces": true
  })");
  TestEngine env(project.Options());
  EXPECT_EQ(Physics::gravity(), Vector3(0, -5, 0));
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
  EXPECT_TRUE(Physics::queriesHitBackfaces());
  EXPECT_EQ(LayerMask::NameToLayer("Critter"), 8);
  EXPECT_EQ(LayerMask::LayerToName(9), "Ground");
  // Each known name sets the bit of its layer, here 256 + 512 = 768; the unknown "Nope" adds
  // nothing and does not spoil the rest.
  EXPECT_EQ(LayerMask::GetMask({"Critter", "Ground", "Nope"}), (1 << 8) | (1 << 9));
  // The gravity is what bodies fall with.
  Widget* w = Widget::Create("Ball");
  w->AddComponent<SphereCollider>();
  w->AddComponent<Rigidbody>();
  env.Step(50);  // a frame of 0.02 s is two steps of 0.01 s: one second
  EXPECT_NEAR(w->GetComponent<Rigidbody>()->velocity().y, -5, 0.01f);
}

TEST(PhysicsSettingsFile, ABrokenFileIsReportedAndTheDefaultsKept) {
  Log::SetConsoleEnabled(false);
  // The second key is valid on purpose: it shows that one bad value makes the whole file count for
  // nothing, not just its own key.
  ProjectFolder project(R"({"gravity": [0, "down", 0], "ignoreLayerCollisions": [[8, 8]]})");
  // The capture has to exist before the engine, since the error is logged while the engine starts.
  LogCapture log;
  TestEngine env(project.Options());
  EXPECT_EQ(log.Count(LogLevel::Error, "PhysicsSettings: "), 1);
  EXPECT_TRUE(log.Contains("\"gravity\" must be a number"));
  EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8)) << "nothing of a broken file is used";
}

TEST(PhysicsSettingsFile, TheMatrixFormNeedsBothLayersToAgree) {
  PhysicsSettings s;
  nlohmann::json masks = nlohmann::json::array();
  for (int i = 0; i < 32; ++i) masks.push_back(0xffffffffll);
  // Clears bit 5 in the row of layer 3, leaving 0xffffffdf. Row 5 still has bit 3 set, so the rows
  // disagree, and the pair must be off whichever layer is asked about first.
  masks[3] = 0xffffffffll & ~(1ll << 5);  // 3 refuses 5; 5 still lists 3
  std::string error;
  // The nested braces make a JSON object with one key, as the library reads a list of
  // string-and-value pairs as an object.
  ASSERT_TRUE(s.FromJson({{"layerCollisionMatrix", masks}}, error)) << error;
  EXPECT_FALSE(s.LayersCollide(3, 5));
  EXPECT_FALSE(s.LayersCollide(5, 3));
  EXPECT_TRUE(s.LayersCollide(3, 4));
  EXPECT_FALSE(s.FromJson({{"solverIterations", 0}}, error));
  EXPECT_FALSE(s.FromJson({{"layers", 1}}, error));
  // The whole text is compared, so nothing of an earlier failed call may be left in the string.
  EXPECT_EQ(error, "unknown key \"layers\"");
}

TEST_F(SceneDataTest, SceneFilesSetEveryPhysicsField) {
  // The material must be in place before the scene loads, as the capsule refers to it by name. Its
  // JSON holds no name, so the "Rubber" checked below comes from the file name.
  env.WriteContent("physicmaterials/Rubber.json",
                   R"({"dynamicFriction": 0.9, "bounciness": 0.8, "bounceCombine": "Maximum"})");
  env.LoadSceneText("Physics", R"({"objects": [
    {"name": "Anchor", "components": [{"type": "Rigidbody", "isKinematic": true}]},
    {"name": "Critter", "layer": 8, "position": [0, 1, 0], "components": [
      {"type": "Rigidbody", "mass": 2.5, "drag": 0.5, "useGravity": false,
       "constraints": ["FreezePositionZ", "FreezeRotation"], "collisionDetectionMode": "Continuous",
       "sleepThreshold": 0, "maxAngularVelocity": 20},
      {"type": "CapsuleCollider", "center": [0, 0.65, 0], "radius": 0.25, "height": 1.3, "direction": 1,
       "sharedMaterial": "Rubber"},
      {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 1, 0.5], "enabled": false},
      {"type": "HingeJoint", "connectedBody": {"ref": "Anchor"}, "axis": [0, 0, 1], "useLimits": true,
       "limits": {"min": -10, "max": 40}, "breakForce": 1000},
      {"type": "CharacterJoint", "swing1Limit": 15, "lowTwistLimit": {"limit": -5}}
    ]}]})");
  Widget* w = Widget::Find("Critter");
  ASSERT_NE(w, nullptr);
  auto* rb = w->GetComponent<Rigidbody>();
  EXPECT_EQ(rb->mass, 2.5f);
  EXPECT_EQ(rb->drag, 0.5f);
  EXPECT_FALSE(rb->useGravity);
  // The names listed in the scene are combined into one set of flags.
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);
  EXPECT_EQ(rb->sleepThreshold, 0);
  auto* cap = w->GetComponent<CapsuleCollider>();
  EXPECT_EQ(cap->center, Vector3(0, 0.65f, 0));
  EXPECT_EQ(cap->height, 1.3f);
  ASSERT_NE(cap->sharedMaterial, nullptr);
  EXPECT_EQ(cap->sharedMaterial->name, "Rubber");
  EXPECT_EQ(cap->sharedMaterial->bounciness, 0.8f);
  EXPECT_EQ(cap->sharedMaterial->bounceCombine, PhysicMaterialCombine::Maximum);
  auto* box = w->GetComponent<BoxCollider>();
  EXPECT_TRUE(box->isTrigger);
  EXPECT_FALSE(box->enabled());
  auto* hinge = w->GetComponent<HingeJoint>();
  EXPECT_EQ(hinge->connectedBody.Get(), Widget::Find("Anchor")->GetComponent<Rigidbody>());
  EXPECT_EQ(hinge->limits, (JointLimits{-10, 40}));
  EXPECT_TRUE(hinge->useLimits);
  EXPECT_EQ(hinge->breakForce, 1000);
  auto* cj = w->GetComponent<CharacterJoint>();
  // A limit can be given as a bare number, as here, or as an object with a "limit" key, as for the
  // low twist below.
  EXPECT_EQ(cj->swing1Limit.limit, 15);
  EXPECT_EQ(cj->lowTwistLimit.limit, -5);
  EXPECT_EQ(cj->highTwistLimit.limit, 70) << "default kept";
  env.Step(10);
  // An exact comparison works because the frozen z position leaves nothing for the ten steps to
  // change.
  EXPECT_EQ(w->transform().position().z, 0);
}

// One faulty component: name becomes the test's suffix, component is the JSON pasted into a scene,
// and message is a part of the error that loading must return.
struct BadDataCase {
  const char* name;
  const char* component;
  const char* message;
};

class BadSceneDataTest : public SceneDataTest, public ::testing::WithParamInterface<BadDataCase> {};

TEST_P(BadSceneDataTest, FailsTheLoadWithWhereAndWhy) {
  // Written for every case, though only BrokenMaterial refers to it; the value 3 is above the
  // allowed maximum of 1.
  env.WriteContent("physicmaterials/Broken.json", R"({"bounciness": 3})");
  env.WriteContent("scenes/Bad.json",
                   std::string(R"({"objects": [{"name": "X", "components": [)") + GetParam().component + "]}]}");
  std::string error = env.engine().scenes().LoadSceneNow("Bad");
  // Only a part of the text is looked for, so the loader is free to put the place of the fault
  // around it.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneDataTest,
    ::testing::Values(
        BadDataCase{"UnknownConstraint", R"({"type": "Rigidbody", "constraints": ["FreezeX"]})",
                    "unknown constraint \"FreezeX\""},
        BadDataCase{"UnknownMode", R"({"type": "Rigidbody", "collisionDetectionMode": "Fast"})",
                    "unknown value \"Fast\""},
        BadDataCase{"BrokenMaterial", R"({"type": "SphereCollider", "sharedMaterial": "Broken"})",
                    "\"bounciness\" must not exceed 1"},
        BadDataCase{"MissingMaterial", R"({"type": "SphereCollider", "sharedMaterial": "Nowhere"})", "Nowhere"},
        BadDataCase{"BadLimits", R"({"type": "HingeJoint", "limits": {"low": 1}})", "unknown key \"low\""}),
    [](const auto& info) { return std::string(info.param.name); });
