/*
 * Builds small jointed rigs, steps the running physics world and checks where the bodies end up.
 * One step is a frame of 0.02 s, so step counts read as time: 50 steps are one second. The
 * fixture's helpers make the parts, a joint is added and given its anchor and limits, and stepping
 * makes it act. Bodies held by a joint are compared with a tolerance, and swings are judged by
 * their peak over many frames.
 */
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

#include <cmath>

namespace {

class JointTest : public PhysicsTest {
 protected:
  /// A 1 × 0.2 × 0.2 bar whose left end is at `anchorAt`, hanging off to the right.
  Widget* Bar(const std::string& name, const Vector3& anchorAt) {
    // The box is centred on its object, so the object goes half a length to the right: for an
    // anchor at x = 0 the centre is at 0.5 and the left end at 0. A joint at that end needs the
    // local anchor (-0.5, 0, 0).
    Widget* w = Make(name, anchorAt + Vector3(0.5f, 0, 0));
    w->AddComponent<BoxCollider>()->size = {1, 0.2f, 0.2f};
    Body(w)->sleepThreshold = 0;
    return w;
  }
  /// Angle of the bar below the horizontal, degrees.
  static float Droop(Widget* bar, const Vector3& pivot) {
    Vector3 d = bar->transform().position() - pivot;
    // Negating y makes downwards positive: an offset of (0.433, -0.25) gives 30, straight down
    // gives 90, and beyond the vertical the angle goes on above 90.
    return std::atan2(-d.y, d.x) * Math::kRad2Deg;
  }
};

/// Counts the "OnJointBreak" messages of its object.
class BreakListener : public Component {
 public:
  int breaks = 0;
  float force = 0;
  void OnJointBreak(float f) {
    ++breaks;
    force = f;
  }
};

}  // namespace

REGISTER_COMPONENT(BreakListener) { t.Operation("OnJointBreak", &BreakListener::OnJointBreak); }

TEST_F(JointTest, AHingeSwingsAboutItsAxisWithinItsLimits) {
  Widget* free = Bar("Free", {0, 0, 0});
  auto* h1 = free->AddComponent<HingeJoint>();
  h1->anchor = {-0.5f, 0, 0};
  h1->axis = {0, 0, 1};
  Widget* limited = Bar("Limited", {0, 0, 3});
  auto* h2 = limited->AddComponent<HingeJoint>();
  h2->anchor = {-0.5f, 0, 0};
  h2->axis = {0, 0, 1};
  h2->useLimits = true;
  // The range is symmetric, so the result does not depend on which turning direction the hinge
  // counts as positive.
  h2->limits = {-30, 30};
  Step(100);
  // Both stay on their pivot; the free one swings through, the limited one stops at 30°.
  EXPECT_NEAR(glm::length(free->transform().position() - Vector3(0, 0, 0)), 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(limited->transform().position() - Vector3(0, 0, 3)), 0.5f, 0.02f);
  float maxDroop = 0, maxFree = 0;
  // A single frame could catch a bar anywhere in its swing, so the peak over one second is what
  // gets compared.
  for (int i = 0; i < 50; ++i) {
    Step(1);
    maxDroop = std::max(maxDroop, Droop(limited, {0, 0, 3}));
    maxFree = std::max(maxFree, Droop(free, {0, 0, 0}));
  }
  EXPECT_NEAR(maxDroop, 30, 3);
  EXPECT_GT(maxFree, 80);
  EXPECT_NEAR(free->transform().position().z, 0, 1e-3f) << "turns about z only";
}

TEST_F(JointTest, AFixedJointHoldsTwoBodiesTogether) {
  Widget* a = Make("A", {0, 5, 0});
  a->AddComponent<BoxCollider>();
  Body(a)->useGravity = false;
  a->GetComponent<Rigidbody>()->isKinematic = true;
  Widget* b = Make("B", {0, 3.5f, 0});
  b->AddComponent<SphereCollider>()->radius = 0.25f;
  Body(b);
  auto* j = b->AddComponent<FixedJoint>();
  j->connectedBody = a->GetComponent<Rigidbody>();
  Step(50);
  EXPECT_NEAR(b->transform().position().y, 3.5f, 0.02f);
  // The anchor was never set here: b stands at 3.5 and a at 5, which gives 3.5 - 5 = -1.5 relative
  // to a.
  EXPECT_NEAR(j->connectedAnchor.y, -1.5f, 1e-4f) << "worked out from the placement";
  // Moving the kinematic holder drags the other body along.
  for (int i = 0; i < 50; ++i) {
    // Fifty moves of 0.02 add up to the 1 unit expected below, with a step after each so the joint
    // can pull b along.
    a->transform().Translate({0.02f, 0, 0}, false);
    Step(1);
  }
  EXPECT_NEAR(b->transform().position().x, 1, 0.05f);
}

TEST_F(JointTest, ACharacterJointWaitsForItsBodiesAndHoldsItsCone) {
  // Ragdoll parts: kinematic with colliders off until the ragdoll switches on; the upper part
  // is pinned to the world, the lower hangs from it and is kicked sideways.
  struct Limb {
    Widget* lower;
    Rigidbody* lowerBody;
    float maxAngle = 0;
  };
  auto make = [&](float x, float swing) {
    Widget* upper = Make("Upper", {x, 2, 0});
    auto* upperCol = upper->AddComponent<CapsuleCollider>();
    upperCol->radius = 0.1f;
    upperCol->SetEnabled(false);
    Rigidbody* upperBody = Body(upper);
    upperBody->isKinematic = true;
    Widget* lower = Make("Lower", {x, 1, 0});
    auto* lowerCol = lower->AddComponent<CapsuleCollider>();
    lowerCol->radius = 0.1f;
    lowerCol->height = 1;
    lowerCol->SetEnabled(false);
    Rigidbody* lowerBody = Body(lower);
    lowerBody->isKinematic = true;
    auto* knee = lower->AddComponent<CharacterJoint>();
    knee->connectedBody = upperBody;
    // The pivot is the top end of the limb: 1 + 0.5 = 1.5, the height that the angle and distance
    // checks below measure from.
    knee->anchor = {0, 0.5f, 0};
    knee->axis = {0, -1, 0};  // twist along the limb
    // The kick along +x turns the limb about z, so it works against this swing axis and its limit.
    knee->swingAxis = {0, 0, 1};
    knee->swing1Limit = {swing};
    knee->swing2Limit = {swing};
    upper->AddComponent<FixedJoint>();
    return std::make_tuple(upperBody, upperCol, lowerBody, lowerCol, lower);
  };
  auto [u1, uc1, l1, lc1, lower1] = make(0, 20);
  auto [u2, uc2, l2, lc2, lower2] = make(3, 80);
  Step(5);
  EXPECT_EQ(lower1->transform().position().y, 1) << "kinematic parts stay where animation puts them";
  for (auto [u, uc, l, lc] : {std::make_tuple(u1, uc1, l1, lc1), std::make_tuple(u2, uc2, l2, lc2)}) {
    uc->SetEnabled(true);
    lc->SetEnabled(true);
    u->isKinematic = false;
    l->isKinematic = false;
  }
  Step(1);
  // An impulse of 3 on a mass of 1 adds 3 units per second of speed, the same for both limbs, so
  // only the cone differs.
  l1->AddForce({3, 0, 0}, ForceMode::Impulse);
  l2->AddForce({3, 0, 0}, ForceMode::Impulse);
  float tight = 0, loose = 0;
  for (int i = 0; i < 60; ++i) {
    Step(1);
    auto angle = [](Widget* w, float x) {
      Vector3 d = w->transform().position() - Vector3(x, 1.5f, 0);
      // Zero is hanging straight down; fabs counts a swing to either side as positive, so the
      // backswing also enters the peak.
      return std::atan2(std::fabs(d.x), -d.y) * Math::kRad2Deg;
    };
    tight = std::max(tight, angle(lower1, 0));
    loose = std::max(loose, angle(lower2, 3));
  }
  EXPECT_NEAR(u1->transform()->position().y, 2, 0.02f) << "the fixed joint holds the upper part";
  EXPECT_NEAR(glm::length(lower1->transform().position() - Vector3(0, 1.5f, 0)), 0.5f, 0.03f);
  EXPECT_GT(tight, 10);
  EXPECT_LT(tight, 30) << "held near its 20° cone";
  EXPECT_GT(loose, 40) << "a wider cone lets it swing further";
}

TEST_F(JointTest, AJointBreaksBeyondItsBreakForce) {
  Widget* w = Bar("Bar", {0, 0, 0});
  BreakListener* listener = w->AddComponent<BreakListener>();
  auto* j = w->AddComponent<FixedJoint>();
  j->breakForce = 5;  // the bar weighs 9.81 N
  Step(5);
  EXPECT_EQ(listener->breaks, 1);
  // The message carries the break force that was set, not the load of 9.81 that exceeded it.
  EXPECT_EQ(listener->force, 5);
  EXPECT_EQ(w->GetComponent<FixedJoint>(), nullptr) << "a broken joint destroys itself";
  // Thirty steps are 0.6 s, in which a free fall covers about 0.5 × 9.81 × 0.36 = 1.77 units, well
  // past the 1 checked for.
  Step(30);
  EXPECT_LT(w->transform().position().y, -1) << "and the bar falls";
}
