/*
 * Checks how a figure is recoloured in two ways: by shifting the texture coordinates of one part's
 * vertices, and by painting that part's cell in the atlas pixels. A part index selects a column
 * and a colour index a row, counted from the top. Most tests use the fixture's seven-vertex mesh,
 * which the first accepted Colorize replaces on the renderer with a copy, so results are read
 * through the renderer and compared with the untouched original. The last test repeats the check
 * on a figure loaded from scene data.
 */
#include "level/GameEngineAnimatedCharacterMeshUVColorizer.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Colorizer = GameEngineAnimatedCharacterMeshUVColorizer;

// Texture coordinates of a small mesh on the usual atlas (five 0.2 columns, rows of 0.2).
const std::vector<Vector2> kUvs = {
    {0.10f, 0.90f},  // 0: part 0
    {0.30f, 0.90f},  // 1: part 1
    {0.25f, 0.95f},  // 2: part 1
    {0.40f, 0.85f},  // 3: on the left edge of part 2's column: part 2
    {0.05f, 1.00f},  // 4: the top edge belongs to row 0: part 0
    {0.10f, 0.50f},  // 5: not in row 0: never moves
    {0.90f, 0.81f},  // 6: part 4
};

// Gives each test a new mesh, renderer and colorizer. The fixture keeps its own pointer to the
// mesh, so a test can still compare against it after the renderer has been switched to the copy.
class ColorizerTest : public EngineTest {
 protected:
  void SetUp() override {
    mesh = std::make_shared<Mesh>();
    mesh->name = "Strip";
    for (size_t i = 0; i < kUvs.size(); ++i) mesh->vertices.push_back({static_cast<float>(i), 0, 0});
    mesh->uv = kUvs;
    Widget* w = Widget::Create("Figure");
    renderer = w->AddComponent<SkinnedMeshRenderer>();
    renderer->sharedMesh = mesh;
    colorizer = w->AddComponent<Colorizer>();
    colorizer->meshRenderer = renderer;
    // The position in this list is the atlas column: "Pants" is index 2 and covers u from 0.4 up
    // to 0.6.
    colorizer->parts = {"Skin", "Shirt", "Pants", "Shoes", "Hair"};
  }
  /// The coordinates the renderer now draws with.
  const std::vector<Vector2>& Drawn() const { return renderer->sharedMesh->uv; }
  // Neighbouring floats between 1 and 2 lie about 1.2e-7 apart, so the tolerance absorbs the
  // rounding of a shift but no real displacement.
  void ExpectUv(size_t v, Vector2 expected) {
    EXPECT_NEAR(Drawn()[v].x, expected.x, 1e-6f) << "vertex " << v;
    EXPECT_NEAR(Drawn()[v].y, expected.y, 1e-6f) << "vertex " << v;
  }

  std::shared_ptr<Mesh> mesh;
  SkinnedMeshRenderer* renderer = nullptr;
  Colorizer* colorizer = nullptr;
};

}  // namespace

TEST_F(ColorizerTest, ColourZeroMovesAPartOneFullUnitUpOnAPerFigureCopy) {
  colorizer->Colorize(0, 0);
  ASSERT_TRUE(colorizer->newMesh);
  EXPECT_EQ(renderer->sharedMesh, colorizer->newMesh);
  EXPECT_EQ(colorizer->originalMesh, mesh);
  ExpectUv(0, {0.10f, 1.90f});
  ExpectUv(4, {0.05f, 2.00f});
  // Vertex 5 shares part 0's column but lies at v 0.5, so the column alone must not select it.
  for (size_t v : {1u, 2u, 3u, 5u, 6u}) ExpectUv(v, kUvs[v]);
  EXPECT_EQ(mesh->uv, kUvs) << "the shared mesh is left as it came";
}

TEST_F(ColorizerTest, ColorizeMovesTheVerticesOfThePartsCellDownByItsRow) {
  struct Case {
    int part, colour;
    std::vector<size_t> moved;
    float dv;  // 1 - 0.2 × colour
  };
  // Part 3 covers u from 0.6 to 0.8, where the mesh has no vertex, so that case expects no
  // movement at all.
  const Case cases[] = {
      {1, 1, {1, 2}, 0.8f}, {1, 3, {1, 2}, 0.4f}, {2, 2, {3}, 0.6f}, {4, 1, {6}, 0.8f}, {3, 2, {}, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part " << c.part << ", colour " << c.colour);
    // Without the reset, the shift of part 1 from an earlier case would still be there when part 2
    // is checked.
    colorizer->CreateResetMesh();
    colorizer->Colorize(c.part, c.colour);
    for (size_t v = 0; v < kUvs.size(); ++v) {
      const bool moves = std::find(c.moved.begin(), c.moved.end(), v) != c.moved.end();
      ExpectUv(v, moves ? kUvs[v] + Vector2(0, c.dv) : kUvs[v]);
    }
  }
}

// Shifts replace each other instead of adding up. Part 1 gets 0.6 for colour 2, then 0.8 for
// colour 1, so vertex 1 ends at 0.90 + 0.8 = 1.70 and not at 2.30.
TEST_F(ColorizerTest, TheLastChoiceForAPartWinsAndOtherPartsKeepTheirs) {
  colorizer->Colorize(0, 3);
  colorizer->Colorize(1, 2);
  colorizer->Colorize(1, 1);
  ExpectUv(1, kUvs[1] + Vector2(0, 0.8f));
  ExpectUv(2, kUvs[2] + Vector2(0, 0.8f));
  ExpectUv(0, kUvs[0] + Vector2(0, 0.4f));

  // A reset undoes every choice; the original stays the mesh the renderer had first.
  std::shared_ptr<Mesh> before = colorizer->newMesh;
  colorizer->CreateResetMesh();
  // The pointer in before keeps the old copy alive, so a new mesh cannot reuse its address and
  // make this comparison fail by chance.
  EXPECT_NE(colorizer->newMesh, before);
  EXPECT_EQ(colorizer->originalMesh, mesh);
  EXPECT_EQ(Drawn(), kUvs);
}

// Five parts allow indices 0 to 4, and colours run from 0 to 3. A refused call must not even
// create the copy, so newMesh stays null throughout.
TEST_F(ColorizerTest, PartsOrColoursOutOfRangeChangeNothing) {
  const std::pair<int, int> cases[] = {{-1, 0}, {5, 0}, {0, -1}, {0, 4}};
  for (auto [part, colour] : cases) {
    colorizer->Colorize(part, colour);
    EXPECT_FALSE(colorizer->newMesh) << part << ", " << colour;
  }
  EXPECT_EQ(renderer->sharedMesh, mesh);

  // No renderer and no mesh: a warning, nothing else.
  LogCapture log;
  colorizer->meshRenderer = nullptr;
  colorizer->Colorize(0, 1);
  EXPECT_FALSE(colorizer->newMesh);
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineAnimatedCharacterMeshUVColorizer: "), 1);
}

TEST_F(ColorizerTest, ColorizeCanBeCalledByName) {
  EXPECT_TRUE(colorizer->CallOperation("Colorize", {1, 3}));
  ExpectUv(1, kUvs[1] + Vector2(0, 0.4f));
}

// The -1 for an unknown or empty name is an index that Colorize and ModifyColor both refuse, so
// passing it straight on changes nothing.
TEST_F(ColorizerTest, GetPartIndexFindsTheFirstPartOfThatName) {
  colorizer->parts = {"Skin", "Shirt", "Skin"};
  EXPECT_EQ(colorizer->GetPartIndex("Skin"), 0);
  EXPECT_EQ(colorizer->GetPartIndex("Shirt"), 1);
  EXPECT_EQ(colorizer->GetPartIndex("Hat"), -1);
  EXPECT_EQ(colorizer->GetPartIndex(""), -1);
}

TEST_F(ColorizerTest, ModifyColorPaintsExactlyTheCellOfThePartInThatRow) {
  colorizer->texture = std::make_shared<Colorizer::Pixels>(512, 512, Color::White());
  const Color red(1, 0, 0, 1);
  colorizer->ModifyColor(1, 2, red, false);
  int painted = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // Cells have whole pixel sizes: 512 / 5 gives 102. Column 1 spans x 102 to 203; row 2 from
      // the top starts at y = 512 - 3 × 102 = 206 and ends at 307.
      const bool inside = x >= 102 && x <= 203 && y >= 206 && y <= 307;
      const bool isRed = colorizer->texture->GetPixel(x, y) == red;
      if (isRed) ++painted;
      if (isRed != inside) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << (inside ? "not painted" : "painted");
        // Stops at the first wrong pixel, since a misplaced cell would otherwise report thousands
        // of failures.
        return;
      }
    }
  EXPECT_EQ(painted, 102 * 102);
  EXPECT_EQ(colorizer->texture->appliedVersion, 0u) << "not handed over without applyTexture";

  colorizer->ApplyTexture();
  EXPECT_EQ(colorizer->texture->appliedVersion, colorizer->texture->version);
  const auto applied = colorizer->texture->appliedVersion;
  colorizer->ModifyColor(0, 0, Color::Black(), true);
  EXPECT_GT(colorizer->texture->appliedVersion, applied);
  EXPECT_EQ(colorizer->texture->appliedVersion, colorizer->texture->version);
}

TEST_F(ColorizerTest, RowZeroIsTheTopOfTheAtlas) {
  // The figure's atlas: 320 pixels, cells of 64. The last part in row 0 is the top right
  // cell: the top 64 rows of pixels (rows count from the bottom).
  colorizer->texture = std::make_shared<Colorizer::Pixels>(320, 320, Color::White());
  // Column 4 starts at 4 × 64 = 256 and row 0 at 320 - 64 = 256. The two white pixels checked
  // below lie just left of and just under that corner.
  colorizer->ModifyColor(4, 0, Color::Black(), true);
  EXPECT_EQ(colorizer->texture->GetPixel(256, 256), Color::Black());
  EXPECT_EQ(colorizer->texture->GetPixel(319, 319), Color::Black());
  EXPECT_EQ(colorizer->texture->GetPixel(255, 319), Color::White());
  EXPECT_EQ(colorizer->texture->GetPixel(256, 255), Color::White());
}

TEST_F(ColorizerTest, ModifyColorOutOfRangeOrWithoutATexturePaintsNothing) {
  colorizer->texture = std::make_shared<Colorizer::Pixels>(64, 64, Color::White());
  // Asking for the texture to be applied must have no effect either when the indices are refused,
  // hence both counters stay at 0.
  for (auto [part, colour] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 4}})
    colorizer->ModifyColor(part, colour, Color::Black(), true);
  EXPECT_EQ(colorizer->texture->version, 0u);
  EXPECT_EQ(colorizer->texture->appliedVersion, 0u);

  LogCapture log;
  colorizer->texture = nullptr;
  colorizer->ModifyColor(0, 0, Color::Black(), true);
  colorizer->ApplyTexture();
  // The two calls without a texture together log this warning once.
  EXPECT_EQ(log.Count(LogLevel::Warning, "has no texture to paint"), 1);
}

TEST_F(ColorizerTest, ColouringTheFiguresShirtMovesOnlyTheShirt) {
  // The real figure, set up from scene data as a level places it.
  env.LoadSceneText("Colours", R"({"objects": [{"name": "Critter",
      "components": [{"type": "GameEngineAnimatedCharacterMeshUVColorizer", "meshRenderer": {"ref": "Critter/Figure"},
                      "parts": ["Skin", "Shirt", "Pants", "Shoes", "Hair"]}],
      "children": [{"template": "CritterFigure"}]}]})");
  auto* c = Widget::Find("Critter")->GetComponent<Colorizer>();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->meshRenderer);
  SkinnedMeshRenderer* r = c->meshRenderer;
  std::shared_ptr<Mesh> shared = r->sharedMesh;
  ASSERT_TRUE(shared);
  const std::vector<Vector3> before = r->SkinnedVertices();

  c->Colorize(c->GetPartIndex("Shirt"), 3);
  ASSERT_NE(r->sharedMesh, shared);
  int moved = 0;
  for (size_t v = 0; v < shared->uv.size(); ++v) {
    const Vector2 o = shared->uv[v];
    const bool shirt = o.x >= 0.2f && o.x < 0.4f;
    // The expected vertices are chosen by column alone, which holds only while all of the figure's
    // shirt vertices lie in the top row. Colour 3 shifts by 1 - 0.2 × 3 = 0.4.
    const Vector2 expected = shirt ? o + Vector2(0, 0.4f) : o;
    EXPECT_NEAR(r->sharedMesh->uv[v].y, expected.y, 1e-6f) << "vertex " << v;
    moved += shirt;
  }
  // Guards against a figure with no vertices in the shirt column, for which the loop would pass
  // without testing a shift.
  EXPECT_GT(moved, 0);
  EXPECT_EQ(r->SkinnedVertices(), before) << "only the colours change";
  // Another figure from the same mesh keeps its colours.
  EXPECT_EQ(Resources::Get().Load<Mesh>("CritterFigure")->uv, shared->uv);
}
