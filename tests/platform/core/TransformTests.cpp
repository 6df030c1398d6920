/*
 * Checks transform hierarchies and camera projection against values worked out by hand, against a
 * newly made camera, and against a small model kept beside the real objects. The fixed cases pin
 * down rotation order, parenting, lookup and the way from world to screen and back. The
 * parameterised suite then plays scripts of writes and reads on a five-node tree, because a read
 * between two writes may leave some nodes up to date and others not. What a read returns must not
 * depend on which nodes were looked at before.
 */
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {
// The default tolerance suits coordinates of a few units. Screen checks pass 1e-3 instead, since
// floats near 640 are already about 0.00006 apart and the projection adds rounding of its own.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
class TransformTest : public EngineTest {};
}  // namespace

TEST_F(TransformTest, EulerAnglesTurnAsTheWorldFrameSays) {
  // The two vectors say where the rotation sends +z and +y. That pins the whole rotation, as the
  // third axis follows from the other two.
  struct Case {
    Vector3 euler;
    Vector3 forward;
    Vector3 up;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},   // y turns +z toward +x
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // x turns +y toward +z
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},  // z turns +x toward +y
      // z first, then x, then y: up goes to -x by z, stays under x, then to +z by y = 90
      {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    Quaternion q = Math::Euler(c.euler);
    ExpectNear(q * Vector3(0, 0, 1), c.forward);
    ExpectNear(q * Vector3(0, 1, 0), c.up);
    // Euler angles read back give the same rotation.
    Quaternion back = Math::Euler(Math::ToEuler(q));
    // The angles themselves may differ after the round trip, above all at x = 90, where y and z
    // turn about the same line. So the rotations are compared, and by the absolute dot product,
    // because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1, 1e-5);
  }
}

TEST_F(TransformTest, ParentsCarryTheirChildren) {
  Widget* p = Widget::Create("p");
  Widget* c = Widget::Create("c");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetRotation(Math::Euler(0, 90, 0));
  p->transform().SetLocalScale({2, 2, 2});
  c->transform().SetParent(&p->transform(), false);
  c->transform().SetLocalPosition({0, 0, 1});
  // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by y = 90 to (2, 0, 0), then moved by
  // the parent's 10 to (12, 0, 0). Scaling or turning after the move would give another point.
  ExpectNear(c->transform().position(), {12, 0, 0});
  ExpectNear(p->transform().InverseTransformPoint(c->transform().position()), {0, 0, 1});
  // Re-parenting with world position kept.
  c->transform().SetParent(nullptr, true);
  ExpectNear(c->transform().position(), {12, 0, 0});
  // To keep its size in the world, the detached child has to take the parent's factor of 2 into
  // its own scale.
  ExpectNear(c->transform().localScale(), {2, 2, 2});
  c->transform().SetParent(&p->transform(), true);
  ExpectNear(c->transform().localPosition(), {0, 0, 1});
  EXPECT_EQ(p->transform().Find("c"), &c->transform());
  // Moving the parent marks the child changed.
  c->transform().hasChanged = false;
  auto v = c->transform().version();
  p->transform().SetPosition({0, 0, 0});
  EXPECT_TRUE(c->transform().hasChanged);
  EXPECT_GT(c->transform().version(), v);
}

TEST_F(TransformTest, SiblingOrderAndFindByNameAndTag) {
  Widget* root = Widget::Create("root");
  Widget* a = Widget::Create("a");
  Widget* b = Widget::Create("b");
  a->transform().SetParent(&root->transform());
  b->transform().SetParent(&root->transform());
  b->tag = "Goal";
  // Indices count from 0 in the order of attaching, so b, attached after a, has 1 until it is sent
  // to the front.
  EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
  b->transform().SetAsFirstSibling();
  EXPECT_EQ(root->transform().GetChild(0), &b->transform());
  EXPECT_EQ(Widget::Find("root/a"), a);
  EXPECT_EQ(Widget::FindWithTag("Goal"), b);
  b->SetActive(false);  // finding sees active objects only
  EXPECT_EQ(Widget::FindWithTag("Goal"), nullptr);
  EXPECT_EQ(Widget::Find("b"), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Camera>(true), nullptr);
}

TEST_F(TransformTest, ACameraBehindTheSceneSeesPositiveXOnTheRight) {
  Screen::SetSize(1280, 720);
  Widget* cw = Widget::Create("cam");
  cw->tag = "MainCamera";
  auto* cam = cw->AddComponent<Camera>();
  // An unturned camera looks along +z, so from z = -10 the origin lies 10 units ahead, in the
  // middle of the 1280 x 720 screen: (640, 360).
  cw->transform().SetPosition({0, 0, -10});
  ASSERT_EQ(Camera::main(), cam);
  Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
  Vector3 right = cam->WorldToScreenPoint({1, 0, 0});
  Vector3 up = cam->WorldToScreenPoint({0, 1, 0});
  EXPECT_NEAR(centre.x, 640, 1e-3);
  EXPECT_NEAR(centre.y, 360, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);  // depth in world units
  EXPECT_GT(right.x, centre.x);
  EXPECT_GT(up.y, centre.y);  // screen y grows upward
  // A ray through a screen point comes back through the world point.
  Ray ray = cam->ScreenPointToRay({right.x, right.y});
  // From the camera at (0, 0, -10) to (1, 0, 0) is the square root of 101, about 10.05. The point
  // is hit only if the ray starts at the camera and its direction has length one.
  Vector3 hit = ray.GetPoint(glm::length(Vector3(1, 0, 10)));
  ExpectNear(hit, {1, 0, 0}, 1e-3f);
  // The z of a screen point is its depth, which is what lets the same value be turned back into a
  // world point.
  ExpectNear(cam->ScreenToWorldPoint(right), {1, 0, 0}, 1e-3f);
}

TEST_F(TransformTest, ACameraThatMovesOrChangesItsViewProjectsAsANewOneWould) {
  Screen::SetSize(1280, 720);
  Widget* rig = Widget::Create("rig");
  Widget* cw = Widget::Create("cam");
  cw->transform().SetParent(&rig->transform(), false);
  cw->transform().SetLocalPosition({0, 0, -10});
  auto* cam = cw->AddComponent<Camera>();
  // The point lies off the middle of the view, where a change of angle, aspect or size shifts its
  // pixel. A point in the centre would stay put and hide such a change.
  const Vector3 point(1, 2, 3);
  // A fresh camera in the same place with the same settings: the expected picture.
  auto fresh = [&] {
    Widget* w = Widget::Create("fresh");
    // The new object has no parent, so it takes the world placement that the rig and the camera's
    // local values add up to.
    w->transform().SetPositionAndRotation(cw->transform().position(), cw->transform().rotation());
    auto* c = w->AddComponent<Camera>();
    c->fieldOfView = cam->fieldOfView;
    c->orthographic = cam->orthographic;
    c->orthographicSize = cam->orthographicSize;
    c->aspectOverride = cam->aspectOverride;
    c->nearClipPlane = cam->nearClipPlane;
    c->farClipPlane = cam->farClipPlane;
    const Vector3 p = c->WorldToScreenPoint(point);
    Destroy(w);
    return p;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // The cases share one camera and nothing is undone, so the changes pile up. Their order counts:
  // the field of view is changed while the camera is still in perspective and the orthographic
  // size after the switch, because each has an effect in only one of the two projections.
  const Case cases[] = {
      {"nothing", [] {}},
      {"its own move",
       [&] {
         cw->transform().SetLocalPosition({1, 0, -12});
       }},
      {"its parent's turn",
       [&] {
         rig->transform().SetRotation(Math::Euler({0, 20, 0}));
       }},
      {"its parent's move after a look",
       [&] {
         rig->transform().SetPosition({0, 3, 0});
       }},
      {"the field of view", [&] { cam->fieldOfView = 40; }},
      {"the screen's shape", [] { Screen::SetSize(800, 800); }},
      {"an aspect of its own", [&] { cam->aspectOverride = 2; }},
      {"the clip planes", [&] { cam->nearClipPlane = 1; }},
      {"orthographic", [&] { cam->orthographic = true; }},
      {"the orthographic size", [&] { cam->orthographicSize = 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This puts the camera in a used state right before the change, so the case tests a refresh
    // and not a first computation.
    cam->WorldToScreenPoint(point);  // what it knew before
    c.change();
    const Vector3 got = cam->WorldToScreenPoint(point);
    // The new camera is made after the change, as it copies the settings of the moment.
    ExpectNear(got, fresh(), 1e-3f);
  }
}

namespace {

// A small hierarchy, root > a > {b > c, s}, and a script of writes and reads. After every step
// each read is checked against the world placement composed from the local values, and against
// what changed since that transform was last looked at.
enum class Op { Write, ReadPosition, ReadVersion, ClearChanged, MoveUnderS };
// The node is one of the letters r, a, b, c, s. MoveUnderS may name only b or c, since s hangs
// below a and r, and moving one of those, or s itself, under s would close a loop.
struct OrderStep {
  Op op;
  char node;
};
struct OrderCase {
  const char* name;
  std::vector<OrderStep> steps;
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter
// in its output, in place of the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class TransformOrderTest : public EngineTest, public ::testing::WithParamInterface<OrderCase> {};

// Builds the world matrix from local values alone, parents on the left, so it does not lean on the
// world values under test. A parent at x = 10 with scale 2 and a child at local x = 1 give 10 + 2
// * 1 = 12.
Matrix4 Composed(const Transform& t) {
  Matrix4 local = glm::translate(Matrix4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                  glm::scale(Matrix4(1.0f), t.localScale());
  return t.parent() ? Composed(*t.parent()) * local : local;
}

TEST_P(TransformOrderTest, WorldValuesAndChangeMarksFollowEveryWrite) {
  std::map<char, Transform*> nodes;
  for (char n : std::string("rabcs")) nodes[n] = &Widget::Create(std::string(1, n))->transform();
  nodes['a']->SetParent(nodes['r'], false);
  nodes['b']->SetParent(nodes['a'], false);
  nodes['c']->SetParent(nodes['b'], false);
  nodes['s']->SetParent(nodes['a'], false);
  // Each node gets an offset of its own, so the depth shows in the position: r stands at y = 1, a
  // at 2, b and s at 3, c at 4.
  for (auto& [n, t] : nodes) t->SetLocalPosition({0, 1, 0});
  // What each transform looked like when last read, and what changed since (the model).
  std::map<char, std::uint64_t> seenVersion;
  std::map<char, bool> changedSinceSeen, changedMark;
  // The model starts after the setup, so that the attaching and placing above do not count as
  // changes.
  for (auto& [n, t] : nodes) {
    seenVersion[n] = t->version();
    changedSinceSeen[n] = false;
    t->hasChanged = false;
    changedMark[n] = false;
  }
  // The model needs IsChildOf to hold for a node and itself, and for descendants at any depth,
  // because a write must mark the written node as well as what hangs below it.
  auto below = [&](char top, auto&& mark) {
    for (auto& [n, t] : nodes)
      if (t->IsChildOf(nodes[top])) mark(n);
  };
  float k = 1;
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const OrderStep& step = GetParam().steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i << " on " << step.node);
    Transform* t = nodes[step.node];
    switch (step.op) {
      case Op::Write:
        // A growing k makes every write differ from the one before, even on the same node. The
        // first write has k = 2: position (2, 1, -2), angles (0, 20, 10), x scale 1.2.
        k += 1;
        t->SetLocalPosition({k, 0.5f * k, -k});
        t->SetLocalRotation(Math::Euler(0, 10 * k, 5 * k));
        t->SetLocalScale({1 + 0.1f * k, 1, 1});
        below(step.node, [&](char n) { changedSinceSeen[n] = changedMark[n] = true; });
        break;
      case Op::MoveUnderS:
        t->SetParent(nodes['s'], true);
        // The world placement is asked to stay, yet the model counts the move as a change for the
        // whole moved subtree.
        below(step.node, [&](char n) { changedSinceSeen[n] = changedMark[n] = true; });
        break;
      case Op::ReadPosition: {
        // Column 3 of the matrix is the translation. The second check sends a point off the origin
        // through the matrix, so it sees rotation and scale too.
        Vector3 expected(Composed(*t)[3]);
        ExpectNear(t->position(), expected);
        ExpectNear(t->TransformPoint({1, 0, 0}), Vector3(Composed(*t) * Vector4(1, 0, 0, 1)));
        // Reading a position must leave the change mark as it was; only ClearChanged resets it in
        // the model.
        EXPECT_EQ(static_cast<bool>(t->hasChanged), changedMark[step.node]);
        break;
      }
      case Op::ReadVersion: {
        std::uint64_t v = t->version();
        // The number must differ after a change, but by how much is left open, as several writes
        // may fall between two looks. Without a change it must be the same, or users of the
        // version would redo work for nothing.
        if (changedSinceSeen[step.node]) {
          EXPECT_NE(v, seenVersion[step.node]);
        } else {
          EXPECT_EQ(v, seenVersion[step.node]);
        }
        seenVersion[step.node] = v;
        changedSinceSeen[step.node] = false;
        break;
      }
      case Op::ClearChanged:
        // The mark is compared before it is cleared. Clearing leaves the version side of the model
        // alone, as the two are tracked apart.
        EXPECT_EQ(static_cast<bool>(t->hasChanged), changedMark[step.node]);
        t->hasChanged = false;
        changedMark[step.node] = false;
        break;
    }
  }
  // In the end every transform reads right, whatever was read before.
  for (auto& [n, t] : nodes) {
    SCOPED_TRACE(testing::Message() << "finally " << n);
    ExpectNear(t->position(), Vector3(Composed(*t)[3]));
    EXPECT_EQ(static_cast<bool>(t->hasChanged), changedMark[n]);
    if (changedSinceSeen[n]) {
      EXPECT_NE(t->version(), seenVersion[n]);
    }
  }
}

constexpr Op W = Op::Write, P = Op::ReadPosition, V = Op::ReadVersion, C = Op::ClearChanged;

// Take VersionReadBetweenTwoWritesAbove: after the first write to r, c must show a new version;
// after the second, another new one; the last read follows no write and must repeat it. The case
// names become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Orders, TransformOrderTest,
    ::testing::Values(
        OrderCase{"TopDownWritesThenALeafRead", {{W, 'r'}, {W, 'a'}, {W, 'b'}, {W, 'c'}, {P, 'c'}}},
        OrderCase{"BottomUpWritesThenALeafRead", {{W, 'c'}, {W, 'b'}, {W, 'a'}, {W, 'r'}, {P, 'c'}, {P, 's'}}},
        // A version read while the world values are stale must still see the next change above.
        OrderCase{"VersionReadBetweenTwoWritesAbove", {{W, 'r'}, {V, 'c'}, {W, 'r'}, {V, 'c'}, {V, 'c'}}},
        OrderCase{"VersionReadOfAMiddleNode", {{W, 'a'}, {V, 'b'}, {W, 'a'}, {V, 'c'}, {V, 'b'}, {W, 'r'}, {V, 'b'}}},
        // A change mark cleared while stale must be set again by the next change above.
        OrderCase{"ChangeMarkClearedBetweenTwoWritesAbove", {{W, 'r'}, {C, 'c'}, {W, 'a'}, {C, 'c'}, {P, 'c'}}},
        OrderCase{"ReadsBetweenWritesAtEveryDepth",
                  {{W, 'b'}, {P, 'c'}, {W, 'r'}, {P, 's'}, {W, 'a'}, {P, 'c'}, {V, 'c'}, {W, 'c'}, {P, 'b'}}},
        OrderCase{"RepeatedWritesOfOneNode", {{W, 'a'}, {W, 'a'}, {V, 's'}, {W, 'a'}, {W, 'a'}, {V, 's'}, {P, 'c'}}},
        OrderCase{"ASubtreeMovedUnderAStaleSibling",
                  {{W, 'r'}, {W, 'a'}, {Op::MoveUnderS, 'b'}, {V, 'c'}, {W, 's'}, {V, 'c'}, {P, 'c'}}},
        OrderCase{"ALookedAtSubtreeMovedUnderAStaleSibling",
                  {{W, 'a'}, {V, 'c'}, {Op::MoveUnderS, 'b'}, {W, 's'}, {V, 'c'}, {W, 's'}, {V, 'c'}, {P, 'c'}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
