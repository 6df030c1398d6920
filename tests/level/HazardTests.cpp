// Hazards and scenery placed by scene data on a small headless level: water and its splash,
// the saw, the press, clouds and the line that fades with its ends.

#include "framework/ui/GameEngineUILineConnection.h"
#include "level/Cloud.h"
#include "level/LimitLineAlpha.h"
#include "level/Sawblade.h"
#include "level/Steelpress.h"
#include "level/Water.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "tests/level/LevelFixture.h"

#include <cmath>
#include <ostream>

namespace {

using nlohmann::json;

// Base for the hazard tests: each test hands Level() its own scene objects and then advances the
// simulation with Steps or StepUntil. A step is 0.02 s, so 50 steps make one second; the step
// counts and expected distances below rest on that.
class HazardTest : public LevelTest {
 public:
  /// A level controller whose splashes are tagged "Splash", so they can be counted, and the
  /// given further objects.
  void Level(json objects) {
    // The template file has to exist before the objects load, because the Game component below
    // refers to it by the name TestSplash. The list is taken by value, so adding the Game object
    // leaves the caller's JSON unchanged.
    env.WriteContent("templates/TestSplash.json", R"({"name": "TestSplash", "tag": "Splash"})");
    objects.push_back(
        {{"name", "Game"}, {"components", {{{"type", "Game"}, {"templateWaterParticle", "TestSplash"}}}}});
    LoadObjects(objects);
  }
  // Looks splashes up by their tag, so the count does not depend on what a spawned copy is called.
  static std::vector<Widget*> Splashes() { return Widget::FindGameObjectsWithTag("Splash"); }
};

// Water

struct WaterShape {
  const char* name;
  Vector3 position;
  Vector3 scale;
  Vector3 boxCenter;
  Vector3 boxSize;
  // Worked out by hand as position.y + scale.y * (boxCenter.y + boxSize.y / 2). For RaisedCentre
  // that is 0 + 2 * (0.5 + 0.5) = 2. The test compares against this number instead of asking the
  // collider, so a mistake in the water's own calculation cannot hide.
  float surface;  // the top of the box in the world
};

class WaterSurfaceTest : public HazardTest, public ::testing::WithParamInterface<WaterShape> {};

// The splash must take its height from the water and its x and z from the critter. The critter
// therefore starts off centre, at x 0.5 and z 0.2, where a splash placed at the pool's middle
// would miss the 0.05 tolerance.
TEST_P(WaterSurfaceTest, CritterFallingInMakesOneSplashJustAboveTheSurface) {
  const WaterShape& s = GetParam();
  Level({{{"name", "Pool"},
          {"position", {s.position.x, s.position.y, s.position.z}},
          {"scale", {s.scale.x, s.scale.y, s.scale.z}},
          {"components",
           {{{"type", "BoxCollider"},
             {"isTrigger", true},
             {"center", {s.boxCenter.x, s.boxCenter.y, s.boxCenter.z}},
             {"size", {s.boxSize.x, s.boxSize.y, s.boxSize.z}}},
            {{"type", "Water"}}}}}});
  // Starts 1.5 above the surface, so the critter is outside the trigger at first and has to enter
  // it by falling.
  Critter* critter = SpawnCritter({0.5f, s.surface + 1.5f, 0.2f});
  // Waits at most 150 steps, which is 3 s. The critter's position is compared right after this
  // wait, while it is still close to where it touched the water.
  ASSERT_TRUE(StepUntil([] { return !Splashes().empty(); }, 150)) << "no splash";
  const Vector3 at = Splashes().front()->transform().position();
  EXPECT_NEAR(at.y, s.surface + 0.03f, 1e-3f);
  EXPECT_NEAR(at.x, critter->transform()->position().x, 0.05f);
  EXPECT_NEAR(at.z, critter->transform()->position().z, 0.05f);
  // The critter sinks on through the water: still one splash, left where it was made.
  Steps(40);
  EXPECT_EQ(Splashes().size(), 1u);
}

// The three shapes put the height into different places: the box size, the object's scale, and the
// box centre combined with the scale. A surface calculation that leaves out one of these factors
// fails at least one case.
INSTANTIATE_TEST_SUITE_P(Shapes, WaterSurfaceTest,
                         ::testing::Values(WaterShape{"UnitBox", {0, 1, 0}, {1, 1, 1}, {0, 0, 0}, {4, 1, 2}, 1.5f},
                                           // A cube scaled to 4 units high: its surface is 2 above its centre.
                                           WaterShape{"ScaledHigh", {0, 1, 0}, {6, 4, 2}, {0, 0, 0}, {1, 1, 1}, 3.0f},
                                           // A box whose centre sits above the object's position.
                                           WaterShape{
                                               "RaisedCentre", {0, 0, 0}, {1, 2, 1}, {0, 0.5f, 0}, {6, 1, 2}, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Water given no collider must create one itself, make it a trigger so that bodies can sink in,
// and keep it in its boxCollider field.
TEST_F(HazardTest, WaterWithoutABoxAddsATriggerBoxAndSplashes) {
  Level({{{"name", "Pool"}, {"position", {0, 0, 0}}, {"scale", {6, 2, 2}}, {"components", {{{"type", "Water"}}}}}});
  Steps(1);
  auto* box = Widget::Find("Pool")->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(Widget::Find("Pool")->GetComponent<Water>()->boxCollider.Get(), box);
  SpawnCritter({0, 2.5f, 0});
  ASSERT_TRUE(StepUntil([] { return !Splashes().empty(); }, 150)) << "no splash";
  // The object sits at y 0 with a vertical scale of 2, so a box one unit high reaches up to 0 + 2
  // * 0.5 = 1. The splash lies 0.03 above that, at 1.03.
  EXPECT_NEAR(Splashes().front()->transform().position().y, 1.03f, 1e-3f);
}

// A rigid body that is not a critter may pass through the trigger without causing a splash.
TEST_F(HazardTest, WaterIgnoresOtherObjects) {
  Level({{{"name", "Pool"},
          {"scale", {6, 2, 2}},
          {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "Water"}}}}},
         {{"name", "Crate"},
          {"position", {0, 2.5f, 0}},
          {"scale", {0.3f, 0.3f, 0.3f}},
          {"components", {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}}}}}});
  Steps(80);
  // The water reaches from -1 to 1, so a crate below 0.5 has really entered it. Without this check
  // the test would also pass if the crate had never touched the water.
  EXPECT_LT(Widget::Find("Crate")->transform().position().y, 0.5f) << "the crate did not fall in";
  EXPECT_TRUE(Splashes().empty());
}

// The game's own water in the game's own level: the critter dies on its bed after the splash.
TEST_F(LevelTest, WaterTemplateSplashesAndItsBedKills) {
  env.WriteContent("config/AppConfig.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict/></plist>");
  env.LoadSceneText("Level_Test", json{{"objects",
                                        {{{"template", "LevelBase"}, {"name", "Level"}},
                                         {{"template", "Water"}, {"name", "Pool"}, {"scale", {8, 2, 2}}}}}}
                                      .dump());
  // The pool has no position of its own and is scaled to 2 units high, so its surface is at 1 as
  // in the test above, and the critter drops in from 2.5.
  Critter* critter = SpawnCritter({0, 2.5f, 0});
  ASSERT_TRUE(StepUntil([] { return Widget::Find("WaterSplash(Clone)") != nullptr; }, 150)) << "no splash";
  EXPECT_NEAR(Widget::Find("WaterSplash(Clone)")->transform().position().y, 1.03f, 1e-3f);
  // The splash must come first and the death later: this wait starts only once the splash exists
  // and gives the critter another 2 s to turn into a ragdoll.
  EXPECT_TRUE(StepUntil([&] { return critter->IsRagdoll(); }, 100)) << "the critter survived the water";
  // The splash clears itself away once its drops have fallen.
  EXPECT_TRUE(StepUntil([] { return Widget::Find("WaterSplash(Clone)") == nullptr; }, 150)) << "the splash stays";
}

// The saw

/// A blade's turn about z in degrees, within 0..360.
float SpinZ(const Widget* w) {
  // fmod keeps the sign of its input, so an angle of -54 stays -54 here and the next line turns it
  // into 306. Without that step a blade turning the negative way could give two different numbers
  // for one pose.
  const float z = std::fmod(w->transform().localEulerAngles().z, 360.0f);
  return z < 0 ? z + 360 : z;
}

// Two looks are needed. After 1 s a blade at 630 degrees per second would also show 90, but after
// 0.2 s it would show 234 instead of 306. A blade turning the positive way would show 54 and then
// 270.
TEST_F(HazardTest, SawSpinsAt270DegreesPerSecondTheNegativeWay) {
  Level({{{"template", "Sawblade"}, {"name", "Saw"}, {"position", {0, 3, 0}}}});
  Steps(10);  // 0.2 s: 54° clockwise
  EXPECT_NEAR(SpinZ(Widget::Find("Saw")), 360 - 54, 0.5f);
  Steps(40);  // a whole second: 270°
  EXPECT_NEAR(SpinZ(Widget::Find("Saw")), 90, 0.5f);
}

// The contacts are made by hand and passed straight to OnCollisionEnter, which fixes the time
// between them to the step. Both critters stand 5 units to the side of the blade, so real contacts
// do not interfere.
TEST_F(HazardTest, SawSoundsOneCutForTwoCrittersWithinATenthOfASecond) {
  Level({{{"template", "Sawblade"}, {"name", "Saw"}, {"position", {0, 3, 0}}}});
  auto* saw = Widget::Find("Saw")->GetComponent<Sawblade>();
  auto* sound = Widget::Find("Saw/CutSound")->GetComponent<AudioSource>();
  Critter* first = SpawnCritter({-5, 0, 0});
  Critter* second = SpawnCritter({5, 0, 0});
  // Ten steps are 0.2 s, which puts the blade past its 0.1 s interval so that the first contact is
  // allowed to sound.
  Steps(10);  // the blade has turned for more than 0.1 s
  Collision touch;
  touch.widget = first->widget();
  touch.collider = first->collisionCollider.Get();
  saw->OnCollisionEnter(touch);
  EXPECT_TRUE(sound->isPlaying());
  // A cut that sounds sets the timer back to zero, and the next contact is measured from there.
  EXPECT_FLOAT_EQ(saw->timeSinceLastBladedSound, 0);
  // The second critter 0.06 s later: no second cut.
  sound->Stop();
  // Three steps are 0.06 s, still inside the interval. The sound was stopped beforehand, so
  // isPlaying can only turn true again through a new cut.
  Steps(3);
  touch.widget = second->widget();
  touch.collider = second->collisionCollider.Get();
  saw->OnCollisionEnter(touch);
  EXPECT_FALSE(sound->isPlaying());
  // After the interval it cuts again.
  Steps(3);
  saw->OnCollisionEnter(touch);
  EXPECT_TRUE(sound->isPlaying());
}

// The crate drops from above onto the spot where the blade stands, and 60 steps give it 1.2 s to
// fall.
TEST_F(HazardTest, SawIsSilentForOtherObjects) {
  Level({{{"template", "Sawblade"}, {"name", "Saw"}, {"position", {0, 0.6f, 0}}},
         Block("Floor", {0, -0.5f, 0}, {20, 1, 2}),
         {{"name", "Crate"},
          {"position", {0, 2.5f, 0}},
          {"scale", {0.3f, 0.3f, 0.3f}},
          {"components", {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}}}}}});
  Steps(60);
  EXPECT_FALSE(Widget::Find("Saw/CutSound")->GetComponent<AudioSource>()->isPlaying());
}

// Here the contact comes from physics: the critter starts just above the floor's top at y 0, walks
// towards the blade at x 2 by itself, and has 6 s to get there.
TEST_F(HazardTest, CritterWalkingIntoTheSawDiesWithACut) {
  Level({Block("Floor", {0, -0.5f, 0}, {20, 1, 2}),
         {{"template", "Sawblade"}, {"name", "Saw"}, {"position", {2, 0.6f, 0}}}});
  Critter* critter = SpawnCritter({0, 0.05f, 0});
  ASSERT_TRUE(StepUntil([&] { return critter->IsRagdoll(); }, 300)) << "the critter walked through the saw";
  EXPECT_TRUE(Widget::Find("Saw/CutSound")->GetComponent<AudioSource>()->isPlaying());
}

// The press

TEST_F(HazardTest, PressSoundsWhenItsAnimationBringsItDown) {
  // The capture starts before the level is loaded, so errors logged during loading count too.
  LogCapture log;
  Level({{{"template", "Steelpress"}, {"name", "Press"}, {"position", {0, 4, 0}}}});
  auto* sound = Widget::Find("Press")->GetComponent<AudioSource>();
  Steps(40);  // 0.8 s: still up
  EXPECT_FALSE(sound->isPlaying());
  EXPECT_NEAR(Widget::Find("Press/Head")->transform().position().y, 4, 1e-3f);
  // Together with the 40 steps before, this allows the sound to start between 0.8 s and 1.2 s, and
  // the head must have dropped by more than one unit 0.4 s later. This ties the sound to the
  // downward movement.
  ASSERT_TRUE(StepUntil([&] { return sound->isPlaying(); }, 20)) << "no sound on the way down";
  Steps(20);
  EXPECT_LT(Widget::Find("Press/Head")->transform().position().y, 3);
  EXPECT_EQ(log.Count(LogLevel::Error, "\"Press\""), 0);
}

// OnGoingDown is called directly, as this bare press has neither an animation nor a sound. The
// missing sound must be reported exactly once, with the object and the field named, and must not
// stop the program.
TEST_F(HazardTest, PressWithoutASoundNamesTheField) {
  LogCapture log;
  Level({{{"name", "Press"}, {"components", {{{"type", "Steelpress"}}}}}});
  Widget::Find("Press")->GetComponent<Steelpress>()->OnGoingDown();
  EXPECT_EQ(log.Count(LogLevel::Error, "\"Press\" has no audioSource"), 1);
}

// Clouds

json CloudAt(const std::string& name, Vector3 at) {
  // A unit cube stretched to 2 along x gives the renderer bounds 2 units wide, the width that the
  // re-entry test relies on.
  return {
      {"name", name},
      {"position", {at.x, at.y, at.z}},
      {"scale", {2, 1, 1}},
      {"components", {{{"type", "MeshFilter"}, {"mesh", "Cube"}}, {{"type", "MeshRenderer"}}, {{"type", "Cloud"}}}}};
}

// The speeds are read before the first step, so they must be set by the time loading returns.
// Eight clouds give the 0.1 to 0.3 range more than one sample.
TEST_F(HazardTest, CloudsDriftRightAtTheirOwnSpeed) {
  json clouds = json::array();
  for (int i = 0; i < 8; ++i) clouds.push_back(CloudAt("Cloud" + std::to_string(i), {0, 2, 0}));
  Level(clouds);
  for (int i = 0; i < 8; ++i) {
    auto* cloud = Widget::Find("Cloud" + std::to_string(i))->GetComponent<Cloud>();
    EXPECT_GE(cloud->move.x, 0.1f);
    EXPECT_LE(cloud->move.x, 0.3f);
    EXPECT_EQ(cloud->move.y, 0);
    EXPECT_EQ(cloud->move.z, 0);
  }
  auto* cloud = Widget::Find("Cloud0")->GetComponent<Cloud>();
  // After 50 steps, one second, a cloud that started at x 0 has moved by exactly its speed. The
  // tolerance of 0.01 covers one step more or less, at most 0.3 * 0.02 = 0.006.
  Steps(50);
  EXPECT_NEAR(cloud->transform()->position().x, cloud->move.x, 0.01f);
}

// A cloud that leaves is moved back by the view's width plus its own width, so it vanishes
// completely on one side and starts completely hidden on the other.
TEST_F(HazardTest, CloudLeavingOnTheRightReentersAtTheLeftBorder) {
  Level({CloudAt("Cloud", {0, 2, 4})});
  Steps(1);
  auto* cloud = Widget::Find("Cloud")->GetComponent<Cloud>();
  ASSERT_TRUE(cloud->camera);
  ASSERT_GT(Screen::width(), 0);
  const float w = cloud->VisibleWidth();
  // The renderer's width is used for both edges, at centre minus and centre plus s / 2.
  const float s = cloud->renderer->bounds().size().x;
  ASSERT_NEAR(s, 2, 1e-3f);
  // The camera stands at x = 0: the view's right border is w / 2 away. The cloud's left edge
  // sits just inside it and crosses it in the next frame.
  cloud->move = {0.2f, 0, 0};
  cloud->transform()->SetPosition({w / 2 - 0.001f + s / 2, 2, 4});
  Steps(1);
  // One step adds 0.2 * 0.02 = 0.004, so the left edge goes from 0.001 inside the border to 0.003
  // beyond it. Taking away w + s puts the centre at -w / 2 + 0.003 - s / 2. The small overshoot is
  // kept, and the 0.002 tolerance would notice its loss.
  EXPECT_NEAR(cloud->transform()->position().x, -w / 2 + 0.003f - s / 2, 2e-3f);
  // Checks the same place through the camera: the cloud's right edge must project to within one
  // pixel of the screen's left side.
  const Vector3 rightEdge = cloud->camera->WorldToScreenPoint(cloud->transform()->position() + Vector3(s / 2, 0, 0));
  EXPECT_NEAR(rightEdge.x, 0, 1) << "not at the left border";
  EXPECT_EQ(cloud->move, (Vector3{0.2f, 0, 0}));
  // Inside the view it only drifts.
  const float x = cloud->transform()->position().x;
  Steps(10);
  EXPECT_NEAR(cloud->transform()->position().x, x + 0.04f, 1e-3f);
}

// The line that fades with its ends

class LimitLineTest : public LevelTest {
 public:
  // LimitLineAlpha gets no references from the scene. It has to find the connection on its own
  // object and take the two images from that connection's ends, which are given by path.
  void SetUp() override {
    const json image = {{"type", "Image"}};
    LoadObjects({{{"name", "Canvas"},
                  {"components", {{{"type", "Canvas"}}}},
                  {"children",
                   {{{"name", "Left"}, {"components", {{{"type", "RectTransform"}}, image}}},
                    {{"name", "Right"}, {"components", {{{"type", "RectTransform"}}, image}}},
                    {{"name", "Line"},
                     {"components",
                      {{{"type", "RectTransform"}},
                       {{"type", "GameEngineUILineConnection"},
                        {"from", {{"ref", "Canvas/Left"}}},
                        {"to", {{"ref", "Canvas/Right"}}}},
                       {{"type", "LimitLineAlpha"}}}}}}}}});
    line = Widget::Find("Canvas/Line")->GetComponent<GameEngineUILineConnection>();
    left = Widget::Find("Canvas/Left")->GetComponent<Image>();
    right = Widget::Find("Canvas/Right")->GetComponent<Image>();
  }
  GameEngineUILineConnection* line = nullptr;
  Image* left = nullptr;
  Image* right = nullptr;
};

// Each frame the line's alpha becomes the smallest of its own and those of its ends: 0.9 falls to
// 0.5 with the left end, then to 0.3 with the right one.
TEST_F(LimitLineTest, TakesItsEndsAndFollowsTheFainterOne) {
  auto* limit = Widget::Find("Canvas/Line")->GetComponent<LimitLineAlpha>();
  EXPECT_EQ(limit->connection.Get(), line);
  EXPECT_EQ(limit->leftImage.Get(), left);
  EXPECT_EQ(limit->rightImage.Get(), right);
  line->color = {0.2f, 0.4f, 0.6f, 0.9f};
  left->color.a = 0.5f;
  Steps(1);
  EXPECT_FLOAT_EQ(line->color.a, 0.5f);
  right->color.a = 0.3f;
  Steps(1);
  EXPECT_FLOAT_EQ(line->color.a, 0.3f);
  // Its colour stays.
  EXPECT_EQ(line->color.r, 0.2f);
  EXPECT_EQ(line->color.g, 0.4f);
  EXPECT_EQ(line->color.b, 0.6f);
}

// The line's own alpha takes part in the minimum, so it can only be lowered here: with both ends
// back at 1, min(0.2, 1, 1) is still 0.2. Once set to 1 from outside, it stays at 1 because
// nothing is fainter.
TEST_F(LimitLineTest, StaysFaintWhenItsEndsFadeBackIn) {
  left->color.a = 0.2f;
  right->color.a = 0.2f;
  Steps(1);
  EXPECT_FLOAT_EQ(line->color.a, 0.2f);
  left->color.a = 1;
  right->color.a = 1;
  Steps(5);
  EXPECT_FLOAT_EQ(line->color.a, 0.2f);
  // Until something else sets its colour.
  line->color.a = 1;
  Steps(1);
  EXPECT_FLOAT_EQ(line->color.a, 1);
}

}  // namespace
