/*
 * Checks the triangles that UI graphics produce and how seldom they are produced anew. A graphic
 * fills a vertex helper in its own coordinates; the UI system gathers the results into overlay
 * batches in screen coordinates, which the tests read from the render frame. Counters for batches,
 * tree and layout show what a change set off. They are compared as differences between drawn
 * frames, so those tests step through Draw, which also reads the frame.
 */
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// A custom graphic drawing one shape of the vertex helper, rebuilt each frame when asked.
class ShapeGraphic : public Graphic {
 public:
  enum class Kind { Line, Arc, Cone, Nothing } kind = Kind::Line;
  bool everyFrame = false;
  // Goes up with each OnPopulateMesh, so it shows how often the mesh is really rebuilt.
  int builds = 0;
  void OnPopulateMesh(VertexHelper& vh) override {
    ++builds;
    vh.Clear();
    switch (kind) {
      case Kind::Line:
        vh.AddLine({{-50, 0}, {0, 0}, {50, 0}}, 4, color);
        break;
      case Kind::Arc:
        vh.AddArc({0, 0}, {40, 40}, 0, Math::kPi * 0.5f, 4, color);
        break;
      case Kind::Cone:
        vh.AddCone({0, 0}, {40, 40}, 10, 0, Math::kPi, 6, color);
        break;
      case Kind::Nothing:
        break;
    }
  }
  void Update() override {
    // Asks for a rebuild in each frame, the case in which nothing can be kept.
    if (everyFrame) SetVerticesDirty();
  }
};
REGISTER_COMPONENT(ShapeGraphic) { t.Base<Graphic>(); }

// Half the cross product of two edges, summed over the triangles. The sign follows the winding:
// (0,0), (4,0), (0,3) gives 6, the same corners in the other order -6, so triangles turned against
// each other cancel out.
float Area(const VertexHelper& vh) {
  float a = 0;
  const auto& v = vh.vertices();
  const auto& i = vh.indices();
  // Written as k + 2 < size because size() is unsigned: size() - 2 would wrap to a huge number for
  // an empty list.
  for (size_t k = 0; k + 2 < i.size(); k += 3) {
    Vector3 p = v[i[k]].position, q = v[i[k + 1]].position, r = v[i[k + 2]].position;
    a += ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

class CanvasDrawTest : public UiCanvasTest {
 protected:
  /// Runs frames that are drawn: a headless run builds the overlay only when the frame is read.
  void Draw(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      env.Step();
      (void)RenderSystem::Get()->frame();
    }
  }
};

TEST_F(CanvasDrawTest, CustomGraphicsDrawLinesArcsAndCones) {
  Widget* w = Make("Shape", nullptr, {100, 100});
  auto* g = Add<ShapeGraphic>(w);
  g->color = Color(1, 0, 0, 1);
  env.Step();
  // A band 4 wide along a 100 long path: 3 points, 6 vertices, 4 triangles, one winding.
  const VertexHelper& line = g->Mesh();
  EXPECT_EQ(line.vertices().size(), 6u);
  EXPECT_EQ(line.indices().size(), 12u);
  // 100 long times 4 wide. A triangle turned the other way would take away from the sum, so this
  // also checks the winding.
  EXPECT_NEAR(std::fabs(Area(line)), 400, 1e-2);
  // The whole width lies on one side of the path, from y 0 to y 4, not 2 on either side.
  EXPECT_EQ(line.vertices()[1].position, Vector3(-50, 4, 0));  // on the left of the path
  // In the frame: moved to the screen, in its colour.
  bool found = false;
  // The shape's origin lands on screen point (640, 360), so the path's start at x -50 is looked
  // for at x 590.
  for (const OverlayBatch* b : RenderSystem::Get()->frame().overlay)
    for (const UIVertex& v : b->vertices)
      if (std::fabs(v.position.x - (640 - 50)) < 1e-3 && std::fabs(v.position.y - 360) < 1e-3 &&
          v.color == Color(1, 0, 0, 1))
        found = true;
  EXPECT_TRUE(found);
  // A quarter disc of radius 40 in 4 steps: centre and 5 rim vertices, 4 triangles.
  g->kind = ShapeGraphic::Kind::Arc;
  // Changing kind marks nothing by itself; without this call Mesh() would have no reason to build
  // again.
  g->SetVerticesDirty();
  const VertexHelper& arc = g->Mesh();
  EXPECT_EQ(arc.vertices().size(), 6u);
  EXPECT_EQ(arc.indices().size(), 12u);
  // Each step spans 90 / 4 = 22.5 degrees, which is pi / 8, and its triangle has half of 40 x 40 x
  // sin(pi / 8), about 306. Four of them make about 1225, a little under the true quarter disc's
  // 1257.
  EXPECT_NEAR(std::fabs(Area(arc)), 4 * 0.5f * 40 * 40 * std::sin(Math::kPi / 8), 0.5f);
  EXPECT_EQ(arc.vertices()[0].uv0, Vector2(0.5f, 0.5f));
  // Half a ring 10 thick: 7 angles, two vertices each, 12 triangles.
  g->kind = ShapeGraphic::Kind::Cone;
  g->SetVerticesDirty();
  const VertexHelper& cone = g->Mesh();
  EXPECT_EQ(cone.vertices().size(), 14u);
  EXPECT_EQ(cone.indices().size(), 36u);
  // The inner vertex at angle 0: radius 40 less the thickness of 10.
  EXPECT_NEAR(cone.vertices()[1].position.x, 30, 1e-4);
  float signedArea = 0;
  for (size_t k = 0; k + 2 < cone.indices().size(); k += 3) {
    // A sum over the ring could hide one turned triangle, so each is measured alone. Its sign must
    // match the first one's, and a triangle without area fails too.
    VertexHelper one;
    for (int j = 0; j < 3; ++j) one.AddVert(cone.vertices()[cone.indices()[k + static_cast<size_t>(j)]]);
    one.AddTriangle(0, 1, 2);
    const float a = Area(one);
    if (k == 0) signedArea = a;
    EXPECT_GT(a * signedArea, 0) << "triangle " << k / 3 << " turned";
  }
}

TEST_F(CanvasDrawTest, AGraphicWithoutVerticesDrawsNothingAndStillTakesTouches) {
  Widget* w = Make("HitArea", nullptr, {200, 100});
  auto* g = Add<ShapeGraphic>(w);
  g->kind = ShapeGraphic::Kind::Nothing;
  int clicks = 0;
  Add<Button>(w)->onClick.AddListener([&] { ++clicks; });
  env.Step();
  EXPECT_EQ(UISystem::Get()->overlayTriangles(), 0u);
  // The click lands in the middle of the widget's 200 x 100 rectangle; with no triangles drawn, it
  // must be the rectangle that counts.
  Click({640, 360});
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasDrawTest, AnUnchangedCanvasKeepsItsBatches) {
  Widget* row = Make("Row", nullptr, {600, 100});
  Add<HorizontalLayoutGroup>(row);
  for (int i = 0; i < 5; ++i) {
    Widget* b = Make("B" + std::to_string(i), row);
    Add<Image>(b);
    Add<Button>(b);
    Widget* label = Make("Label", b);
    RT(label)->Stretch();
    Add<Text>(label)->text = "Go " + std::to_string(i);
  }
  // Lets layout and batches settle, so the counters taken next don't include the first build.
  Draw(2);
  UISystem* ui = UISystem::Get();
  const auto batches = ui->batchRebuilds(), trees = ui->treeRebuilds(), layouts = LayoutRebuilder::rebuildCount();
  const size_t triangles = ui->overlayTriangles();
  Draw(10);
  EXPECT_EQ(ui->batchRebuilds(), batches);
  EXPECT_EQ(ui->treeRebuilds(), trees);
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), layouts);
  EXPECT_EQ(ui->overlayTriangles(), triangles);
  EXPECT_FALSE(RenderSystem::Get()->frame().overlay.empty());
  // One changed text: the batches are built again once, not the tree.
  Child(row, "B2/Label")->GetComponent<Text>()->text = "Stop";
  // Three frames but one rebuild: the change is taken up once, and the frames after it keep the
  // result.
  Draw(3);
  EXPECT_EQ(ui->batchRebuilds(), batches + 1);
  EXPECT_EQ(ui->treeRebuilds(), trees);
  // A colour, a move, a switched-off object: each seen.
  Child(row, "B1")->GetComponent<Image>()->color = Color(0, 1, 0, 1);
  Draw();
  EXPECT_EQ(ui->batchRebuilds(), batches + 2);
  RT(row)->anchoredPosition = {0, 50};
  Draw();
  EXPECT_EQ(ui->batchRebuilds(), batches + 3);
  // This changes which objects are there at all, so the tree must be rebuilt; text, colour and
  // position left it alone.
  Child(row, "B4")->SetActive(false);
  Draw();
  EXPECT_EQ(ui->treeRebuilds(), trees + 1);
  EXPECT_LT(ui->overlayTriangles(), triangles);
}

TEST_F(CanvasDrawTest, AGraphicMarkedEveryFrameIsRebuiltEveryFrame) {
  Widget* w = Make("Line", nullptr, {100, 100});
  auto* g = Add<ShapeGraphic>(w);
  g->everyFrame = true;
  Draw();
  const int builds = g->builds;
  const auto batches = UISystem::Get()->batchRebuilds();
  Draw(4);
  // Exactly one build for each of the four frames: none missed and none done twice.
  EXPECT_EQ(g->builds, builds + 4);
  EXPECT_EQ(UISystem::Get()->batchRebuilds(), batches + 4);
}

TEST_F(CanvasDrawTest, AGraphicResizedThroughASetterRebuildsItsTriangles) {
  Widget* w = Make("Panel", nullptr, {100, 50});
  auto* g = Add<Image>(w);
  env.Step();
  RT(w)->SetSizeDelta({300, 50});  // placed at once: the next pass sees no change of its own
  env.Step();
  // Starts beyond any real coordinate, so the first vertex sets both ends.
  float lo = 1e9f, hi = -1e9f;
  for (const UIVertex& v : g->Mesh().vertices()) {
    lo = std::min(lo, v.position.x);
    hi = std::max(hi, v.position.x);
  }
  EXPECT_NEAR(hi - lo, 300, 1e-3);
}

TEST_F(CanvasDrawTest, MissingSpritesShowTheImageColour) {
  Widget* w = Make("Picture", nullptr, {100, 50});
  auto* img = Add<Image>(w);
  img->color = Color(0.2f, 0.3f, 0.4f, 1);
  img->type = ImageType::Sliced;
  // A sprite whose picture is missing: drawn as a plain rectangle in the colour.
  img->SetSprite(Sprite::Create(nullptr, {0, 0, 16, 16}, {4, 4, 4, 4}));
  env.Step();
  ASSERT_FALSE(RenderSystem::Get()->frame().overlay.empty());
  const OverlayBatch* b = RenderSystem::Get()->frame().overlay.front();
  EXPECT_EQ(b->texture, nullptr);
  ASSERT_FALSE(b->vertices.empty());
  EXPECT_EQ(b->vertices.front().color, Color(0.2f, 0.3f, 0.4f, 1));
  float lo = 1e9f, hi = -1e9f;
  for (const UIVertex& v : b->vertices) {
    lo = std::min(lo, v.position.x);
    hi = std::max(hi, v.position.x);
  }
  // The sprite's borders of 4 don't alter the outer size: the rectangle still fills the widget's
  // width of 100.
  EXPECT_NEAR(hi - lo, 100, 1e-3);
}

}  // namespace
