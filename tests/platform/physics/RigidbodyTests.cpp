/*
 * Steps small physics scenes at 0.02 s a step, then checks where bodies end up, how fast they
 * move, whether they sleep and what is logged. A typical test builds widgets with colliders, sets
 * the fields of their Rigidbody, calls Step and compares transform and velocity with hand-worked
 * values. Order matters: a force or a changed field shows its effect in the next step, so some
 * checks stand on both sides of a Step. Two parameterised suites repeat one scenario per force or
 * collision mode; the last tests compare two whole runs and a level change.
 */
#include "tests/platform/physics/PhysicsTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

class RigidbodyTest : public PhysicsTest {};

/// Drives its body with a fixed velocity every step, as critters do.
class Walker : public Component {
 public:
  Vector3 speed{2, 0, 0};
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    Vector3 v = rb->velocity();
    // Only x and z are driven. Writing back the y just read keeps the fall speed gravity has built
    // up; a fixed y would restart the fall at every step. The y of speed is ignored.
    rb->SetVelocity({speed.x, v.y, speed.z});
  }
};

}  // namespace

REGISTER_COMPONENT(Walker) { t.Field("speed", &Walker::speed); }

TEST_F(RigidbodyTest, ACapsuleComesToRestOnABox) {
  Floor();
  Widget* w = Make("Capsule", {0, 3, 0});
  auto* capsule = w->AddComponent<CapsuleCollider>();
  capsule->radius = 0.3f;
  capsule->height = 1.3f;
  // Half the height of 1.3, so the capsule's lower end lies at the object's origin.
  capsule->center = {0, 0.65f, 0};
  Rigidbody* rb = Body(w);
  Step(150);
  // The capsule's foot (its object's origin) stands on the box's top face at y = 0.
  EXPECT_NEAR(w->transform().position().y, 0.0f, 0.02f);
  EXPECT_NEAR(w->transform().position().x, 0.0f, 1e-3f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  // The dot product is 1 only while the capsule stands upright; a turn about the vertical axis
  // would not change it.
  EXPECT_NEAR(glm::dot(w->transform().up(), Vector3(0, 1, 0)), 1.0f, 1e-3f);
}

TEST_F(RigidbodyTest, FreezingXHoldsABodyInXWhileItFalls) {
  Widget* w = Ball("Ball", {1.25f, 10, 0});
  Rigidbody* rb = w->GetComponent<Rigidbody>();
  rb->constraints = RigidbodyConstraints::FreezePositionX;
  rb->SetVelocity({3, 0, 1});  // x is dropped at once
  EXPECT_EQ(rb->velocity().x, 0);
  // 0.8 s of free fall is about 3.2 units, so y ends near 6.8, and z drifts about 0.8. The bounds
  // are loose, but x must match exactly.
  Step(40);
  EXPECT_EQ(w->transform().position().x, 1.25f);
  EXPECT_LT(w->transform().position().y, 7.5f);
  EXPECT_GT(w->transform().position().z, 0.4f);
}

TEST_F(RigidbodyTest, ConstraintsAddedAndRemovedAtRunTimeTakeEffectAtTheNextStep) {
  Widget* w = Ball("Ball", {0, 0, 0});
  Rigidbody* rb = w->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({2, 0, 0});
  Step(10);
  float x = w->transform().position().x;
  // 2 units/s for 10 steps of 0.02 s gives 0.4.
  EXPECT_NEAR(x, 0.4f, 1e-3f);
  rb->constraints |= RigidbodyConstraints::FreezePositionX;
  Step(10);
  EXPECT_EQ(w->transform().position().x, x);  // the motion along x stopped
  rb->constraints = RigidbodyConstraints::None;
  // Set afresh, so the distance below does not depend on what the freeze did to the old velocity.
  rb->SetVelocity({2, 0, 0});
  Step(10);
  EXPECT_NEAR(w->transform().position().x, x + 0.4f, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenRotationKeepsAPushedBodyUpright) {
  Floor();
  Widget* w = Make("Box", {0, 0.5f, 0});
  w->AddComponent<BoxCollider>();
  Rigidbody* rb = Body(w);
  rb->constraints = RigidbodyConstraints::FreezeRotation;
  // The force acts at the box's top, half a unit above its centre, so without the frozen rotation
  // it would also tip the box about x.
  rb->AddForceAtPosition({0, 0, 300}, {0, 1, 0}, ForceMode::Force);
  Step(20);
  EXPECT_EQ(w->transform().rotation(), Math::Identity());
  EXPECT_GT(w->transform().position().z, 0.05f);
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  float mass;
  Vector3 expectedVelocity;  // after one step of 0.02 s without gravity
};

class ForceModeTest : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, AppliesInTheNextStep) {
  const ForceCase& c = GetParam();
  Widget* w = Ball("Ball", {0, 0, 0});
  Rigidbody* rb = w->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->mass = c.mass;
  Step(1);
  // The force is only queued here: the velocity must still be zero until the step, and the step
  // after that must not apply it again.
  rb->AddForce({10, 0, 0}, c.mode);
  EXPECT_EQ(rb->velocity(), Vector3(0, 0, 0)) << "nothing happens before the step";
  Step(1);
  EXPECT_NEAR(rb->velocity().x, c.expectedVelocity.x, 1e-4f);
  Step(1);
  EXPECT_NEAR(rb->velocity().x, c.expectedVelocity.x, 1e-4f) << "applied once only";
}

// With a vector of 10, mass 2 and a 0.02 s step: Force gives 10 / 2 * 0.02 = 0.1, Acceleration
// skips the mass for 10 * 0.02 = 0.2, Impulse skips the time for 10 / 2 = 5, and VelocityChange
// skips both for 10. The lambda turns the name field into the test's suffix, so names must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 2, {0.1f, 0, 0}},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 2, {0.2f, 0, 0}},
                                           ForceCase{"Impulse", ForceMode::Impulse, 2, {5, 0, 0}},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 2, {10, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, GravityAndDragFollowTheirSettings) {
  Widget* a = Ball("Free", {0, 0, 0});
  Widget* b = Ball("NoGravity", {3, 0, 0});
  Widget* c = Ball("Dragged", {6, 0, 0});
  b->GetComponent<Rigidbody>()->useGravity = false;
  c->GetComponent<Rigidbody>()->drag = 5;
  Step(50);  // one second
  EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().y, -9.81f, 0.01f);
  EXPECT_EQ(b->transform().position().y, 0);
  float dragged = c->GetComponent<Rigidbody>()->velocity().y;
  EXPECT_LT(dragged, -1.0f);
  EXPECT_GT(dragged, -2.5f);  // terminal speed g / drag ≈ 1.96
}

TEST_F(RigidbodyTest, AKinematicBodyMovedByItsTransformPushesADynamicOne) {
  Floor();
  Widget* pusher = Make("Pusher", {-2, 0.5f, 0});
  pusher->AddComponent<BoxCollider>();
  Body(pusher)->isKinematic = true;
  Widget* box = Make("Box", {0, 0.5f, 0});
  box->AddComponent<BoxCollider>();
  Body(box);
  Step(5);
  for (int i = 0; i < 50; ++i) {
    // Moved in small amounts with a step after each, the pusher reaches the box after about 20
    // rounds and then shoves it. It ends at 0.5 with its front face at 1.0, which puts the box's
    // centre near 1.5.
    pusher->transform().Translate({0.05f, 0, 0}, false);
    Step(1);
  }
  // The pusher moved 2.5 units and is not pushed back; the box was shoved ahead of it.
  EXPECT_NEAR(pusher->transform().position().x, 0.5f, 1e-4f);
  EXPECT_GT(box->transform().position().x, 1.3f);
}

TEST_F(RigidbodyTest, AStaticColliderMovedByCodeCarriesTheBodyOnIt) {
  Widget* lift = Floor("Lift", 0, {4, 1, 4});
  Widget* box = Make("Box", {0, 0.5f, 0});
  box->AddComponent<BoxCollider>();
  Body(box);
  Step(150);  // settle and fall asleep
  // The sleep is a precondition: the lift has to wake the body as well as carry it.
  ASSERT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
  for (int i = 0; i < 50; ++i) {
    lift->transform().Translate({0, 0.04f, 0}, false);
    Step(1);
  }
  // 50 moves of 0.04 raise the lift by 2, so the box goes from 0.5 to 2.5. The tolerance leaves
  // room for a lag of one move.
  EXPECT_NEAR(box->transform().position().y, 2.5f, 0.06f);
}

TEST_F(RigidbodyTest, MovePositionOnAKinematicBodyArrivesInOneStep) {
  Widget* w = Make("Platform", {0, 0, 0});
  w->AddComponent<BoxCollider>();
  Rigidbody* rb = Body(w);
  rb->isKinematic = true;
  Step(1);
  // Only sets a target; the transform stays put until the step carries the body there.
  rb->MovePosition({1, 2, 3});
  EXPECT_EQ(w->transform().position(), Vector3(0, 0, 0));
  Step(1);
  EXPECT_EQ(w->transform().position(), Vector3(1, 2, 3));
}

TEST_F(RigidbodyTest, NotANumberVelocityIsIgnoredWithAWarning) {
  Widget* w = Ball("Ball", {0, 0, 0});
  Rigidbody* rb = w->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({1, 0, 0});
  // Starts after the valid call, so the count of two covers just the NaN velocity and the infinite
  // force.
  LogCapture log;
  rb->SetVelocity({std::nanf(""), 0, 0});
  rb->AddForce({0, INFINITY, 0});
  EXPECT_EQ(log.Count(LogLevel::Warning, "Rigidbody: "), 2);
  EXPECT_EQ(rb->velocity(), Vector3(1, 0, 0));
  // A queued force would show only after a step, so y is checked for being finite here and not
  // before.
  Step(10);
  EXPECT_NEAR(w->transform().position().x, 0.2f, 1e-4f);
  EXPECT_TRUE(std::isfinite(w->transform().position().y));
}

TEST_F(RigidbodyTest, ABadMassIsRefusedAndThePreviousOneKept) {
  Widget* w = Ball("Ball", {0, 0, 0});
  Rigidbody* rb = w->GetComponent<Rigidbody>();
  rb->mass = 2;
  // This step takes the mass of 2 into use, making it the value to fall back to.
  Step(1);
  LogCapture log;
  // A plain field assignment; the value is checked in the following step, which warns once and
  // puts 2 back. The impulse of 4 then gives 4 / 2 = 2 units/s, proving that the simulation uses
  // the kept mass too.
  rb->mass = -1;
  Step(1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Rigidbody: the mass -1"), 1);
  EXPECT_EQ(rb->mass, 2);
  rb->AddForce({4, 0, 0}, ForceMode::Impulse);
  Step(1);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-4f);
}

TEST_F(RigidbodyTest, ABodyWithSleepThresholdZeroNeverSleeps) {
  Floor();
  Widget* a = Make("Sleeper", {0, 0.5f, 0});
  a->AddComponent<BoxCollider>();
  Body(a);
  Widget* b = Make("Critter", {3, 0.5f, 0});
  b->AddComponent<BoxCollider>();
  Body(b)->sleepThreshold = 0;
  Step(200);
  EXPECT_TRUE(a->GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_FALSE(b->GetComponent<Rigidbody>()->IsSleeping());
  a->GetComponent<Rigidbody>()->WakeUp();
  // A woken body must stay awake through at least one step, not drop off again at once.
  Step(1);
  EXPECT_FALSE(a->GetComponent<Rigidbody>()->IsSleeping());
}

struct CcdCase {
  const char* name;
  CollisionDetectionMode mode;
  bool passes;
};

class ContinuousDetectionTest : public RigidbodyTest, public ::testing::WithParamInterface<CcdCase> {};

TEST_P(ContinuousDetectionTest, AFastBodyAgainstAThinWall) {
  Widget* wall = Make("Wall", {5, 0, 0});
  wall->AddComponent<BoxCollider>()->size = {0.1f, 4, 4};
  // At 50 units/s the ball moves one unit a step. The wall fills x 4.95 to 5.05, so a ball
  // reaching 0.25 to either side touches it at neither 4.5 nor 5.5; only a sweep between the two
  // positions finds it.
  Widget* ball = Ball("Bullet", {0.5f, 0, 0}, 0.25f);  // steps end at 4.5 and 5.5
  Rigidbody* rb = ball->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->collisionDetectionMode = GetParam().mode;
  rb->SetVelocity({50, 0, 0});
  Step(20);
  float x = ball->transform().position().x;
  if (GetParam().passes) {
    EXPECT_GT(x, 6.0f);
  } else {
    EXPECT_LT(x, 5.0f);
    EXPECT_GT(x, 4.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ContinuousDetectionTest,
                         ::testing::Values(CcdCase{"Discrete", CollisionDetectionMode::Discrete, true},
                                           CcdCase{"Continuous", CollisionDetectionMode::Continuous, false},
                                           CcdCase{"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic,
                                                   false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

/// Builds a busy little scene and runs it; returns every body's final position and rotation.
std::vector<float> RunScene() {
  // The engine is local and is torn down on return, so a second call starts from a new one.
  EngineOptions o;
  o.frameTime = 0.02;
  TestEngine env(o);
  std::vector<Widget*> bodies;
  Widget* floor = Widget::Create("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {40, 1, 10};
  for (int i = 0; i < 6; ++i) {
    Widget* box = Widget::Create("Box" + std::to_string(i));
    // Each box sits 1.1 above the last but 0.3 further along x and slightly turned, so the stack
    // cannot stand.
    box->transform().SetPosition({0.3f * i, 1.0f + 1.1f * i, 0.1f * i});
    box->transform().SetEulerAngles({5.0f * i, 7.0f * i, 3.0f * i});
    box->AddComponent<BoxCollider>();
    box->AddComponent<Rigidbody>();
    bodies.push_back(box);
  }
  for (int i = 0; i < 6; ++i) {
    Widget* c = Widget::Create("Walker" + std::to_string(i));
    c->transform().SetPosition({-8.0f + 0.7f * i, 0.2f * i, 0});
    auto* cap = c->AddComponent<CapsuleCollider>();
    cap->radius = 0.25f;
    cap->height = 1.3f;
    cap->center = {0, 0.65f, 0};
    auto* rb = c->AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    rb->sleepThreshold = 0;
    // Even walkers go left and odd ones right. Starting 0.7 apart with a width of 0.5, neighbours
    // such as 1 and 2 soon run into each other.
    c->AddComponent<Walker>()->speed = {i % 2 ? 2.0f : -2.0f, 0, 0};
    bodies.push_back(c);
  }
  for (int i = 0; i < 4; ++i) {
    Widget* b = Widget::Create("Ball" + std::to_string(i));
    b->transform().SetPosition({4.0f + i, 3.0f + i, -0.5f});
    b->AddComponent<SphereCollider>()->radius = 0.3f;
    b->AddComponent<Rigidbody>()->SetVelocity({-1.0f * i, 0, 0.5f});
    bodies.push_back(b);
  }
  std::array<Collider*, 16> near{};
  for (int i = 0; i < 200; ++i) {
    env.Step(1);
    // The result is not read; the query runs between steps so that both runs include it.
    Physics::OverlapSphereNonAlloc({0, 0.5f, 0}, 2, near);
  }
  std::vector<float> out;
  for (Widget* w : bodies) {
    Vector3 p = w->transform().position();
    Quaternion q = w->transform().rotation();
    // Seven floats per body, in creation order: boxes, walkers, then balls. The determinism test
    // indexes into this layout.
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

}  // namespace

TEST(PhysicsDeterminism, TwoRunsOfTheSameSceneAreBitIdentical) {
  Log::SetConsoleEnabled(false);
  std::vector<float> a = RunScene();
  std::vector<float> b = RunScene();
  // Must hold before the memcmp, which reads a's length from both buffers.
  ASSERT_EQ(a.size(), b.size());
  // Compares bits, so even 0 and -0 count as different. Below, index 6 * 7 is the x of the first
  // walker, after six boxes; adding 8 gives its distance from its start at -8.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // The scene did something: the walkers moved and the stack fell.
  EXPECT_GT(std::fabs(a[6 * 7] + 8.0f), 1.0f);
}

TEST_F(RigidbodyTest, UnloadingALevelOfBodiesLeavesTheKeptBodiesWhole) {
  // Each body: a ball, a box below it on a child (one compound) and a trigger on another child
  // (an object of its own that moves with it). Two are kept across the load; thirty leave.
  env.WriteContent("scenes/LevelA.json", R"({"objects": [
    {"name": "FloorA", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 4]}]}]})");
  env.WriteContent("scenes/LevelB.json", R"({"objects": [
    {"name": "FloorB", "position": [0, -3.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 4]}]}]})");
  env.LoadScene("LevelA");
  auto figure = [this](const std::string& name, float x) {
    Widget* w = Ball(name, {x, 1, 0});
    Widget* foot = Widget::Create(name + "Foot");
    foot->transform().SetParent(&w->transform(), false);
    // The foot's underside is 0.6 + 0.1 = 0.7 below the body's origin. The body therefore rests at
    // 0.7 on the first floor, whose top is at 0, and at -3 + 0.7 = -2.3 on the second.
    foot->transform().SetLocalPosition({0, -0.6f, 0});
    foot->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    Widget* sense = Widget::Create(name + "Sense");
    sense->transform().SetParent(&w->transform(), false);
    sense->AddComponent<SphereCollider>()->isTrigger = true;
    w->GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
    return w;
  };
  std::vector<Widget*> kept;
  for (int i = 0; i < 32; ++i) {
    Widget* w = figure("Figure" + std::to_string(i), -15.5f + i);
    if (i == 3 || i == 20) {
      DontDestroyOnLoad(w);
      kept.push_back(w);
    }
  }
  Step(60);
  for (Widget* w : kept) EXPECT_NEAR(w->transform().position().y, 0.7f, 0.02f) << w->name;
  // The floor, plus a body and a trigger for each of the 32 figures. The feet add nothing, being
  // part of their bodies.
  ASSERT_EQ(world().objectCount(), 1 + 32 * 2);

  env.LoadScene("LevelB");
  Step(80);
  // The new floor, and each kept body with its trigger; the leavers are gone.
  EXPECT_EQ(world().objectCount(), 1 + 2 * 2);
  for (Widget* w : kept) {
    // Resting on its foot: the box still belongs to the body.
    EXPECT_NEAR(w->transform().position().y, -2.3f, 0.02f) << w->name;
    std::array<Collider*, 8> found{};
    // The 0.1 sphere round the body's origin meets the ball and the trigger but not the foot,
    // whose top is 0.5 lower. Triggers are found only because Collide is passed.
    int n =
        Physics::OverlapSphereNonAlloc(w->transform().position(), 0.1f, found, ~0, QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(found[static_cast<size_t>(i)]->widget()->name);
    // Sorting makes the check independent of the order of the hits; the plain name sorts before
    // the same name with "Sense" added.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{w->name, w->name + "Sense"})) << w->name;
  }
}
