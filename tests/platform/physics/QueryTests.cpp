/*
 * Places colliders in a world and asks about them with rays, spheres and boxes, mostly without
 * running a step, since queries answer from the current placement. The tests cover which colliders
 * are found, in what order, how layer masks and trigger rules filter them, and what happens when a
 * caller's buffer is too small. Two parameterised suites run one body over a table of filters and
 * a table of shapes. Later tests move, scale, resize and disable colliders and query again, which
 * shows which changes count at once and which are followed by a sync.
 */
#include "tests/platform/physics/PhysicsTestSupport.h"

#include <array>

namespace {

class QueryTest : public PhysicsTest {
 protected:
  // The box keeps its default size of 1, so it reaches 0.5 from its centre on each axis, which the
  // distances in the tests rely on. It gets no Rigidbody.
  Widget* StaticBox(const std::string& name, const Vector3& at, int layer = 0, bool trigger = false) {
    Widget* w = Make(name, at);
    w->layer = layer;
    w->AddComponent<BoxCollider>()->isTrigger = trigger;
    return w;
  }
};

}  // namespace

TEST_F(QueryTest, RaycastFindsTheNearestHitWithPointNormalAndDistance) {
  // The far box is made first, so returning the first one created would not pass for returning the
  // nearest.
  StaticBox("Far", {10, 0, 0});
  Widget* nearBox = StaticBox("Near", {5, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0.25f, 0}, {2, 0, 0}, hit));  // any direction length
  EXPECT_EQ(hit.collider, nearBox->GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0.25f, 1e-3f);
  // The direction has length 2, yet the distance is in world units: the near face is at 5 - 0.5 =
  // 4.5, not 2.25 direction lengths away.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  // A box has no triangles to report, and without a Rigidbody the hit's body is null, so callers
  // must check for it.
  EXPECT_EQ(hit.triangleIndex, -1);
  EXPECT_EQ(hit.rigidbody(), nullptr);
  EXPECT_EQ(hit.transform(), &nearBox->transform());
  EXPECT_FALSE(Physics::Raycast({0, 0.25f, 0}, {1, 0, 0}, 4.4f)) << "too short";
  EXPECT_FALSE(Physics::Raycast({0, 0.25f, 0}, {-1, 0, 0}));
  EXPECT_FALSE(Physics::Raycast({0, 0.25f, 0}, {0, 0, 0})) << "no direction";
}

TEST_F(QueryTest, ARayDoesNotHitTheColliderItStartsIn) {
  StaticBox("Around", {0, 0, 0});
  Widget* beyond = StaticBox("Beyond", {3, 0, 0});
  RaycastHit hit;
  // The origin is the centre of the first box, which is skipped altogether, even where the ray
  // leaves it at 0.5; the hit is on the second.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, beyond->GetComponent<BoxCollider>());
}

TEST_F(QueryTest, RaycastAllReportsEachColliderOnceNearestFirst) {
  // Created out of order, so the A, B, C expected below can only come from sorting by distance.
  StaticBox("C", {9, 0, 0});
  StaticBox("A", {3, 0, 0});
  StaticBox("B", {6, 0, 0});
  auto hits = Physics::RaycastAll({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->widget()->name, "A");
  EXPECT_EQ(hits[1].collider->widget()->name, "B");
  EXPECT_EQ(hits[2].collider->widget()->name, "C");
  std::array<RaycastHit, 2> buffer;
  // Three boxes lie on the ray but two fit. The count is what was stored, and the farthest hit is
  // the one dropped.
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, buffer), 2);
  EXPECT_EQ(buffer[1].collider->widget()->name, "B");
}

// One filter setting and the boxes it should let through; an empty list means that the yes-or-no
// queries must answer false.
struct MaskCase {
  const char* name;
  int layerMask;
  QueryTriggerInteraction triggers;
  std::vector<std::string> expected;  // overlap results, creation order
};

class QueryMaskTest : public QueryTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(QueryMaskTest, LayerMasksAndTriggerRulesFilterQueries) {
  // The boxes are offset by at most 0.3 and reach 0.5, so each contains the origin and lies under
  // the ray. Geometry rules nothing out, and the outcome depends on the filters alone.
  StaticBox("Default", {0, 0, 0}, 0);
  StaticBox("Ground", {0, 0, 0.3f}, 9);
  StaticBox("Zone", {0, 0, -0.3f}, 9, true);
  StaticBox("Ignored", {0, 0.2f, 0}, 2);
  const MaskCase& c = GetParam();
  auto names = [](const std::vector<Collider*>& v) {
    std::vector<std::string> out;
    for (Collider* x : v) out.push_back(x->widget()->name);
    return out;
  };
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 0.1f, c.layerMask, c.triggers)), c.expected);
  EXPECT_EQ(names(Physics::OverlapBox({0, 0, 0}, {0.1f, 0.1f, 0.1f}, Math::Identity(), c.layerMask, c.triggers)),
            c.expected);
  // The yes-or-no form must agree with the list form under the same filters.
  EXPECT_EQ(Physics::CheckSphere({0, 0, 0}, 0.1f, c.layerMask, c.triggers), !c.expected.empty());
  // A ray down through all four from above: the nearest one the filters let through.
  RaycastHit hit;
  bool any = Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, Physics::kInfinity, c.layerMask, c.triggers);
  EXPECT_EQ(any, !c.expected.empty());
}

// A mask has one bit per layer, so 1 << 9 selects layer 9, where one box is solid and one is a
// trigger. UseGlobal lets the trigger through because the global setting does so by default, and
// layer 20 has no box at all.
INSTANTIATE_TEST_SUITE_P(
    Masks, QueryMaskTest,
    ::testing::Values(
        MaskCase{
            "All", Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {"Default", "Ground", "Zone", "Ignored"}},
        MaskCase{"NoTriggers", Physics::AllLayers, QueryTriggerInteraction::Ignore, {"Default", "Ground", "Ignored"}},
        MaskCase{"Layer9", 1 << 9, QueryTriggerInteraction::Collide, {"Ground", "Zone"}},
        MaskCase{"Layer9Solid", 1 << 9, QueryTriggerInteraction::Ignore, {"Ground"}},
        MaskCase{"Nothing", 1 << 20, QueryTriggerInteraction::Collide, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, TheDefaultRaycastMaskLeavesOutTheIgnoreRaycastLayer) {
  StaticBox("Hidden", {3, 0, 0}, 2);
  // With no mask given, layer 2 is left out; the same ray with AllLayers finds the box.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, Physics::kInfinity, Physics::AllLayers));
}

TEST_F(QueryTest, QueriesHitTriggersFollowsTheGlobalSetting) {
  StaticBox("Zone", {3, 0, 0}, 0, true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}));
  Physics::SetQueriesHitTriggers(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}));
  // An explicit Collide in the call outweighs the global setting that was just switched off.
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, Physics::kInfinity, Physics::DefaultRaycastLayers,
                               QueryTriggerInteraction::Collide));
}

TEST_F(QueryTest, NonAllocOverlapsFillTheCallersBufferAndCountWhatFits) {
  std::vector<Widget*> boxes;
  // Positions run from 0.19 down to 0, so the first box created is the farthest from the origin.
  // Creation order and nearest-first order are opposites, and the comparison below can tell them
  // apart.
  for (int i = 0; i < 20; ++i) boxes.push_back(StaticBox("B" + std::to_string(i), {0.01f * (19 - i), 0, 0}));
  std::array<Collider*, 16> buffer{};
  // Twenty boxes overlap but 16 fit: the call returns 16, keeps the first ones created and drops
  // the rest. This differs from the ray version, which keeps the nearest.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1, buffer), 16);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(buffer[static_cast<size_t>(i)], boxes[static_cast<size_t>(i)]->GetComponent<BoxCollider>());
  EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, {1, 1, 1}, buffer), 16);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1).size(), 20u);
  std::array<Collider*, 4> small{};
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({5, 5, 5}, 0.5f, small), 0);
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, -1, small), 0) << "a negative radius finds nothing";
}

// A shape with two probe points in its own local space, chosen close to the surface so that a
// rough test would get one of them wrong.
struct ShapeCase {
  const char* name;
  std::function<void(Widget*)> add;
  Vector3 inside;   // a sphere of radius 0.05 here overlaps
  Vector3 outside;  // and here does not
};

class OverlapShapeTest : public QueryTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(OverlapShapeTest, SphereAndBoxTestsAreExact) {
  Widget* w = Make("Shape", {1, 2, 3});
  // The shape is moved and turned, so a test that ignored its pose would fail. The scale stays 1,
  // which keeps local distances valid in the world.
  w->transform().SetEulerAngles({0, 0, 30});
  GetParam().add(w);
  Vector3 in = w->transform().TransformPoint(GetParam().inside);
  Vector3 out = w->transform().TransformPoint(GetParam().outside);
  EXPECT_TRUE(Physics::CheckSphere(in, 0.05f));
  EXPECT_FALSE(Physics::CheckSphere(out, 0.05f));
  // The probe box takes the rotation of the shape, so its sides stay parallel to the local axes
  // that the table is written in.
  EXPECT_TRUE(Physics::CheckBox(in, {0.05f, 0.05f, 0.05f}, w->transform().rotation()));
  EXPECT_FALSE(Physics::CheckBox(out, {0.05f, 0.05f, 0.05f}, w->transform().rotation()));
}

INSTANTIATE_TEST_SUITE_P(Shapes, OverlapShapeTest,
                         ::testing::Values(ShapeCase{"Box",
                                                     [](Widget* w) {
                                                       // Half of 2 is 1, so 0.98 lies inside, while a probe
                                                       // at 1.1 reaches back only to 1.05.
                                                       w->AddComponent<BoxCollider>()->size = {2, 1, 1};
                                                     },
                                                     {0.98f, 0, 0},
                                                     {1.1f, 0, 0}},
                                           ShapeCase{"Sphere",
                                                     [](Widget* w) { w->AddComponent<SphereCollider>()->radius = 1; },
                                                     {0, 0.98f, 0},
                                                     {0.8f, 0.8f, 0}},
                                           ShapeCase{"Capsule",
                                                     [](Widget* w) {
                                                       auto* c = w->AddComponent<CapsuleCollider>();
                                                       c->radius = 0.5f;
                                                       // The height includes the round ends: along x the
                                                       // capsule runs to 1.5, with the end centres at 1.
                                                       // The outside point is about 0.67 from that centre,
                                                       // more than 0.5 + 0.05.
                                                       c->height = 3;
                                                       c->direction = 0;
                                                     },
                                                     {1.48f, 0, 0},
                                                     {1.3f, 0.6f, 0}},
                                           ShapeCase{"MeshTriangles",
                                                     [](Widget* w) {
                                                       // The triangles have no thickness, so only the
                                                       // probe's reach of 0.05 counts: a height of 0.03
                                                       // touches and 0.1 does not.
                                                       w->AddComponent<MeshCollider>()->sharedMesh = UpwardQuad(1);
                                                     },
                                                     {0.9f, 0.03f, 0.9f},
                                                     {0.9f, 0.1f, 0.9f}},
                                           ShapeCase{"MeshHull",
                                                     [](Widget* w) {
                                                       auto* m = w->AddComponent<MeshCollider>();
                                                       auto mesh = UpwardQuad(1);
                                                       // The fifth vertex, index 4, is an apex above the
                                                       // square, which makes the hull a pyramid. The point
                                                       // at (0.9, 0.9, 0.9) is within its bounding box but
                                                       // far outside its sloping sides.
                                                       mesh->vertices.push_back({0, 1, 0});
                                                       mesh->subMeshes[0].insert(mesh->subMeshes[0].end(), {0, 4, 1});
                                                       m->sharedMesh = mesh;
                                                       // The point at height 0.9 is about 0.07 from the
                                                       // added triangle, out of the probe sphere's reach,
                                                       // so it is found only if the hull counts as solid.
                                                       m->convex = true;
                                                     },
                                                     {0, 0.9f, 0},
                                                     {0.9f, 0.9f, 0.9f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, CollidersFollowTheirObjectsForQueriesAtOnce) {
  Widget* w = StaticBox("Mover", {0, 0, 0});
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.1f));
  w->transform().SetPosition({5, 0, 0});
  // Neither a step nor a sync comes between the move and the query, so the old place must be empty
  // at once.
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 0.1f));
  EXPECT_TRUE(Physics::CheckSphere({5, 0, 0}, 0.1f));
  // Scaled by 4, the box runs from 5 - 2 = 3 to 5 + 2 = 7, so a probe at 6.9 touches it.
  w->transform().SetLocalScale({4, 1, 1});
  EXPECT_TRUE(Physics::CheckSphere({6.9f, 0, 0}, 0.05f));
  Bounds b = w->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.min().x, 3, 1e-4f);
  EXPECT_NEAR(b.max().x, 7, 1e-4f);
  EXPECT_NEAR(b.size().y, 1, 1e-4f);
}

TEST_F(QueryTest, AZeroScaleTakesAColliderOutUntilItGrows) {
  Widget* w = StaticBox("Grower", {0, 0, 0});
  // At zero scale the collider is not found even at its own centre, and its bounds have no size;
  // it stays attached and comes back with the next scale.
  w->transform().SetLocalScale({0, 0, 0});
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 0.1f));
  EXPECT_EQ(w->GetComponent<BoxCollider>()->bounds().size(), Vector3(0));
  w->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.1f));
  // At half scale the box reaches 0.25, while the probe extends only down to 0.4 - 0.1 = 0.3.
  EXPECT_FALSE(Physics::CheckSphere({0.4f, 0, 0}, 0.1f));
}

TEST_F(QueryTest, ChangedFieldsAndAddedCollidersAreSeenAfterSyncTransforms) {
  Widget* w = StaticBox("Box", {0, 0, 0});
  auto* box = w->GetComponent<BoxCollider>();
  box->size = {4, 1, 1};
  // The size is a plain field, so the sync comes before the query that relies on the new reach of
  // 2.
  Physics::SyncTransforms();
  EXPECT_TRUE(Physics::CheckSphere({1.9f, 0, 0}, 0.05f));
  Widget* late = Make("Late", {10, 0, 0});
  late->AddComponent<SphereCollider>();
  EXPECT_TRUE(Physics::CheckSphere({10, 0, 0}, 0.05f)) << "a new collider counts at once";
  late->GetComponent<SphereCollider>()->SetEnabled(false);
  // Disabling takes the collider out of queries at once, again without a sync.
  EXPECT_FALSE(Physics::CheckSphere({10, 0, 0}, 0.05f));
}
