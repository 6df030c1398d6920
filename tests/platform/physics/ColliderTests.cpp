/*
 * Builds small scenes, advances them with Step and reads back positions, velocities and query hits
 * to check how collider shapes behave: one-sided meshes, shapes changed at run time, bad
 * dimensions, compound bodies, materials and resting poses. The mesh tests share the quad made by
 * the fixture, and two derived fixtures run one scene over a table of cases. The expected numbers
 * fit steps of 0.02 s, a floor whose top is at y 0 and balls of radius 0.5 unless a test passes
 * another. Positions and speeds are mostly compared with a tolerance, since bodies settle rather
 * than stop exactly.
 */
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace {

class ColliderTest : public PhysicsTest {
 protected:
  /// A one-sided platform: a 4 × 4 quad at y = 0 facing up.
  MeshCollider* Platform(const std::string& name = "Platform") {
    Widget* w = Make(name, {0, 0, 0});
    auto* m = w->AddComponent<MeshCollider>();
    // The argument is half the side length: 2 covers -2 to 2 in x and z, while the 0.5 used
    // further down gives a quad one unit wide.
    m->sharedMesh = UpwardQuad(2);
    return m;
  }
};

}  // namespace

TEST_F(ColliderTest, AMeshIsMetOnlyFromTheSideItsTrianglesFace) {
  Platform();
  Widget* fromAbove = Ball("FromAbove", {-1, 1, 0}, 0.25f);
  Widget* fromBelow = Ball("FromBelow", {1, -1, 0}, 0.25f);
  Rigidbody* up = fromBelow->GetComponent<Rigidbody>();
  // Without gravity the ball keeps its 3 units/s, so 50 steps carry it from y -1 to about 2. Had
  // the back of the quad stopped it, it would have stayed below 0.
  up->useGravity = false;
  up->SetVelocity({0, 3, 0});
  Step(50);
  EXPECT_NEAR(fromAbove->transform().position().y, 0.25f, 0.02f) << "lands on the top face";
  EXPECT_GT(fromBelow->transform().position().y, 1.5f) << "passes up through the back";
}

TEST_F(ColliderTest, AFallingBodyLandsOnAOneWayPlatformItRoseThrough) {
  Platform();
  Widget* ball = Ball("Jumper", {0, -1, 0}, 0.25f);
  Rigidbody* rb = ball->GetComponent<Rigidbody>();
  // 7 units/s against gravity lifts the ball by about 2.5 units, from -1 to roughly 1.5. That
  // clears the quad completely, so the way down meets the front face; 150 steps leave time to
  // settle at one radius above it.
  rb->SetVelocity({0, 7, 0});
  Step(150);
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);
}

TEST_F(ColliderTest, RaysHitMeshBackFacesOnlyWhenAskedAndReportTheTriangle) {
  MeshCollider* m = Platform();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 2, -1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, m);
  EXPECT_NEAR(hit.point.y, 0, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_EQ(hit.triangleIndex, 1);  // x > z lies in the second triangle (0, 2, 3)
  // Here x < z, so the ray falls on the other side of the quad's diagonal and must report the
  // first triangle.
  ASSERT_TRUE(Physics::Raycast({-1, 2, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.triangleIndex, 0);
  // The same spot as the first ray, now approached from below. Only the side differs, so the miss
  // comes from the facing of the triangle and not from its extent.
  EXPECT_FALSE(Physics::Raycast({1, -2, -1}, {0, 1, 0}));
  // This is a setting of Physics, not of one ray, so it holds for the queries that follow it. The
  // ray that just missed now hits triangle 1, two units from its start at y -2.
  Physics::SetQueriesHitBackfaces(true);
  ASSERT_TRUE(Physics::Raycast({1, -2, -1}, {0, 1, 0}, hit));
  EXPECT_EQ(hit.triangleIndex, 1);
  EXPECT_NEAR(hit.distance, 2, 1e-4f);
}

TEST_F(ColliderTest, AMeshReplacedAtRunTimeIsUsedAtOnce) {
  MeshCollider* m = Platform();
  EXPECT_TRUE(Physics::Raycast({0, 2, 0}, {0, -1, 0}));
  auto smaller = UpwardQuad(0.5f, "Small");
  // No Step comes between the swap and the rays, so queries have to see the new mesh by
  // themselves. The ray at x 1 was inside the old quad but is outside the new one, which ends at
  // 0.5; x 0.25 lies in both.
  m->SetSharedMesh(smaller);
  EXPECT_FALSE(Physics::Raycast({1, 2, 0}, {0, -1, 0}));
  EXPECT_TRUE(Physics::Raycast({0.25f, 2, 0}, {0, -1, 0}));
  // Changing the mesh in place is seen through its version.
  for (auto& v : smaller->vertices) v.y = 1;
  // The vertices were edited behind an unchanged mesh pointer, so this call is what announces the
  // edit. It belongs after the loop and before the next query, which then hits at y 1 instead of
  // 0.
  smaller->MarkChanged();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1, 1e-4f);
}

TEST_F(ColliderTest, AMirroredMeshStillFacesTheWayItLooks) {
  MeshCollider* m = Platform();
  // One negative scale factor reverses the winding of the triangles in world space. Unless the
  // collider makes up for that, the quad would face down and the two rays below would swap their
  // results.
  m->widget()->transform().SetLocalScale({-1, 1, 1});
  EXPECT_TRUE(Physics::Raycast({1, 2, 1}, {0, -1, 0}));
  EXPECT_FALSE(Physics::Raycast({1, -2, 1}, {0, 1, 0}));
}

// One collider with an unusable value. `add` puts it on the given object and returns it, so the
// test can ask for its bounds; `warning` is the text counted in the log.
struct BadCase {
  const char* name;
  std::function<Collider*(Widget*)> add;
  const char* warning;
};

class BadColliderTest : public ColliderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadColliderTest, IsIgnoredWithAWarningAndTheWorldRunsOn) {
  // Capturing starts before the collider exists, so the warning is counted no matter whether
  // adding, stepping or querying raises it. A count of 1 after 60 steps also rules out a repeat in
  // each step.
  LogCapture log;
  Widget* w = Make("Bad", {0, 0, 0});
  Collider* c = GetParam().add(w);
  // The scene has no floor, so only the bad collider could catch the ball. In 60 steps it falls
  // about 7 units from y 3, well past the limit of -3.
  Widget* ball = Ball("Ball", {0, 3, 0});
  Step(60);
  EXPECT_EQ(log.Count(LogLevel::Warning, GetParam().warning), 1) << "warned once, not every step";
  EXPECT_LT(ball->transform().position().y, -3) << "nothing to land on";
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 0.3f));
  EXPECT_EQ(c->bounds().size(), Vector3(0));
}

// The cases write the bad value into a field after AddComponent has returned, so it can't be
// refused at the time of adding. One zero side is enough to reject a box, and a mesh with vertices
// but no triangle indices counts as empty.
INSTANTIATE_TEST_SUITE_P(Values, BadColliderTest,
                         ::testing::Values(BadCase{"ZeroBoxSize",
                                                   [](Widget* w) -> Collider* {
                                                     auto* b = w->AddComponent<BoxCollider>();
                                                     b->size = {0, 1, 1};
                                                     return b;
                                                   },
                                                   "BoxCollider: the size (0, 1, 1) of \"Bad\" must be positive"},
                                           BadCase{"NegativeRadius",
                                                   [](Widget* w) -> Collider* {
                                                     auto* s = w->AddComponent<SphereCollider>();
                                                     s->radius = -1;
                                                     return s;
                                                   },
                                                   "SphereCollider: the radius -1 of \"Bad\" must be positive"},
                                           BadCase{"CapsuleWithoutRadius",
                                                   [](Widget* w) -> Collider* {
                                                     auto* s = w->AddComponent<CapsuleCollider>();
                                                     s->radius = 0;
                                                     return s;
                                                   },
                                                   "CapsuleCollider: the radius 0"},
                                           BadCase{"MeshWithoutTriangles",
                                                   [](Widget* w) -> Collider* {
                                                     auto* m = w->AddComponent<MeshCollider>();
                                                     auto mesh = std::make_shared<Mesh>();
                                                     mesh->name = "Empty";
                                                     mesh->vertices = {{0, 0, 0}, {1, 0, 0}};
                                                     m->sharedMesh = mesh;
                                                     return m;
                                                   },
                                                   "MeshCollider: the mesh \"Empty\" of \"Bad\" has no triangles"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColliderTest, AFixedBadValueBringsTheColliderBack) {
  Widget* w = Make("Box", {0, 0, 0});
  auto* b = w->AddComponent<BoxCollider>();
  b->size = {-1, 1, 1};
  Step(1);
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 0.1f));
  // A plain field write followed by a step has to be enough: the collider is neither added again
  // nor re-enabled after having been ignored.
  b->size = {1, 1, 1};
  Step(1);
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.1f));
}

TEST_F(ColliderTest, AShrinkingBodyShrinksItsShape) {
  Floor();
  Widget* ball = Ball("Ball", {0, 0.5f, 0});
  Step(20);
  // Halving the scale takes the radius from 0.5 to 0.25 while the centre is still at 0.5, which
  // leaves a gap the ball must fall through. With the old shape kept, it would stay at 0.5.
  ball->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  Step(40);
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);
}

TEST_F(ColliderTest, AddingABodyTakesOverTheObjectsStaticColliders) {
  Floor();
  Widget* w = Make("Crate", {0, 2, 0});
  auto* box = w->AddComponent<BoxCollider>();
  Step(10);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_EQ(w->transform().position().y, 2) << "static: stays";
  Rigidbody* rb = Body(w);
  // Checked before any step: adding the body attaches the collider that was already there at once.
  EXPECT_EQ(box->attachedRigidbody(), rb);
  Step(60);
  EXPECT_NEAR(w->transform().position().y, 0.5f, 0.02f);
  // Removed immediately, so the move on the next line already applies to an object without a body.
  // Twenty steps of free fall would lower it by about 0.8, hence the exact comparison with 3.
  Engine::Current().DestroyNow(rb);
  w->transform().SetPosition({0, 3, 0});
  Step(20);
  EXPECT_EQ(w->transform().position().y, 3) << "static again";
  EXPECT_TRUE(Physics::CheckSphere({0, 3, 0}, 0.1f));
}

TEST_F(ColliderTest, ACompoundBodyTurnsAboutItsCentreOfMass) {
  Widget* w = Make("Dumbbell", {0, 0, 0});
  Rigidbody* rb = Body(w);
  rb->useGravity = false;
  for (float x : {-1.0f, 1.0f}) {
    // The ends have no Rigidbody of their own, so their spheres count towards the parent's body.
    // They sit at local x 0 and 2, equal in size, which puts the centre of mass midway at 1.
    Widget* end = Make("End", {0, 0, 0});
    end->transform().SetParent(&w->transform(), false);
    end->transform().SetLocalPosition({x + 1, 0, 0});  // centre of mass at local x = 1
    end->AddComponent<SphereCollider>()->radius = 0.3f;
  }
  Step(1);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1, 1e-4f);
  // One radian per second over 50 steps turns the body by about one radian. Its origin lies one
  // unit from the centre of mass and so ends near |y| = sin(1) ≈ 0.84, while the centre itself
  // must not move.
  rb->SetAngularVelocity({0, 0, 1});
  Step(50);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1, 1e-3f);
  EXPECT_NEAR(rb->worldCenterOfMass().y, 0, 1e-3f);
  EXPECT_GT(std::fabs(w->transform().position().y), 0.5f) << "the object's origin swung round";
}

TEST_F(ColliderTest, MaterialsCombineFrictionAndBounce) {
  // When the two modes differ, one of them decides for the pair. These four cases rank them
  // Average, Minimum, Multiply, Maximum, from weakest to strongest: Minimum with Multiply gives
  // 0.2 · 0.6 = 0.12, not 0.2.
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Average, 0.6f, PhysicMaterialCombine::Average),
                  0.4f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Minimum, 0.6f, PhysicMaterialCombine::Average),
                  0.2f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Minimum, 0.6f, PhysicMaterialCombine::Multiply),
                  0.12f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Maximum, 0.6f, PhysicMaterialCombine::Multiply),
                  0.6f);

  auto bouncy = std::make_shared<PhysicMaterial>();
  bouncy->bounciness = 1;
  // Maximum outranks the other modes, so the ball's bounciness of 1 applies whatever the floor's
  // material says. In the same way, Minimum below lets a friction of 0 win over an averaging
  // floor.
  bouncy->bounceCombine = PhysicMaterialCombine::Maximum;
  auto slippery = std::make_shared<PhysicMaterial>();
  slippery->dynamicFriction = 0;
  slippery->frictionCombine = PhysicMaterialCombine::Minimum;
  Floor();
  Widget* ball = Ball("Bouncer", {0, 3, 0});
  ball->GetComponent<SphereCollider>()->sharedMaterial = bouncy;
  Widget* dead = Ball("Dead", {3, 3, 0});
  float highest = 0;
  bool landed = false;
  for (int i = 0; i < 150; ++i) {
    Step(1);
    // The ball's centre rests at 0.5, so under 0.6 means it has reached the floor. Heights count
    // only from then on; otherwise the starting height of 3 would pass for a bounce.
    if (ball->transform().position().y < 0.6f) landed = true;
    if (landed) highest = std::max(highest, ball->transform().position().y);
  }
  EXPECT_GT(highest, 2.0f) << "bounced back up";
  EXPECT_NEAR(dead->transform().position().y, 0.5f, 0.02f);

  // A box slides on without friction; with the default material it stops.
  Widget* slider = Make("Slider", {-5, 0.5f, 5});
  auto* sb = slider->AddComponent<BoxCollider>();
  sb->sharedMaterial = slippery;
  Body(slider)->SetVelocity({2, 0, 0});
  Widget* stopper = Make("Stopper", {-5, 0.5f, -5});
  stopper->AddComponent<BoxCollider>();
  Body(stopper)->SetVelocity({2, 0, 0});
  Step(50);
  EXPECT_NEAR(slider->GetComponent<Rigidbody>()->velocity().x, 2, 0.05f);
  EXPECT_NEAR(stopper->GetComponent<Rigidbody>()->velocity().x, 0, 0.05f);
}

// A capsule of radius 0.3 and height 2 with the pose it should end in: standing, its centre is at
// half the height, 1.0, with an up dot of 1; lying, the centre is one radius up, 0.3, with a dot
// of 0.
struct CapsuleBoxCase {
  const char* name;
  Vector3 start;
  Vector3 euler;        // the capsule's starting rotation (its axis is local y)
  float expectedY;      // where its centre settles
  float expectedUpDot;  // |axis · world up| at the end
  bool rolls = false;   // a capsule that fell over may keep rolling
};

class CapsuleOnBoxTest : public ColliderTest, public ::testing::WithParamInterface<CapsuleBoxCase> {};

TEST_P(CapsuleOnBoxTest, SettlesWhereItTouches) {
  Floor();
  Widget* w = Make("Capsule", GetParam().start);
  w->transform().SetEulerAngles(GetParam().euler);
  auto* c = w->AddComponent<CapsuleCollider>();
  c->radius = 0.3f;
  c->height = 2;
  Body(w);
  Step(200);
  EXPECT_NEAR(w->transform().position().y, GetParam().expectedY, 0.03f);
  // The absolute value accepts either end of the capsule on top, since both look the same.
  EXPECT_NEAR(std::fabs(glm::dot(w->transform().up(), Vector3(0, 1, 0))), GetParam().expectedUpDot, 0.02f);
  if (!GetParam().rolls) {
    EXPECT_LT(glm::length(w->GetComponent<Rigidbody>()->velocity()), 0.05f);
  }
}

// Upright must stay balanced on its round end, while the tilted one has to topple.
// StartsHalfInside begins with its centre at 0.1, so 0.2 of the radius is sunk in the floor and
// the contact must push it up to 0.3.
INSTANTIATE_TEST_SUITE_P(Poses, CapsuleOnBoxTest,
                         ::testing::Values(CapsuleBoxCase{"Upright", {0, 2, 0}, {0, 0, 0}, 1.0f, 1},
                                           CapsuleBoxCase{"Lying", {0, 1, 0}, {0, 0, 90}, 0.3f, 0},
                                           CapsuleBoxCase{"TiltedFallsOver", {0, 2, 0}, {0, 30, 50}, 0.3f, 0, true},
                                           CapsuleBoxCase{"StartsHalfInside", {0, 0.1f, 0}, {0, 0, 90}, 0.3f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColliderTest, AWalkingCapsuleStopsAtAWallAndABoxRestsOnACapsule) {
  Floor();
  Widget* wall = Make("Wall", {3, 1, 0});
  wall->AddComponent<BoxCollider>()->size = {1, 2, 2};
  Widget* walker = Make("Walker", {0, 0, 0});
  auto* cap = walker->AddComponent<CapsuleCollider>();
  cap->radius = 0.25f;
  cap->height = 1.3f;
  cap->center = {0, 0.65f, 0};
  Rigidbody* rb = Body(walker);
  rb->constraints = RigidbodyConstraints::FreezeRotation;
  for (int i = 0; i < 100; ++i) {
    // Set anew in each step, because the wall and friction take speed away; y is passed through so
    // that gravity and the floor still act. Unblocked, 100 steps would cover 4 units. The wall's
    // near face is at 2.5, so a radius of 0.25 stops the walker at 2.25.
    rb->SetVelocity({2, rb->velocity().y, 0});
    Step(1);
  }
  EXPECT_NEAR(walker->transform().position().x, 2.25f, 0.03f);
  EXPECT_NEAR(walker->transform().position().y, 0, 0.02f);

  // A box dropped on a capsule lying on the floor comes to rest on top of it.
  Widget* log = Make("Log", {-4, 0.3f, 0});
  // Turned about x, the capsule's axis lies along z, the same direction as the crate's long side.
  // The log gets no body, so it can't roll away under the crate.
  log->transform().SetEulerAngles({90, 0, 0});
  auto* lc = log->AddComponent<CapsuleCollider>();
  lc->radius = 0.3f;
  lc->height = 3;
  Widget* crate = Make("Crate", {-4, 2, 0});
  crate->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 2};
  Body(crate);
  Step(100);
  // The log's centre at 0.3, plus its radius of 0.3, plus half the crate's height of 0.25.
  EXPECT_NEAR(crate->transform().position().y, 0.85f, 0.03f);
}
