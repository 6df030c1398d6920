// Level pieces that run by themselves or react to critters: turning parts, the conveyor belt,
// pendulums, the seesaw and pushable boxes, each placed by scene data on a small headless level.

#include "level/ConveyorBelt.h"
#include "level/Critter.h"
#include "level/Moveable.h"
#include "level/Seesaw.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "tests/level/LevelFixture.h"

#include <cmath>
#include <ostream>

namespace {

using nlohmann::json;

/// Restores the game's speed whatever a test left it at.
class PausingTest : public LevelTest {
 protected:
  // The time scale is one setting shared by the whole test program. GoogleTest runs this even when
  // a failed ASSERT leaves the test body early, so a pause cannot carry over into the next test.
  void TearDown() override { Time::SetTimeScale(1); }
};

// Turning parts: a wheel steps per frame, paused or not; a rotator turns with game time.

struct TurningCase {
  // Becomes the last part of the test's name, so it must be unique within its list and made of
  // letters, digits and underscores.
  const char* name;
  // Put on the part unchanged: "type" picks the component, further keys override its defaults.
  json component;
  float afterRun;    // z angle after 10 frames of 0.02 s
  float afterPause;  // and after 10 more frames paused
};

class TurningPartTest : public PausingTest, public ::testing::WithParamInterface<TurningCase> {};

// The angle carries on from the first half into the second. A part that ignores the pause
// therefore doubles its angle, and one that obeys it stays where it was.
TEST_P(TurningPartTest, TurnsAboutItsOwnZ) {
  LoadObjects({{{"name", "Part"}, {"components", {GetParam().component}}}});
  Widget* part = Widget::Find("Part");
  Steps(10);
  EXPECT_NEAR(SignedZ(part), GetParam().afterRun, 0.01f);
  Time::SetTimeScale(0);
  Steps(10);
  EXPECT_NEAR(SignedZ(part), GetParam().afterPause, 0.01f);
}

// The wheel at -3 turns 3 degrees back per frame: -30 after 10 frames, -60 after 20. The rotator's
// speed is in degrees per second: 10 frames of 0.02 s are 0.2 s, so speed 100 gives 20 degrees and
// the paused frames add none.
INSTANTIATE_TEST_SUITE_P(Parts, TurningPartTest,
                         ::testing::Values(TurningCase{"WheelDefault", {{"type", "Wheel"}}, 10, 20},
                                           TurningCase{
                                               "WheelBackwards", {{"type", "Wheel"}, {"rotationSpeed", -3}}, -30, -60},
                                           TurningCase{"RotatorDefault", {{"type", "Rotator"}}, 2, 2},
                                           TurningCase{"RotatorFast", {{"type", "Rotator"}, {"speed", 100}}, 20, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// The conveyor belt

TEST_F(PausingTest, ConveyorBeltScrollsItsPictureEachFrameEvenPaused) {
  LoadObjects({{{"name", "Belt"}, {"components", {{{"type", "ConveyorBelt"}, {"beltMaterial", "Wood"}}}}}});
  auto* belt = Widget::Find("Belt")->GetComponent<ConveyorBelt>();
  ASSERT_NE(belt->beltMaterial, nullptr);
  // The scroll is measured as a difference, so the test does not depend on the offset the material
  // starts with.
  const Vector2 before = belt->beltMaterial->mainTextureOffset;
  Steps(10);
  Time::SetTimeScale(0);
  Steps(10);
  const Vector2 moved = belt->beltMaterial->mainTextureOffset - before;
  // 20 frames at 0.01 each. A belt that stopped with the game would have reached only 0.1.
  EXPECT_NEAR(moved.x, 0.2f, 1e-4f);
  EXPECT_EQ(moved.y, 0);
}

TEST_F(LevelTest, ConveyorBeltWithoutAMaterialSaysSo) {
  // Capturing starts before loading, so a message logged while the belt is being set up counts
  // too.
  LogCapture log;
  LoadObjects({{{"name", "Belt"}, {"components", {{{"type", "ConveyorBelt"}}}}}});
  Steps(3);
  // Exactly one after three frames: the complaint must not repeat with every frame.
  EXPECT_EQ(log.Count(LogLevel::Error, "\"Belt\" has no beltMaterial"), 1);
}

/// A small loose crate.
json Crate(Vector3 at) {
  return {{"name", "Crate"},
          {"position", {at.x, at.y, at.z}},
          {"scale", {0.3f, 0.3f, 0.3f}},
          {"components", {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}}}}};
}

// Pendulums

struct HitCase {
  const char* name;
  bool critter;  // a critter walks into it, or a crate falls on it
  bool sounds;
};

class PendulumTest : public LevelTest, public ::testing::WithParamInterface<HitCase> {};

// The weight is kinematic and stays put, so the other object has to come to it. With playOnAwake
// off, a playing source means that a hit started it.
TEST_P(PendulumTest, SoundsOnlyWhenItHitsACritter) {
  json objects = {Block("Floor", {0, -0.5f, 0}, {20, 1, 2}),
                  {{"name", "Weight"},
                   {"position", {1.5f, 0.5f, 0}},
                   {"components",
                    {{{"type", "BoxCollider"}},
                     {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                     {{"type", "AudioSource"}, {"clip", "Knock"}, {"playOnAwake", false}},
                     {{"type", "Pendulum"}}}}}};
  if (!GetParam().critter) objects.push_back(Crate({1.5f, 1.5f, 0}));
  LoadObjects(objects);
  if (GetParam().critter) SpawnCritter({0, 0.05f, 0});
  auto* source = Widget::Find("Weight")->GetComponent<AudioSource>();
  // For the crate this runs through all 150 frames, 3 seconds in which it drops onto the weight,
  // so false means no sound was seen during that time.
  const bool played = StepUntil([&] { return source->isPlaying(); }, 150);
  EXPECT_EQ(played, GetParam().sounds);
}

INSTANTIATE_TEST_SUITE_P(Hits, PendulumTest,
                         ::testing::Values(HitCase{"Critter", true, true}, HitCase{"Crate", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The seesaw

class SeesawTest : public LevelTest {
 public:
  /// A plank held kinematic with a trigger zone above it, to the right of a floor.
  void Plank(json extra = json::array()) {
    // The floor ends at x = 0 with its top at y = 0. The plank runs from x = 0 to 4 with its top
    // also at -0.15 + 0.15 = 0, so a critter walks across without a step. The trigger spans y =
    // -0.05 to 0.95, right where something standing on the plank is.
    json objects = {Block("Floor", {-3, -0.5f, 0}, {6, 1, 2}),
                    {{"name", "Plank"},
                     {"position", {2, -0.15f, 0}},
                     {"components",
                      {{{"type", "BoxCollider"}, {"size", {4, 0.3f, 2}}},
                       {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 0.6f, 0}}, {"size", {4, 1, 2}}},
                       {{"type", "Rigidbody"}, {"isKinematic", true}},
                       {{"type", "Seesaw"}}}}}};
    for (const json& o : extra) objects.push_back(o);
    LoadObjects(objects);
  }
  Rigidbody* Body() { return Widget::Find("Plank")->GetComponent<Rigidbody>(); }
};

TEST_F(SeesawTest, TurnsLooseAtTheFirstCritter) {
  Plank();
  Critter* c = SpawnCritter({-2, 0.05f, 0});
  // Switched off first, so that finding it on at the end shows the seesaw set it.
  c->freezeXOnBlock = false;
  // The critter starts 2 units short of the plank and cannot have reached it after 5 frames.
  Steps(5);
  EXPECT_TRUE(Body()->isKinematic) << "held until a critter comes";
  ASSERT_TRUE(StepUntil([&] { return !Body()->isKinematic; }, 300));
  EXPECT_TRUE(c->freezeXOnBlock);
}

TEST_F(SeesawTest, OtherObjectsDoNotLoosenIt) {
  // Dropped over the middle of the plank, the crate passes through the same trigger zone a critter
  // would enter.
  Plank({Crate({2, 1, 0})});
  Steps(60);
  EXPECT_TRUE(Body()->isKinematic);
}

// Pushable boxes

/// A box floating without gravity, tilted about z.
json FloatingBox(float tilt, json moveable) {
  // Without gravity nothing else pulls on the box, so a change in its tilt or speed comes from the
  // Moveable. A sleep threshold of 0 keeps a slow body from being put to sleep, which would look
  // like braking.
  return {
      {"name", "Box"},
      {"position", {0, 3, 0}},
      {"rotation", {0, 0, tilt}},
      {"components",
       {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}, {"useGravity", false}, {"sleepThreshold", 0}}, moveable}}};
}

struct TiltCase {
  const char* name;
  // Degrees about z, signed: the angle at the start and the one expected two frames later.
  float tilt, kept;
};

class MoveableTiltTest : public LevelTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(MoveableTiltTest, KeepsItsTiltWithinTheLimit) {
  LoadObjects({FloatingBox(GetParam().tilt, {{"type", "Moveable"}, {"limitRotationZ", true}})});
  Steps(2);
  EXPECT_NEAR(SignedZ(Widget::Find("Box")), GetParam().kept, 0.01f);
}

// The limit is 1.5 degrees to either side: 5 is cut to 1.5, -5 to -1.5, while 1 lies inside and is
// left alone.
INSTANTIATE_TEST_SUITE_P(Tilts, MoveableTiltTest,
                         ::testing::Values(TiltCase{"Plus5", 5, 1.5f}, TiltCase{"Minus5", -5, -1.5f},
                                           TiltCase{"Within", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the cases above: the same 5 degree tilt survives when limitRotationZ is not
// set, so it is the limit that straightens the box.
TEST_F(LevelTest, MoveableWithoutTheLimitMayTilt) {
  LoadObjects({FloatingBox(5, {{"type", "Moveable"}})});
  Steps(2);
  EXPECT_NEAR(SignedZ(Widget::Find("Box")), 5, 0.01f);
}

struct DragCase {
  const char* name;
  bool dragX;
  float speedX;
  bool braked;
};

class MoveableDragTest : public LevelTest, public ::testing::WithParamInterface<DragCase> {};

// Nothing touches the box here. It gets its speed directly and then slides freely for 30 frames,
// or 0.6 s.
TEST_P(MoveableDragTest, BrakesASlowSlideAfterTheLastTouch) {
  const DragCase& c = GetParam();
  LoadObjects({FloatingBox(0, {{"type", "Moveable"}, {"dragX", c.dragX}})});
  auto* body = Widget::Find("Box")->GetComponent<Rigidbody>();
  Steps(1);
  body->SetVelocity({c.speedX, 0, 0});
  Steps(30);
  const float v = body->velocity().x;
  // The outcome is all or nothing: a braked box has practically stopped, an unbraked one has kept
  // its full speed.
  if (c.braked)
    EXPECT_LT(std::abs(v), 0.01f);
  else
    EXPECT_NEAR(v, c.speedX, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Slides, MoveableDragTest,
                         ::testing::Values(DragCase{"SlowWithDrag", true, 0.4f, true},
                                           DragCase{"SlowWithoutDrag", false, 0.4f, false},
                                           DragCase{"FastWithDrag", true, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The game's own pieces, as a level places them.

TEST_F(LevelTest, SeesawTemplateTipsUnderTheFirstCritter) {
  LogCapture log;
  LoadObjects({Block("Floor", {-5, -0.5f, 0}, {6, 1, 2}),
               {{"template", "Seesaw"}, {"name", "Seesaw"}, {"position", {0, 0.15f, 0}}}});
  Widget* seesaw = Widget::Find("Seesaw");
  Steps(20);
  // The plank has to hold level by itself first, otherwise the tipping below could not be credited
  // to the critter.
  EXPECT_NEAR(SignedZ(seesaw), 0, 0.01f);
  // Just inside the right end of the floor, which lies at x = -2, so the critter has a short walk
  // to the plank.
  SpawnCritter({-2.2f, 0.35f, 0});
  // The absolute value accepts tipping to either side.
  EXPECT_TRUE(StepUntil([&] { return std::abs(SignedZ(seesaw)) > 5; }, 300)) << "the plank never tipped";
  EXPECT_LT(seesaw->transform().position().y, 0.5f) << "it turns on its hinge, it does not fly off";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(LevelTest, PendulumTemplateSwingsThroughItsLowestPoint) {
  LogCapture log;
  // At 40 degrees the pivot sits at about (-1.93, 2.30), so the lowest point of the swing is near
  // x = -1.93. A swing without losses would reach about -3.86, which leaves the -3 asked for below
  // some room for damping.
  LoadObjects({{{"template", "Pendulum"}, {"name", "Pendulum"}, {"position", {0, 0, 0}}, {"rotation", {0, 0, 40}}}});
  Widget* weight = Widget::Find("Pendulum");
  // Its pivot is 3 units up its tilted rope, about 1.9 units to the left of the released weight:
  // the weight swings through below the pivot to the other side.
  EXPECT_TRUE(StepUntil([&] { return weight->transform().position().x < -3; }, 300)) << "it does not swing";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(LevelTest, PushBoxTemplateIsPushedByAWalkingCritter) {
  LogCapture log;
  LoadObjects({Block("Floor", {0, -0.5f, 0}, {20, 1, 2}),
               {{"template", "PushBox"}, {"name", "Box"}, {"position", {1.5f, 0.4f, 0}}}});
  Widget* box = Widget::Find("Box");
  Critter* c = SpawnCritter({-1, 0.05f, 0});
  // A fixed run of 4 seconds instead of stopping at the first success, because facing and tilt are
  // judged after the pushing has gone on for a while.
  Steps(200);
  EXPECT_GT(box->transform().position().x, 2.5f) << "the critter pushes it along";
  EXPECT_EQ(c->facingDirection, FacingDirection::Right) << "and does not turn at it";
  // The 1.5 degree tilt limit plus a small margin.
  EXPECT_LT(std::abs(SignedZ(box)), 1.51f);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
