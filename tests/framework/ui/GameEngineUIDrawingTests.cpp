#include "framework/ui/GameEngineUILineConnection.h"
#include "framework/ui/GameEngineUILineConnectionForCircle.h"
#include "framework/ui/GameEngineUIParticleEffect.h"
#include "framework/ui/GameEngineUIRaycastTarget.h"
#include "framework/ui/GameEngineUIShape.h"
#include "framework/ui/GameEngineUIVertexHelper.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<int> Indices(const VertexHelper& vh) { return {vh.indices().begin(), vh.indices().end()}; }

// ---------------------------------------------------------------------------------------
// Vertices and triangles

TEST(GameEngineUIVertexHelperTest, IndexPatternsKeepOneWinding) {
  struct Case {
    const char* name;
    std::vector<int> indices, expected;
  };
  const Case cases[] = {
      {"strip", GameEngineUIVertexHelper::TringleStrip(3), {0, 1, 2, 1, 3, 2, 2, 3, 4}},
      {"fan", GameEngineUIVertexHelper::TringleFan(3), {0, 2, 1, 0, 3, 2, 0, 4, 3}},
      {"quads", GameEngineUIVertexHelper::TringleQuad(2), {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
      {"none", GameEngineUIVertexHelper::TringleStrip(0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.indices, c.expected);
  }
}

TEST(GameEngineUIVertexHelperTest, AVertexCarriesItsColourInEightBits) {
  const UIVertex v = GameEngineUIVertexHelper::Vertex({3, 4}, {0.25f, 1}, Color(0.5f, 1.2f, -1, 0.1f));
  EXPECT_EQ(v.position, Vector3(3, 4, 0));
  EXPECT_EQ(v.uv0, Vector2(0.25f, 1));
  EXPECT_FLOAT_EQ(v.color.r, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(v.color.g, 1);
  EXPECT_FLOAT_EQ(v.color.b, 0);
  EXPECT_FLOAT_EQ(v.color.a, 26.0f / 255.0f);
}

TEST(GameEngineUIVertexHelperTest, ShapesBuildTheirRimsAndReplaceTheMesh) {
  VertexHelper vh;
  vh.AddVert(Vector3(9), Color::Red(), {0, 0});  // left over: every shape clears first
  // An arc of 4 steps over a quarter turn: the centre and five rim points, four triangles.
  GameEngineUIVertexHelper::DrawArc(vh, {10, 20}, {5, 8}, 0, std::numbers::pi_v<float> / 2, 4, Color::White());
  ASSERT_EQ(vh.currentVertCount(), 6);
  EXPECT_EQ(vh.currentIndexCount(), 12);
  EXPECT_EQ(vh.vertices()[0].position, Vector3(10, 20, 0));
  EXPECT_EQ(vh.vertices()[0].uv0, Vector2(0.5f, 0.5f));
  EXPECT_NEAR(vh.vertices()[1].position.x, 15, 1e-4);  // radius x at angle 0
  EXPECT_NEAR(vh.vertices()[5].position.y, 28, 1e-4);  // radius y at a quarter turn
  EXPECT_NEAR(vh.vertices()[5].uv0.y, 1, 1e-4);
  EXPECT_EQ(Indices(vh), GameEngineUIVertexHelper::TringleFan(4));
  // A ring segment 2 thick: an outer and an inner point per angle, two triangles per step.
  GameEngineUIVertexHelper::DrawCone(vh, {0, 0}, {10, 10}, 2, 0, std::numbers::pi_v<float>, 2, Color::White());
  ASSERT_EQ(vh.currentVertCount(), 6);
  EXPECT_EQ(Indices(vh), GameEngineUIVertexHelper::TringleStrip(4));
  EXPECT_NEAR(vh.vertices()[0].position.x, 10, 1e-4);
  EXPECT_NEAR(vh.vertices()[1].position.x, 8, 1e-4);
  EXPECT_NEAR(vh.vertices()[1].uv0.x, 0.5f + 0.4f, 1e-4);  // cos 0 x (1 - 2 / 10) x 0.5 + 0.5
  EXPECT_NEAR(vh.vertices()[3].position.y, 8, 1e-4);
}

TEST(GameEngineUIVertexHelperTest, ALineIsABandOnTheLeftOfItsPath) {
  VertexHelper vh;
  // Along +x the left side is +y.
  GameEngineUIVertexHelper::DrawLine(vh, {{0, 0}, {50, 0}, {100, 0}}, 4, Color::Red());
  ASSERT_EQ(vh.currentVertCount(), 6);
  EXPECT_EQ(Indices(vh), GameEngineUIVertexHelper::TringleStrip(4));
  const std::vector<Vector3> expected = {{0, 0, 0}, {0, 4, 0}, {50, 0, 0}, {50, 4, 0}, {100, 0, 0}, {100, 4, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(glm::length(vh.vertices()[i].position - expected[i]), 0, 1e-4);
    // u alternates 1, 0 along the points; v is 0 on the path and 1 on the far edge.
    EXPECT_EQ(vh.vertices()[i].uv0, Vector2((i / 2) % 2 == 0 ? 1 : 0, static_cast<float>(i % 2)));
    EXPECT_EQ(vh.vertices()[i].color, Color::Red());
  }
}

// ---------------------------------------------------------------------------------------
// Shapes on a canvas

class UIShapeTest : public UiCanvasTest {
 protected:
  /// Two ends 100 apart (centres at x -50 and +50 of the canvas), each `size` square.
  void MakeEnds(float size, bool images) {
    a = Make("A", nullptr, {size, size});
    b = Make("B", nullptr, {size, size});
    RT(a)->anchoredPosition = {-50, 0};
    RT(b)->anchoredPosition = {50, 0};
    if (images) {
      Add<Image>(a);
      Add<Image>(b);
    }
  }
  template <typename L = GameEngineUILineConnection>
  L* MakeLine() {
    Widget* w = Make("Line", nullptr, {10, 10});
    auto* l = Add<L>(w);
    l->from = RT(a);
    l->to = RT(b);
    l->Width = 6;
    env.Step();
    return l;
  }
  /// The ends of the line as drawn now (the mesh is built when the toolkit asks for it).
  static const std::vector<Vector2>& Drawn(GameEngineUILineConnection* line) {
    line->Mesh();
    return line->positions;
  }
  Widget* a = nullptr;
  Widget* b = nullptr;
};

TEST_F(UIShapeTest, ALineBetweenTwoImagesRunsFromEdgeToEdge) {
  MakeEnds(40, true);
  GameEngineUILineConnection* line = MakeLine();
  ASSERT_EQ(Drawn(line).size(), 2u);
  EXPECT_NEAR(glm::length(Drawn(line)[0] - Vector2(-30, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::length(Drawn(line)[1] - Vector2(30, 0)), 0, 1e-4);
  const VertexHelper& mesh = line->Mesh();
  ASSERT_EQ(mesh.currentVertCount(), 4);
  EXPECT_NEAR(mesh.vertices()[1].position.y, 6, 1e-4);
  // A scaled end reaches further (half its smaller scaled side).
  b->transform().SetLocalScale({2, 3, 1});
  env.Step();
  EXPECT_NEAR(Drawn(line)[1].x, 10, 1e-4);
}

TEST_F(UIShapeTest, ALineBetweenPlainElementsJoinsTheirCentresAndFollowsThem) {
  MakeEnds(40, false);
  GameEngineUILineConnection* line = MakeLine();
  EXPECT_NEAR(glm::length(Drawn(line)[0] - Vector2(-50, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::length(Drawn(line)[1] - Vector2(50, 0)), 0, 1e-4);
  // An end moves: the next frame's line follows it.
  RT(b)->SetAnchoredPosition({50, 80});
  env.Step();
  EXPECT_NEAR(glm::length(Drawn(line)[1] - Vector2(50, 80)), 0, 1e-4);
  // The line's own place does not matter: the ends are taken in its space.
  RT(line->widget())->SetAnchoredPosition({20, 0});
  env.Step();
  EXPECT_NEAR(glm::length(Drawn(line)[0] - Vector2(-70, 0)), 0, 1e-4);
}

TEST_F(UIShapeTest, OnAScaledCanvasTheLineStillJoinsItsEnds) {
  // The reference resolution is half the screen: every canvas unit is two pixels.
  auto* scaler = Add<CanvasScaler>(canvas->widget());
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {static_cast<float>(Screen::width()) / 2, static_cast<float>(Screen::height()) / 2};
  MakeEnds(40, true);
  GameEngineUILineConnection* line = MakeLine();
  env.Step();
  ASSERT_NEAR(canvas->scaleFactor(), 2, 1e-4);
  // In canvas units, as without the scaler.
  EXPECT_NEAR(glm::length(Drawn(line)[0] - Vector2(-30, 0)), 0, 1e-3);
  EXPECT_NEAR(glm::length(Drawn(line)[1] - Vector2(30, 0)), 0, 1e-3);
}

TEST_F(UIShapeTest, ALineToASwitchedOffEndDrawsNothingUntilItIsBack) {
  struct Case {
    const char* name;
    bool circle;
    bool offParent;  // switch off the end's parent rather than the end itself
    bool drawsWhenOff;
  };
  // The circle variant looks at the `to` end's own flag only.
  const Case cases[] = {{"line, end", false, false, false},
                        {"line, parent", false, true, false},
                        {"circle, end", true, false, false},
                        {"circle, parent", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEnds(40, true);
    Widget* holder = Make("Holder");
    b->transform().SetParent(&holder->transform(), false);
    GameEngineUILineConnection* line = c.circle ? MakeLine<GameEngineUILineConnectionForCircle>() : MakeLine();
    ASSERT_EQ(line->Mesh().currentVertCount(), 4);
    Widget* off = c.offParent ? holder : b;
    off->SetActive(false);
    env.Step();
    EXPECT_EQ(line->Mesh().currentVertCount(), c.drawsWhenOff ? 4 : 0);
    off->SetActive(true);
    env.Step();
    EXPECT_EQ(line->Mesh().currentVertCount(), 4);
    // A missing end draws nothing.
    line->from.Reset();
    env.Step();
    EXPECT_EQ(line->Mesh().currentVertCount(), 0);
    for (Widget* w : {a, holder, line->widget()}) DestroyImmediate(w);
  }
}

TEST_F(UIShapeTest, ANewColourRedrawsTheLine) {
  MakeEnds(40, true);
  GameEngineUILineConnection* line = MakeLine();
  line->color = Color(0, 1, 0);
  line->Redraw();
  env.Step();
  const VertexHelper& mesh = line->Mesh();
  ASSERT_GT(mesh.currentVertCount(), 0);
  for (const UIVertex& v : mesh.vertices()) EXPECT_EQ(v.color, Color(0, 1, 0));
}

TEST_F(UIShapeTest, AShapeKnowsItsCornersAndTheCanvasScale) {
  Widget* w = Make("Shape", nullptr, {200, 100});
  RT(w)->pivot = {0.25f, 1};
  auto* shape = Add<GameEngineUIShape>(w);
  shape->InitCorners();
  EXPECT_EQ(shape->BottomLeft, Vector2(-50, -100));
  EXPECT_EQ(shape->UpRight, Vector2(150, 0));
  EXPECT_EQ(shape->ScreenScale(), Vector2(1, 1));
  EXPECT_EQ(shape->Mesh().currentVertCount(), 0);
  // Under a canvas scaler (found again when enabled): reference over screen size.
  auto* scaler = Add<CanvasScaler>(canvas->widget());
  scaler->referenceResolution = {640, 1440};
  shape->SetEnabled(false);
  env.Step();
  shape->SetEnabled(true);
  env.Step();
  EXPECT_EQ(shape->canvasScaler.Get(), scaler);
  EXPECT_NEAR(shape->ScreenScale().x, 640.0f / static_cast<float>(Screen::width()), 1e-6);
  EXPECT_NEAR(shape->ScreenScale().y, 1440.0f / static_cast<float>(Screen::height()), 1e-6);
}

TEST_F(UIShapeTest, ARaycastTargetIsInvisibleButCatchesTouches) {
  Widget* w = Make("Catcher", nullptr, {200, 200});
  auto* target = Add<GameEngineUIRaycastTarget>(w);
  auto* button = Add<Button>(w);
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  env.Step();
  EXPECT_EQ(target->Mesh().currentVertCount(), 0);
  Click(ScreenCentre(w));
  EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------------------------------
// UI particles

class UIParticleTest : public UiCanvasTest {
 protected:
  GameEngineUIParticleEffect* MakeEffect(bool withTemplate) {
    if (withTemplate)
      env.WriteContent("templates/Spark.json", R"({"name": "Spark", "components": [
        {"type": "RectTransform", "sizeDelta": [10, 10], "anchoredPosition": [5, 7]}, {"type": "Image"}]})");
    holder = Make("Burst", nullptr, {300, 300});
    auto* e = Add<GameEngineUIParticleEffect>(holder);
    if (withTemplate) e->templateParticle = TemplateRef("Spark");
    return e;
  }
  Widget* holder = nullptr;
};

TEST_F(UIParticleTest, AnEffectWithoutATemplateMakesNothing) {
  GameEngineUIParticleEffect* e = MakeEffect(false);
  e->createExplodeAndFallDownEffect(5, &holder->transform());
  EXPECT_TRUE(e->activeParticles.empty());
  EXPECT_EQ(holder->transform().childCount(), 0);
}

TEST_F(UIParticleTest, ParticlesAreCopiesWithinTheirRanges) {
  GameEngineUIParticleEffect* e = MakeEffect(true);
  e->createCustomEffect(20, &holder->transform(), -1, 2, 3, 4, 0, 0, 5, 6, -7, 7, -9, -8, 0.5f, -0.25f);
  ASSERT_EQ(e->activeParticles.size(), 20u);
  EXPECT_EQ(holder->transform().childCount(), 20);
  for (const GameEngineUIParticle& p : e->activeParticles) {
    ASSERT_TRUE(p.widget);
    EXPECT_EQ(p.widget->transform().parent(), &holder->transform());
    EXPECT_EQ(RT(p.widget.Get())->anchoredPosition, Vector2(5, 7));  // the template's placement
    EXPECT_GE(p.speed.x, -1);
    EXPECT_LE(p.speed.x, 2);
    EXPECT_GE(p.speed.y, 3);
    EXPECT_LE(p.speed.y, 4);
    EXPECT_EQ(p.speed.z, 0);
    EXPECT_EQ(p.rotation.x, 0);
    EXPECT_GE(p.rotation.y, 5);
    EXPECT_LE(p.rotation.z, 7);
    EXPECT_GE(p.gravity, -9);
    EXPECT_LE(p.gravity, -8);
    EXPECT_EQ(p.scaleChange, Vector2(0.5f, -0.25f));
  }
}

TEST_F(UIParticleTest, AParticleMovesFallsTurnsAndScalesWithTheFrameTime) {
  GameEngineUIParticleEffect* e = MakeEffect(true);
  e->createCustomEffect(1, &holder->transform(), 2, 2, 1, 1, 0, 0, 0, 0, 3, 3, -0.5f, -0.5f, 0.1f, 0.2f);
  Widget* w = e->activeParticles[0].widget.Get();
  const Vector2 start = RT(w)->anchoredPosition;  // canvas units are world units here
  GameEngineUIParticle& p = e->activeParticles[0];
  p.destroyPositionY = -1e6f;
  // Half a frame at 60 per second: the speed falls by half the gravity, then moves half.
  p.Tick(1.0f / 120.0f);
  EXPECT_FLOAT_EQ(p.speed.y, 0.75f);
  EXPECT_NEAR(RT(w)->anchoredPosition.x - start.x, 1, 1e-4);
  EXPECT_NEAR(RT(w)->anchoredPosition.y - start.y, 0.375f, 1e-4);
  EXPECT_NEAR(w->transform().localScale().x, 1.05f, 1e-5);
  EXPECT_NEAR(w->transform().localScale().y, 1.1f, 1e-5);
  // The turn is per tick, whatever the time.
  EXPECT_NEAR(w->transform().localEulerAngles().z, 3, 1e-3);
}

TEST_F(UIParticleTest, ParticlesEndBelowTheirLineOrAtZeroScaleAndLeaveTheList) {
  GameEngineUIParticleEffect* e = MakeEffect(true);
  e->createCustomEffect(3, &holder->transform(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // The first falls below its line; the second shrinks to nothing; the third stays.
  e->activeParticles[0].destroyPositionY = 1e6f;
  e->activeParticles[1].destroyPositionY = -1e6f;
  e->activeParticles[1].destroyOnZeroScale = true;
  e->activeParticles[1].scaleChange = {-2, 0};
  e->activeParticles[2].destroyPositionY = -1e6f;
  const Ref<Widget> first = e->activeParticles[0].widget;
  Widget* kept = e->activeParticles[2].widget.Get();
  env.Step();
  env.Step();
  // One finished particle leaves the list per frame.
  EXPECT_EQ(first.Get(), nullptr);
  env.Step(2);
  ASSERT_EQ(e->activeParticles.size(), 1u);
  EXPECT_EQ(e->activeParticles[0].widget.Get(), kept);
  EXPECT_EQ(holder->transform().childCount(), 1);
}

}  // namespace
