// Level machines started by a switch: the switch, the mover, the trap door and the elevator,
// each placed by scene data on a small headless level.

#include "level/Elevator.h"
#include "level/Explodable.h"
#include "level/Mover.h"
#include "level/PlatformCollision.h"
#include "level/TrapDoor.h"
#include "level/Trigger.h"
#include "level/TurnModifier.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/level/LevelFixture.h"

#include <cmath>
#include <ostream>

namespace {

using nlohmann::json;

/// A target that counts the starts it receives.
class TriggerCounter : public Component {
 public:
  // Counts starts rather than keeping a flag, so that a second start shows as 2.
  int calls = 0;
  void OnTriggered() { ++calls; }
};

}  // namespace

// Makes the component known to scene data under "TriggerCounter" and its operation under
// "OnTriggered"; the levels below create it by that name and name its object as a switch's target.
REGISTER_COMPONENT(TriggerCounter) { t.Operation("OnTriggered", &TriggerCounter::OnTriggered); }

namespace {

/// A looping machine sound that does not start by itself.
json LoopingSource() { return {{"type", "AudioSource"}, {"clip", "Fuse"}, {"loop", true}, {"playOnAwake", false}}; }

// Common ground for the machine tests. Level places the switch and floor around the machine under
// test; a test then either lets a critter set off the switch or calls OnTriggered itself.
class MechanismTest : public LevelTest {
 public:
  /// A floor at y = 0 (top face) from x = -10 to 10, a switch box of 1 × 1 standing on it at
  /// x = 0 whose target is "Target", and the given further objects.
  void Level(json objects) {
    // Needs `objects` to be a JSON array, since the floor and the switch are appended to it.
    objects.push_back(Block("Floor", {0, -0.5f, 0}, {20, 1, 2}));
    // The switch finds its target by name, so the caller's objects must include one called
    // "Target". The trigger box reaches from x = -0.5 to 0.5 and from the floor to y = 1.
    objects.push_back({{"name", "Switch"},
                       {"position", {0, 0.5f, 0}},
                       {"components",
                        {{{"type", "BoxCollider"}, {"isTrigger", true}},
                         {{"type", "Trigger"}, {"triggeredObject", {{"ref", "Target"}}}}}}});
    LoadObjects(objects);
  }
  Widget* Find(const std::string& name) { return Widget::Find(name); }
  // Looks the switch up anew at each call and does not check for null, so a level has to be loaded
  // first.
  Trigger* Switch() { return Find("Switch")->GetComponent<Trigger>(); }
};

// The switch

TEST_F(MechanismTest, SwitchFiresOnceWhenTwoCrittersEnterInOneStep) {
  // The outer braces make a list of one object; without them the JSON library would read the name
  // and components as a single object, to which nothing can be appended.
  Level({{{"name", "Target"}, {"components", {{{"type", "TriggerCounter"}}}}}});
  auto* counter = Find("Target")->GetComponent<TriggerCounter>();
  // Both critters stand inside the box from the start, 0.2 apart, so they enter it in the same
  // step.
  SpawnCritter({-0.1f, 0.05f, 0});
  SpawnCritter({0.1f, 0.05f, 0});
  Steps(5);
  EXPECT_TRUE(Switch()->isTriggered);
  EXPECT_EQ(counter->calls, 1);
  // Its box is gone: nothing enters it any more.
  EXPECT_EQ(Find("Switch")->GetComponent<BoxCollider>(), nullptr);
  // This one stands where the first two set off the switch, so the count would reach 2 if the box
  // were still there.
  SpawnCritter({0, 0.05f, 0});
  Steps(5);
  EXPECT_EQ(counter->calls, 1);
}

TEST_F(MechanismTest, SwitchIgnoresCrittersThroughTheGroundAndOtherObjects) {
  // The crate is a moving body inside the switch's box from the first step on, so it does touch
  // the trigger; it just is no critter.
  Level({{{"name", "Target"}, {"components", {{{"type", "TriggerCounter"}}}}},
         {{"name", "Crate"},
          {"position", {0, 0.3f, 0}},
          {"scale", {0.3f, 0.3f, 0.3f}},
          {"components", {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}}}}}});
  Critter* fallen = SpawnCritter({0, 0.05f, 0});
  // Set before any step runs, so the switch sees the flag when the critter first touches its box.
  fallen->isThroughGroundPlane = true;
  Steps(5);
  EXPECT_FALSE(Switch()->isTriggered);
  EXPECT_EQ(Find("Target")->GetComponent<TriggerCounter>()->calls, 0);
}

// Targets that wait switched off: the switch wakes them and starts them before their first
// frame, so their sound must already be at hand.

struct WokenTarget {
  // Also becomes the last part of the test's name.
  const char* name;
  // The machine's component alone; one test puts a looping sound beside it and the other leaves it
  // bare.
  json component;
};

class WokenTargetTest : public MechanismTest, public ::testing::WithParamInterface<WokenTarget> {};

TEST_P(WokenTargetTest, StartsItsSoundWhenSwitchedOnByTheSwitch) {
  Level({{{"name", "Target"},
          {"active", false},
          {"position", {3, 2, 0}},
          {"components", {LoopingSource(), GetParam().component}}}});
  SpawnCritter({0, 0.05f, 0});
  // The check follows each step directly, so the test goes on in the very frame in which the
  // switch fired.
  ASSERT_TRUE(StepUntil([&] { return Switch()->isTriggered; }, 20));
  Widget* target = Find("Target");
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->activeSelf());
  // No step has run since the switch fired, so the sound must have been started by the switch's
  // call and not by a later frame of the machine.
  EXPECT_TRUE(target->GetComponent<AudioSource>()->isPlaying());
}

TEST_P(WokenTargetTest, WithoutASoundNamesTheFieldAndStillRuns) {
  LogCapture log;
  Level({{{"name", "Target"}, {"active", false}, {"position", {3, 2, 0}}, {"components", {GetParam().component}}}});
  SpawnCritter({0, 0.05f, 0});
  ASSERT_TRUE(StepUntil([&] { return Switch()->isTriggered; }, 20));
  // 60 steps are 1.2 s, enough for the mover's 1 s.
  Steps(60);
  const Transform& t = Find("Target")->transform();
  // One condition serves all three machines: the mover and the elevator change the position, the
  // trap door its angle.
  EXPECT_TRUE(t.position() != Vector3(3, 2, 0) || t.localEulerAngles().z != 0) << "the machine did not run";
  // Exactly one error in over 60 frames: the message is given once, not repeated while the machine
  // runs.
  EXPECT_EQ(log.Count(LogLevel::Error, "\"Target\" has no audioSource"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WokenTargetTest,
    ::testing::Values(WokenTarget{"Mover",
                                  {{"type", "Mover"}, {"destinationPosition", {3, 5, 0}}, {"movementTime", 1}}},
                      WokenTarget{"TrapDoor", {{"type", "TrapDoor"}}},
                      WokenTarget{"Elevator", {{"type", "Elevator"}, {"destinationY", 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The game's own switch and machines, as a level places them.

struct PlacedMachine {
  const char* name;
  // The template and the fields it overrides; the test adds the name and the position, which are
  // the same for all machines.
  json placement;
};

// Derives from LevelTest and not from MechanismTest because the switch comes from the game's
// template instead of being put together by hand.
class PlacedMachineTest : public LevelTest, public ::testing::WithParamInterface<PlacedMachine> {};

TEST_P(PlacedMachineTest, SwitchStartsTheMachineWithItsSound) {
  LogCapture log;
  // A copy, since the parameter is const and shared by the suite.
  json target = GetParam().placement;
  // The switch refers to its target by this name.
  target["name"] = "Target";
  target["position"] = {3, 2, 0};
  LoadObjects({Block("Floor", {0, -0.5f, 0}, {20, 1, 2}),
               {{"template", "Switch"},
                {"name", "Switch"},
                {"components", {{{"type", "Trigger"}, {"triggeredObject", {{"ref", "Target"}}}}}}},
               target});
  SpawnCritter({0, 0.05f, 0});
  ASSERT_TRUE(StepUntil([&] { return Widget::Find("Switch")->GetComponent<Trigger>()->isTriggered; }, 20));
  Widget* machine = Widget::Find("Target");
  EXPECT_TRUE(machine->GetComponent<AudioSource>()->isPlaying());
  // After 0.4 s the machine need not have arrived; the check below asks only that it has left its
  // starting place or angle.
  Steps(20);
  const Transform& t = machine->transform();
  EXPECT_TRUE(t.position() != Vector3(3, 2, 0) || t.localEulerAngles().z != 0) << "the machine did not run";
  // The capture began before the level was loaded, so complaints while loading count as well as
  // those while running.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, PlacedMachineTest,
    ::testing::Values(PlacedMachine{"MovingPlatform",
                                    {{"template", "MovingPlatform"},
                                     {"components", {{{"type", "Mover"}, {"destinationPosition", {6, 2, 0}}}}}}},
                      PlacedMachine{"Elevator",
                                    {{"template", "Elevator"},
                                     {"components",
                                      {{{"type", "Elevator"}, {"destinationY", 5}, {"destroyExplodables", true}}}}}},
                      PlacedMachine{"TrapDoor", {{"template", "TrapDoor"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The game's switch shows that it fired: its button goes down and stays down.
TEST_F(LevelTest, SwitchTemplatePressesItsButtonWhenItFires) {
  LogCapture log;
  // The switch stands at x = 2, away from where the critter is placed later, so there is time to
  // see the button at rest and the critter has to walk there.
  LoadObjects({Block("Floor", {0, -0.5f, 0}, {20, 1, 2}),
               {{"name", "Target"}, {"components", {{{"type", "TriggerCounter"}}}}},
               {{"template", "Switch"},
                {"name", "Switch"},
                {"position", {2, 0, 0}},
                {"components", {{{"type", "Trigger"}, {"triggeredObject", {{"ref", "Target"}}}}}}}});
  Widget* button = Widget::Find("Button");
  ASSERT_NE(button, nullptr);
  // The resting height is measured, not written down, so the test does not depend on where the
  // template puts its button.
  const float up = button->transform().localPosition().y;
  Steps(30);
  // Compared exactly: 0.6 s without a critter must not move the button at all.
  EXPECT_EQ(button->transform().localPosition().y, up) << "the button moved before the switch fired";
  SpawnCritter({0, 0.05f, 0});
  auto* trigger = Widget::Find("Switch")->GetComponent<Trigger>();
  ASSERT_TRUE(StepUntil([&] { return trigger->isTriggered; }, 100));
  // One second for the press to play out and, after that, to show that the button does not come
  // back up.
  Steps(50);
  auto* animator = Widget::Find("Switch")->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  // Turned into a std::string so that the text is compared and not a pointer.
  EXPECT_EQ(std::string(animator->GetCurrentAnimatorStateInfo(0).name), "Pressed");
  EXPECT_LT(button->transform().localPosition().y, up - 0.03f);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// The mover

TEST_F(MechanismTest, MoverReachesItsDestinationInItsTimeAndStaysThere) {
  // No movementTime is given, so the mover's own default of 5 s applies, which is 250 frames.
  Level({{{"name", "Target"},
          {"position", {3, 2, 0}},
          {"components",
           {LoopingSource(), {{"type", "Mover"}, {"destinationPosition", {5, 4, 0}}, {"clipDone", "Explosion"}}}}}});
  auto* mover = Find("Target")->GetComponent<Mover>();
  auto* source = Find("Target")->GetComponent<AudioSource>();
  Steps(2);
  // Started directly; with no critter in the level, the switch plays no part.
  mover->OnTriggered();
  Steps(125);  // half of the 5 s
  // Halfway from 3 to 5 is 4, and from 2 to 4 is 3. The mover covers 0.008 per frame on each axis,
  // so the tolerance allows for a few frames.
  EXPECT_NEAR(mover->transform()->position().x, 4, 0.03f);
  EXPECT_NEAR(mover->transform()->position().y, 3, 0.03f);
  EXPECT_FALSE(mover->isFinished);
  // Makes 251 frames in all, one more than the 250 of the journey, because the summed frame times
  // may fall just short of 5 s.
  Steps(126);
  EXPECT_TRUE(mover->isFinished);
  // No tolerance here: the mover must end on the destination itself, not on the last point it
  // worked out.
  EXPECT_EQ(mover->transform()->position(), (Vector3{5, 4, 0}));
  // The loop is stopped; the closing sound plays once, not looping.
  EXPECT_FALSE(source->loop);
  // Eight seconds let the closing sound run out; a sound that still looped would be playing at the
  // end.
  Steps(400);
  EXPECT_FALSE(source->isPlaying());
}

struct RunOnceCase {
  const char* name;
  // A whole list of components, unlike the single one of WokenTarget, because the trap door comes
  // with a sound that does not loop.
  json components;
};

class RunOnceTest : public MechanismTest, public ::testing::WithParamInterface<RunOnceCase> {};

TEST_P(RunOnceTest, SecondStartAfterTheEndStartsNoSound) {
  // A machine runs once: a start after it has finished must not restart its sound (a loop that
  // then nothing would stop).
  Level({{{"name", "Target"}, {"components", GetParam().components}}});
  Widget* target = Find("Target");
  auto* source = target->GetComponent<AudioSource>();
  // Calls the operation by name, so one test body serves three component types.
  target->SendMessage("OnTriggered");
  // An assertion, because the silence checked later would prove nothing if the first start made no
  // sound.
  ASSERT_TRUE(source->isPlaying());
  // Two seconds, in which the machine finishes and its sound ends.
  Steps(100);
  ASSERT_FALSE(source->isPlaying());
  target->SendMessage("OnTriggered");
  // Checked with no step in between: the first start was heard at once, so a wrong second one
  // would be too.
  EXPECT_FALSE(source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Machines, RunOnceTest,
    ::testing::Values(
        RunOnceCase{"Mover",
                    {LoopingSource(), {{"type", "Mover"}, {"destinationPosition", {0, 1, 0}}, {"movementTime", 0.1}}}},
        RunOnceCase{"Elevator", {LoopingSource(), {{"type", "Elevator"}, {"destinationY", 1}}}},
        RunOnceCase{"TrapDoor",
                    {{{"type", "AudioSource"}, {"clip", "Click"}, {"playOnAwake", false}}, {{"type", "TrapDoor"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The trap door

struct DoorCase {
  const char* name;
  // In degrees about z; the sign gives the direction of the turn.
  float rotateBy;
  // The door turns 360° per second, which is 7.2° per frame of 0.02 s and 21.6° after three.
  float afterThreeFrames;  // z angle in (-180, 180] after 0.06 s
  float end;               // z angle at the end
};

class TrapDoorTest : public MechanismTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(TrapDoorTest, TurnsInTheSignOfItsAngleAndEndsExactlyThere) {
  Level({{{"name", "Target"},
          {"components", {LoopingSource(), {{"type", "TrapDoor"}, {"rotateBy", GetParam().rotateBy}}}}}});
  Widget* door = Find("Target");
  // Lets the door run one frame before it is started.
  Steps(1);
  door->GetComponent<TrapDoor>()->OnTriggered();
  Steps(3);
  // SignedZ matters for the negative case: an angle of 338.4° is read as -21.6°, so it can be
  // compared with the signed value.
  EXPECT_NEAR(SignedZ(door), GetParam().afterThreeFrames, 0.01f);
  // At 7.2° a frame, 90° take 13 frames and 45° take 7, so 23 in all leave room to show that the
  // door does not turn past its end.
  Steps(20);
  EXPECT_TRUE(door->GetComponent<TrapDoor>()->isFinished);
  EXPECT_NEAR(SignedZ(door), GetParam().end, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Angles, TrapDoorTest,
                         ::testing::Values(DoorCase{"Default", -90, -21.6f, -90}, DoorCase{"Plus45", 45, 21.6f, 45}),
                         [](const auto& info) { return std::string(info.param.name); });

// The elevator

class ElevatorTest : public MechanismTest {
 public:
  /// A lift: a unit cube scaled to a 4 × 0.5 platform at height `y`, going to `destinationY`
  /// at `speed`, breaking scenery of the default layer; and breakable crates at the points given.
  void Lift(float y, float destinationY, float speed, std::vector<Vector3> crates) {
    // The explosion sound sits on an object of its own, so it can be checked apart from the lift's
    // looping sound. Mask 1 is the bit of layer 0, where objects without a given layer are.
    json objects = {
        {{"name", "Target"},
         {"position", {0, y, 0}},
         {"scale", {4, 0.5f, 1}},
         {"components",
          {{{"type", "BoxCollider"}},
           LoopingSource(),
           {{"type", "Elevator"},
            {"destinationY", destinationY},
            {"movementSpeed", speed},
            {"destroyExplodables", true},
            {"explodableLayerMask", 1},
            {"audioSourceExplosion", {{"ref", "Boom"}}}}}}},
        {{"name", "Boom"}, {"components", {{{"type", "AudioSource"}, {"clip", "Explosion"}, {"playOnAwake", false}}}}}};
    // Numbers the crates in the order of the points: the first is "Crate0". They have no
    // Rigidbody, so they stay in the air where they are put.
    int i = 0;
    for (const Vector3& c : crates)
      objects.push_back(
          {{"name", "Crate" + std::to_string(i++)},
           {"tag", "Explodable"},
           {"position", {c.x, c.y, c.z}},
           {"scale", {0.3f, 0.3f, 0.3f}},
           {"components", {{{"type", "BoxCollider"}}, {{"type", "Explodable"}, {"templateExplosion", "Explosion"}}}}});
    Level(objects);
  }
  // Looks the lift up by the name that the switch's reference also uses.
  Elevator* Get() { return Find("Target")->GetComponent<Elevator>(); }
};

TEST_F(ElevatorTest, RisesAtItsSpeedAndEndsExactlyAtItsHeight) {
  // From 3 to 6 at speed 5 takes 0.6 s, or 30 frames of 0.1 each.
  Lift(3, 6, 5, {});
  Steps(1);
  Get()->OnTriggered();
  Steps(28);
  EXPECT_FALSE(Get()->isFinished);
  // 28 frames of 0.1 carry the lift from 3 to 5.8, two frames short of its height.
  EXPECT_NEAR(Get()->transform()->position().y, 5.8f, 1e-3f);
  // 0.6 s, give or take the rounding of the summed frame steps.
  EXPECT_TRUE(StepUntil([&] { return Get()->isFinished; }, 3));
  // Compared exactly, so a last step that went past 6 or stopped just below it would fail.
  EXPECT_EQ(Get()->transform()->position().y, 6);
  EXPECT_FALSE(Find("Target")->GetComponent<AudioSource>()->isPlaying());
}

struct CrushCase {
  const char* name;
  // The speed carries the direction as well: it is negative when `to` lies below `from`.
  float from, to, speed;
};

class ElevatorCrushTest : public ElevatorTest, public ::testing::WithParamInterface<CrushCase> {};

TEST_P(ElevatorCrushTest, BreaksCratesAlongItsWholeWidth) {
  // The crates sit on the way near the platform's right end, beyond a unit cube's reach; one
  // more stands well aside.
  const CrushCase& c = GetParam();
  // Both directions give a height of 3, so the lift is well under way when it meets the crate.
  const float mid = (c.from + c.to) / 2;
  // The platform reaches to x = 2 and a unit cube to 0.5. The first crate covers 1.45 to 1.75, so
  // it is hit only if the search takes the scale into account; the second begins at 5.85, out of
  // reach.
  Lift(c.from, c.to, c.speed, {{1.6f, mid, 0}, {6, mid, 0}});
  Steps(1);
  // Shows that the crate is there before the start, so its absence later means that the lift broke
  // it.
  ASSERT_NE(Find("Crate0"), nullptr);
  Get()->OnTriggered();
  // The way of 4 units takes 0.8 s, or 40 frames; 200 is just a ceiling against an endless wait.
  ASSERT_TRUE(StepUntil([&] { return Get()->isFinished; }, 200));
  Steps(1);
  EXPECT_EQ(Find("Crate0"), nullptr) << "the crate on the way is not broken";
  EXPECT_NE(Find("Crate1"), nullptr);
  EXPECT_TRUE(Find("Boom")->GetComponent<AudioSource>()->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Directions, ElevatorCrushTest,
                         ::testing::Values(CrushCase{"Rising", 1, 5, 5}, CrushCase{"Sinking", 5, 1, -5}),
                         [](const auto& info) { return std::string(info.param.name); });

// One-way platforms

/// A slab of mesh collider 4 × 0.5 × 2, tilted about z by `tilt` degrees, at height 2.
json Slab(float tilt, json platform) {
  // Takes the component under test as JSON, so one slab serves both the flat and the tilted cases
  // as well as the one-way test.
  return {{"name", "Slab"},
          {"position", {0, 2, 0}},
          {"rotation", {0, 0, tilt}},
          {"scale", {4, 0.5f, 2}},
          {"components", {{{"type", "MeshCollider"}, {"sharedMesh", "Cube"}}, platform}}};
}

struct SlabCase {
  const char* name;
  float tilt;
  // True keeps the faces that look up, false those that look down.
  bool topCollision;
  // Counted in triangles, two to a side of the cube, so 4 means that two sides are left.
  size_t triangles;  // faces kept
};

class PlatformCollisionTest : public LevelTest, public ::testing::WithParamInterface<SlabCase> {};

TEST_P(PlatformCollisionTest, KeepsOnlyTheFacesLookingToItsSide) {
  const SlabCase& c = GetParam();
  LoadObjects({Slab(c.tilt, {{"type", "PlatformCollision"}, {"topCollision", c.topCollision}})});
  // The first step gives the component the chance to cut down the mesh before it is looked at.
  Steps(1);
  Widget* slab = Widget::Find("Slab");
  const Mesh& mesh = *slab->GetComponent<MeshCollider>()->sharedMesh;
  const std::vector<std::uint32_t> triangles = mesh.AllTriangles();
  // The index list has three entries per triangle. This is an assertion because the loop below
  // reads them in threes.
  ASSERT_EQ(triangles.size(), c.triangles * 3);
  // A cube has 4 vertices for each of its 6 sides. Faces are dropped from the index list alone.
  EXPECT_EQ(mesh.vertices.size(), 24u) << "the vertices stay as they were";
  for (size_t i = 0; i < triangles.size(); i += 3) {
    // Points go to world space first, because the slab's tilt and scale decide which way a face
    // looks.
    const Transform& t = slab->transform();
    const Vector3 p0 = t.TransformPoint(mesh.vertices[triangles[i]]);
    const Vector3 p1 = t.TransformPoint(mesh.vertices[triangles[i + 1]]);
    const Vector3 p2 = t.TransformPoint(mesh.vertices[triangles[i + 2]]);
    // The height of the face's unit normal: 1 looks straight up, -1 straight down. At a tilt of
    // 40° the top has 0.77 and the raised side 0.64, both above the threshold; at 20° the side has
    // just 0.34 and is dropped.
    const float up = glm::normalize(glm::cross(p2 - p1, p0 - p1)).y;
    // The sign is turned for slabs that keep their bottom, so one bound covers both kinds.
    EXPECT_GT(c.topCollision ? up : -up, 0.5f);
  }
}

// The threshold is the cosine of 45 taken as radians (about 0.525, faces up to about 58°), so
// a slab tilted by 40° keeps its top and its side turned up.
INSTANTIATE_TEST_SUITE_P(Slabs, PlatformCollisionTest,
                         ::testing::Values(SlabCase{"FlatTop", 0, true, 2}, SlabCase{"FlatBottom", 0, false, 2},
                                           SlabCase{"Tilted20", 20, true, 2}, SlabCase{"Tilted40", 40, true, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelTest, OneWayPlatformLetsABodyUpFromBelowAndCarriesItOnTop) {
  // No topCollision is given, so this also tests the default, which keeps the top.
  LoadObjects({Slab(0, {{"type", "PlatformCollision"}}),
               {{"name", "Box"},
                {"position", {0, 0.5f, 0}},
                {"scale", {0.3f, 0.3f, 0.3f}},
                {"components", {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}, {"sleepThreshold", 0}}}}}});
  Steps(1);
  Widget* box = Widget::Find("Box");
  // The box starts below the slab, whose underside is at 1.75, and is thrown up hard enough to
  // pass right through it.
  box->GetComponent<Rigidbody>()->SetVelocity({0, 8, 0});
  Steps(150);
  // The slab's top is at 2.25 and half the box is 0.15, which makes 2.4.
  EXPECT_NEAR(box->transform().position().y, 2.4f, 0.05f) << "resting on the slab's top";
}

TEST_F(LevelTest, OneWayPlatformWithoutAMeshColliderSaysSo) {
  LogCapture log;
  // Two ways to lack a mesh: one object has a collider of another kind, the other a MeshCollider
  // without a mesh.
  LoadObjects({{{"name", "Slab"}, {"components", {{{"type", "BoxCollider"}}, {{"type", "PlatformCollision"}}}}},
               {{"name", "Empty"}, {"components", {{{"type", "MeshCollider"}}, {{"type", "PlatformCollision"}}}}}});
  Steps(1);
  // One message from each object.
  EXPECT_EQ(log.Count(LogLevel::Error, "PlatformCollision needs a MeshCollider"), 2);
}

// Turn modifiers

struct TurnCase {
  const char* name;
  // The text as scene data gives it for allowedWalkDirections.
  const char* allowed;
  // Whether the critter may go left at all, and so whether the wall sends it back.
  bool turnsAtTheWall;
};

class TurnModifierTest : public LevelTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnModifierTest, SetsTheDirectionsACritterMayTurnTo) {
  // A critter walks right through the zone towards a wall.
  LoadObjects(
      {Block("Floor", {0, -0.5f, 0}, {20, 1, 2}),
       Block("Wall", {3, 1, 0}, {1, 2, 2}),
       {{"name", "Zone"},
        {"position", {-1, 0.5f, 0}},
        {"components",
         {{{"type", "BoxCollider"}, {"isTrigger", true}},
          {{"type", "TurnModifier"}, {"allowedWalkDirections", GetParam().allowed}, {"allowShadows", false}}}}}});
  // Starts left of the zone, which reaches from -1.5 to -0.5, and the wall's near face is at 2.5,
  // so the critter passes the zone before it meets the wall.
  Critter* c = SpawnCritter({-3, 0.05f, 0});
  // Past x = 0 its middle is out of the zone, so the checks below show settings that last after
  // leaving.
  ASSERT_TRUE(StepUntil([&] { return c->transform()->position().x > 0; }, 300));
  EXPECT_FALSE(c->allowShadow);
  // Four seconds to reach the wall and, if allowed, to walk some way back.
  Steps(200);
  EXPECT_EQ(c->facingDirection == FacingDirection::Left, GetParam().turnsAtTheWall);
  // Facing left could be a turn on the spot; x below 1 shows that the critter really walked back.
  // Comparing with the flag also demands the opposite of a critter that may not turn.
  EXPECT_EQ(c->transform()->position().x < 1, GetParam().turnsAtTheWall);
}

INSTANTIATE_TEST_SUITE_P(Directions, TurnModifierTest,
                         ::testing::Values(TurnCase{"Both", "Both", true}, TurnCase{"RightOnly", "Right", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
