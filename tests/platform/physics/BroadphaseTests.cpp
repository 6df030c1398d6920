// Which object pairs the broadphase keeps: pairs whose layers never meet stay out, and a
// change of layer or of the layer matrix takes effect on the pairs already there.
#include "tests/platform/physics/PhysicsTestSupport.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

class BroadphaseTest : public PhysicsTest {
 protected:
  /// A capsule body standing on the floor at `x` (bottom at y 0), on `layer`.
  Widget* Walker(const std::string& name, float x, int layer) {
    Widget* w = Make(name, {x, 0, 0});
    w->layer = layer;
    auto* capsule = w->AddComponent<CapsuleCollider>();
    capsule->center = {0, 0.65f, 0};
    capsule->radius = 0.25f;
    capsule->height = 1.3f;
    Rigidbody* rb = Body(w);
    rb->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionZ;
    return w;
  }
};

TEST_F(BroadphaseTest, ARowOfWalkersWhoseLayerIgnoresItselfKeepsOnePairEach) {
  // 50 capsules 0.2 apart: each one's bounds overlap its four nearest neighbours' on either side.
  constexpr int kLayer = 20;
  Physics::IgnoreLayerCollision(kLayer, kLayer);
  Floor("Floor", 0, {40, 1, 4});
  std::vector<Widget*> row;
  for (int i = 0; i < 50; ++i) row.push_back(Walker("W" + std::to_string(i), -5.0f + 0.2f * i, kLayer));
  Step(10);
  EXPECT_EQ(world().broadphasePairCount(), 50) << "one pair with the floor each, none among them";
  EXPECT_EQ(world().contactPairCount(), 50);
  for (Widget* w : row) EXPECT_NEAR(w->transform().position().y, 0, 0.02f) << w->name;
  // Layers that meet still give every overlapping pair.
  Physics::IgnoreLayerCollision(kLayer, kLayer, false);
  Step();
  EXPECT_GT(world().broadphasePairCount(), 50 + 49);
}

struct RefilterCase {
  const char* name;
  int ballLayer;
  bool meetAtFirst;  // whether the ball's layer meets the floor's before the change
  std::function<void(Widget* ball)> change;
};

void PrintTo(const RefilterCase& c, std::ostream* os) { *os << c.name; }

class RefilterTest : public PhysicsTest, public ::testing::WithParamInterface<RefilterCase> {};

constexpr int kFloorLayer = 24;
constexpr int kMeets = 25;     // meets the floor's layer
constexpr int kApart = 26;     // ignores the floor's layer
constexpr int kSwitched = 27;  // the matrix decides at run time

TEST_P(RefilterTest, TheChangeTakesEffectOnAPairAtRest) {
  const RefilterCase& c = GetParam();
  Physics::IgnoreLayerCollision(kApart, kFloorLayer);
  Physics::IgnoreLayerCollision(kSwitched, kFloorLayer, !c.meetAtFirst);
  Widget* floor = Floor("Floor", 0, {4, 1, 4});
  floor->layer = kFloorLayer;
  // A ball resting on the floor without gravity: nothing moves, so only the change itself
  // can bring the pair into the cache or take it out.
  Widget* ball = Ball("Ball", {0, 0.5f, 0});
  ball->layer = c.ballLayer;
  ball->GetComponent<Rigidbody>()->useGravity = false;
  Step(5);
  ASSERT_EQ(world().broadphasePairCount(), c.meetAtFirst ? 1 : 0);
  c.change(ball);
  Step();
  EXPECT_EQ(world().broadphasePairCount(), c.meetAtFirst ? 0 : 1);
  EXPECT_EQ(world().contactPairCount(), c.meetAtFirst ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RefilterTest,
    ::testing::Values(RefilterCase{"LayerStopsMeeting", kMeets, true, [](Widget* ball) { ball->layer = kApart; }},
                      RefilterCase{"LayerStartsMeeting", kApart, false, [](Widget* ball) { ball->layer = kMeets; }},
                      RefilterCase{"MatrixStopsMeeting", kSwitched, true,
                                   [](Widget*) { Physics::IgnoreLayerCollision(kSwitched, kFloorLayer, true); }},
                      RefilterCase{"MatrixStartsMeeting", kSwitched, false,
                                   [](Widget*) { Physics::IgnoreLayerCollision(kSwitched, kFloorLayer, false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BroadphaseTest, AWalkerWhoseLayerStopsMeetingTheFloorFallsThrough) {
  Widget* floor = Floor("Floor", 0, {4, 1, 4});
  floor->layer = kFloorLayer;
  Widget* w = Walker("W", 0, kMeets);
  Step(20);
  ASSERT_NEAR(w->transform().position().y, 0, 0.02f);
  Physics::IgnoreLayerCollision(kMeets, kFloorLayer);
  Step(20);
  EXPECT_LT(w->transform().position().y, -0.5f);
}

}  // namespace
