#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
class TransformTest : public EngineTest {};
}  // namespace

TEST_F(TransformTest, EulerAnglesTurnAsTheWorldFrameSays) {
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
  ExpectNear(c->transform().position(), {12, 0, 0});
  ExpectNear(p->transform().InverseTransformPoint(c->transform().position()), {0, 0, 1});
  // Re-parenting with world position kept.
  c->transform().SetParent(nullptr, true);
  ExpectNear(c->transform().position(), {12, 0, 0});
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
  Vector3 hit = ray.GetPoint(glm::length(Vector3(1, 0, 10)));
  ExpectNear(hit, {1, 0, 0}, 1e-3f);
  ExpectNear(cam->ScreenToWorldPoint(right), {1, 0, 0}, 1e-3f);
}
