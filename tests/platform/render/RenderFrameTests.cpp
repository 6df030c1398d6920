/*
 * Loads small scenes and content files into a test engine and checks what drawing would get: the
 * frame's draw lists, settings and light, and also particles, scale tweens, text meshes, fonts,
 * textures and meshes. Tests write content files first, load a scene or create widgets, step the
 * engine and then read the results, so a change shows up in the frame only after another step.
 * Quality level and time scale are set through static calls, and the tests that change them set
 * them again before they end.
 */
#include "platform/core/Widget.h"
#include "platform/render/Font.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PictureFile.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TweenScale.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The scene of each RenderFrameTest. The camera at z -10 looks towards +z, so "Behind" at z -20 is
// out of view. The culling mask -257 has every bit set but bit 8 (-1 - 256), which leaves out
// layer 8. "skyTop" is a word where "ambient" has an array; a test below relies on it being turned
// down.
const char* kScene = R"({
  "settings": {"ambient": [0.1, 0.2, 0.3], "fog": true, "fogEnd": 40, "skyTop": "blue"},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "cullingMask": -257}]},
    {"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light"}]},
    {"name": "Ground", "position": [0, -2, 0], "scale": [10, 1, 4],
     "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": ["Stone"]}]},
    {"name": "A", "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "materials": ["Stone"]}]},
    {"name": "B", "position": [1, 0, 0], "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "materials": ["Stone"]}]},
    {"name": "Behind", "position": [0, 0, -20], "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
    {"name": "Hidden layer", "layer": 8, "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
    {"name": "Glass near", "position": [0, 0, 1], "components": [{"type": "MeshFilter", "mesh": "Quad"}, {"type": "MeshRenderer", "materials": ["Glass"]}]},
    {"name": "Glass far", "position": [0, 0, 5], "components": [{"type": "MeshFilter", "mesh": "Quad"}, {"type": "MeshRenderer", "materials": ["Glass"]}]}
  ]
})";

class RenderFrameTest : public EngineTest {
 protected:
  void SetUp() override {
    // The materials are written before the scene that names them, so they can be found whenever
    // the renderers look them up.
    env.WriteContent("materials/Stone.json", R"({"color": [0.5, 0.5, 0.5], "mainTextureScale": [2, 2]})");
    env.WriteContent("materials/Glass.json", R"({"shader": "Unlit", "transparent": true, "color": [1, 1, 1, 0.5]})");
    env.LoadSceneText("Frame", kScene);
    env.Step();
  }
  // Asks the render system anew at each call, so a check after another env.Step() reads that
  // step's frame.
  const RenderFrame& frame() { return RenderSystem::Get()->frame(); }
  // Finds a draw by the name of the widget its renderer sits on. Opaque and transparent draws are
  // in separate lists, so the caller must pick the right one.
  static bool Has(const std::vector<DrawItem>& items, const char* name) {
    for (const auto& d : items)
      if (d.renderer->widget()->name == name) return true;
    return false;
  }
};

TEST_F(RenderFrameTest, TheCameraDrawsWhatItSeesOnItsLayers) {
  ASSERT_EQ(frame().views.size(), 1u);
  const CameraView& v = frame().views[0];
  EXPECT_TRUE(Has(v.opaque, "Ground"));
  EXPECT_TRUE(Has(v.opaque, "A"));
  EXPECT_FALSE(Has(v.opaque, "Behind")) << "behind the camera";
  EXPECT_FALSE(Has(v.opaque, "Hidden layer")) << "layer 8 is masked out";
  // Culling is also recorded on the renderer itself and has to agree with the draw list.
  EXPECT_FALSE(Widget::Find("Behind")->GetComponent<Renderer>()->isVisible());
  EXPECT_TRUE(Widget::Find("A")->GetComponent<Renderer>()->isVisible());
}

TEST_F(RenderFrameTest, OpaqueDrawsGroupByMaterialAndMeshTransparentOnesBackToFront) {
  const CameraView& v = frame().views[0];
  // A and B share mesh and material: neighbours, so they draw as one instanced call.
  int a = -1, b = -1;
  // Only the places of A and B are looked up: the order of the groups among each other is left
  // open, but these two must be neighbours.
  for (size_t i = 0; i < v.opaque.size(); ++i) {
    if (v.opaque[i].renderer->widget()->name == "A") a = static_cast<int>(i);
    if (v.opaque[i].renderer->widget()->name == "B") b = static_cast<int>(i);
  }
  ASSERT_GE(a, 0);
  EXPECT_EQ(std::abs(a - b), 1);
  ASSERT_EQ(v.transparent.size(), 2u);
  // Seen from z -10 the quads are 15 and 11 units away. The farther one must be drawn first, or
  // blending would mix the colours in the wrong order.
  EXPECT_EQ(v.transparent[0].renderer->widget()->name, "Glass far");
  EXPECT_EQ(v.transparent[1].renderer->widget()->name, "Glass near");
}

TEST_F(RenderFrameTest, SceneSettingsAndMaterialFilesAreRead) {
  const RenderSettings& s = frame().settings;
  EXPECT_EQ(s.ambientLight, Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_TRUE(s.fog);
  EXPECT_EQ(s.fogEndDistance, 40);
  EXPECT_EQ(s.skyTop, RenderSettings{}.skyTop) << "a bad colour keeps the default";
  // Ground, A and B are the opaque objects in view and all use Stone, so the first item will do
  // whatever the order.
  const Material* m = frame().views[0].opaque[0].material;
  EXPECT_EQ(m->mainTextureScale, Vector2(2, 2));
  EXPECT_TRUE(frame().light.present);
  // Shadows need the quality level's consent as well as a light; level 0 takes them away in the
  // next test.
  EXPECT_TRUE(frame().light.shadows);
  EXPECT_FALSE(frame().shadowCasters.empty());
}

TEST_F(RenderFrameTest, LowQualityDrawsNoShadows) {
  QualitySettings::SetQualityLevel(0);
  env.Step();
  EXPECT_FALSE(frame().light.shadows);
  EXPECT_EQ(QualitySettings::Current().antiAliasing, 0);
  // The level is a static setting, so a level with shadows is chosen again for the tests that
  // follow.
  QualitySettings::SetQualityLevel(2);
}

TEST_F(RenderFrameTest, ARendererOfItsOwnDrawsItsOwnVertices) {
  // The path a skinned renderer takes: a mesh for topology, positions of its own.
  struct Deformed : Renderer {
    // Must be declared before pos: members are initialised in order of declaration, and pos copies
    // this mesh's vertices.
    std::shared_ptr<Mesh> mesh = Primitives::Cube();
    std::vector<Vector3> pos = mesh->vertices;
    // Hands out plain pointers to the component's own members, so the component has to outlive
    // their use in drawing.
    bool GetGeometry(RenderGeometry& g) override {
      g.mesh = mesh.get();
      g.vertices = &pos;
      g.deformVersion = 1;
      return true;
    }
  };
  Widget* w = Widget::Create("Deformed");
  // The local struct has no REGISTER_COMPONENT, so it is attached under the type of its base
  // class.
  w->AttachComponent(std::make_unique<Deformed>(), TypeOf<Renderer>());
  env.Step();
  EXPECT_TRUE(Has(frame().views[0].opaque, "Deformed"));
}

TEST_F(RenderFrameTest, BrokenMaterialFilesAreRefusedWithTheReason) {
  env.WriteContent("materials/Bad.json", R"({"colour": [1, 0, 0]})");
  std::string error;
  // A key the material doesn't know fails the whole load instead of being skipped, and the error
  // names it. Here "colour" stands where "color" is expected.
  EXPECT_EQ(engine().resources().LoadAsset(typeid(Material), "Bad", error), nullptr);
  EXPECT_NE(error.find("colour"), std::string::npos);
}

class ParticleTest : public EngineTest {
 protected:
  // Loads a scene with a camera and one particle system and returns that system. The text in
  // fields is pasted in right after the type, so it must be JSON members separated by commas,
  // without outer braces or a trailing comma.
  ParticleSystem* Make(const std::string& fields) {
    env.LoadSceneText("P", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Fx", "components": [{"type": "ParticleSystem", )" +
                               fields + R"(}]}]})");
    return Widget::Find("Fx")->GetComponent<ParticleSystem>();
  }
};

TEST_F(ParticleTest, ABurstEmitsOnceAndTheParticlesDieAfterTheirLifetime) {
  // With a rate of 0 the burst of 30 at time 0 is the only source of particles, so the counts can
  // be exact.
  ParticleSystem* p = Make(
      R"("duration": 0.2, "rateOverTime": 0, "bursts": [[0, 30]], "startLifetime": [0.5, 0.5], "stopAction": "Destroy")");
  // A plain pointer can't tell that its object is gone; the Ref turns false once the system is
  // destroyed.
  Ref<ParticleSystem> ref(p);
  env.Step();
  EXPECT_EQ(p->particleCount(), 30);
  // Eleven steps of 1/60 s make about 0.18 s, still short of the 0.5 s lifetime, so none may have
  // died.
  env.Step(10);
  EXPECT_EQ(p->particleCount(), 30);
  env.Step(25);  // 0.6 s: every particle has lived its 0.5 s and the emission has ended
  EXPECT_FALSE(ref) << "destroyed when done";
  EXPECT_EQ(Widget::Find("Fx"), nullptr);
}

TEST_F(ParticleTest, EmissionOverTimeFollowsTheRateAndGravityPullsDown) {
  ParticleSystem* p = Make(
      R"("rateOverTime": 60, "looping": true, "startLifetime": [10, 10], "startSpeed": [0, 0], "gravityModifier": 1)");
  env.Step(60);
  // 60 steps are one second, which at 60 per second gives 60 particles. With a lifetime of 10 s
  // none has died yet; the 2 allows for rounding at the first and last step.
  EXPECT_NEAR(p->particleCount(), 60, 2);
  // The start speed is 0, so the drop comes from gravity.
  EXPECT_LT(p->particles().front().position.y, -1);
  EXPECT_TRUE(p->isVisible());
}

TEST_F(ParticleTest, AParticlesOwnColourReachesTheDrawnMaterialWhateverMaterialItHas) {
  // A material made for meshes (no vertex colours), as a level maker would pick it.
  env.WriteContent("materials/Plain.json", R"({"shader": "Unlit", "transparent": true, "color": [1, 1, 1, 1]})");
  // The material file is written before this call loads the scene that names it.
  ParticleSystem* p = Make(R"("rateOverTime": 0, "bursts": [[0, 4]], "startLifetime": [5, 5], "startSpeed": [0, 0],
      "startColor": [1, 0.9, 0.2, 1], "colorOverLifetime": [[1, 1, 1, 1], [1, 1, 1, 0]], "materials": ["Plain"])");
  env.Step(2);
  ASSERT_EQ(p->particleCount(), 4);
  // Points into the frame's own list, so no step may run while it is in use.
  const DrawItem* item = nullptr;
  for (const auto& d : RenderSystem::Get()->frame().views.at(0).transparent)
    if (d.renderer == p) item = &d;
  ASSERT_NE(item, nullptr);
  // Drawn with the material's colour times the vertex colours, which hold the particle's.
  EXPECT_TRUE(item->material->vertexColors);
  EXPECT_EQ(item->material->color, Color(1, 1, 1, 1));
  // The particles' colours travel in the mesh, one per vertex, while the material's colour stays
  // white.
  ASSERT_FALSE(item->mesh->colors.empty());
  const Color c = item->mesh->colors.front();
  // The start colour (1, 0.9, 0.2) times the lifetime gradient, which is white throughout and
  // changes only in alpha, leaves red, green and blue as they were.
  EXPECT_NEAR(c.r, 1, 1e-4);
  EXPECT_NEAR(c.g, 0.9f, 1e-4);
  EXPECT_NEAR(c.b, 0.2f, 1e-4);
  EXPECT_LT(c.a, 1);  // fading over the lifetime
  // The shared material stays as it was for everything else that uses it.
  std::string error;
  // LoadAsset returns a pointer without the asset's type, and static_pointer_cast checks nothing
  // at run time: the type in the cast must match the typeid asked for.
  auto plain = std::static_pointer_cast<Material>(engine().resources().LoadAsset(typeid(Material), "Plain", error));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->vertexColors);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  ParticleSystem* p = Make(R"("rateOverTime": 0, "bursts": [[0, 5]], "randomSeed": 7, "shape": "Sphere")");
  env.Step(3);
  // Copied by value before the second Make loads another scene; p isn't used after that.
  Vector3 first = p->particles()[3].position;
  ParticleSystem* q = Make(R"("rateOverTime": 0, "bursts": [[0, 5]], "randomSeed": 7, "shape": "Sphere")");
  env.Step(3);
  EXPECT_EQ(q->particles()[3].position, first);
}

TEST_F(EngineTest, AScaleTweenReachesItsTargetOnGameTimeAndLeavesOtherAxes) {
  Widget* bar = Widget::Create("Bar");
  bar->transform().SetLocalScale({2, 3, 4});
  // Only x is given a target: 2 runs to 0 over half a second, so it stands at 1 after 15 of the 30
  // steps.
  TweenScale::ScaleX(bar, 0, 0.5f);
  env.Step(15);  // a quarter second
  EXPECT_NEAR(bar->transform().localScale().x, 1, 0.05);
  Time::SetTimeScale(0);
  // A whole second of steps would finish the tween if it ran on real time; at a time scale of 0 it
  // must stay where it is.
  env.Step(60);
  EXPECT_NEAR(bar->transform().localScale().x, 1, 0.05) << "paused with the game";
  Time::SetTimeScale(1);
  // Together with the first 15 steps this makes 35, past the 30 the tween needs. It must then stop
  // exactly on 0 and not run beyond it.
  env.Step(20);
  EXPECT_EQ(bar->transform().localScale(), Vector3(0, 3, 4));
  EXPECT_FALSE(bar->GetComponent<TweenScale>()->isPlaying());
}

TEST_F(EngineTest, TextMeshesLayTheirTextOutAroundTheAnchor) {
  Widget* w = Widget::Create("Label");
  auto* t = w->AddComponent<TextMesh>();
  t->text = "88";
  t->characterSize = 1;
  const Mesh& m = t->mesh();
  // Two characters with four corners each.
  ASSERT_EQ(m.vertices.size(), 8u);
  auto [lo, hi] = m.Bounds();
  // No anchor has been set yet, so this checks the default: the text is centred on the origin.
  EXPECT_NEAR((lo.x + hi.x) / 2, 0, 0.1);
  EXPECT_NEAR((lo.y + hi.y) / 2, 0, 0.25);
  EXPECT_LT(hi.y - lo.y, 1.0f);
  // Setting the field must be enough for the next mesh() to lay the text out again. From the lower
  // left corner the text runs right and up, so its low edges come out near 0.
  t->anchor = TextAnchor::LowerLeft;
  auto [lo2, hi2] = t->mesh().Bounds();
  EXPECT_GE(lo2.x, -0.01f);
  EXPECT_GE(lo2.y, -0.3f);
}

TEST_F(EngineTest, TexturesAndSpritesLoadFromContentWithTheirSettings) {
  // A 2 x 1 picture: red on the left, blue on the right.
  std::vector<std::uint8_t> px{255, 0, 0, 255, 0, 0, 255, 255};
  ASSERT_TRUE(PictureFile::SavePng(env.contentDir() / "textures/Strip.png", 2, 1, px));
  // Shares the picture's base name, which is how the settings find their texture.
  env.WriteContent("textures/Strip.json", R"({"wrapMode": "Clamp", "filterMode": "Point"})");
  ASSERT_TRUE(PictureFile::SavePng(env.contentDir() / "sprites/Icon.png", 2, 1, px));
  // The rect is x, y, width, height in pixels: the right one of Strip's two pixels.
  env.WriteContent("sprites/Part.json", R"({"texture": "Strip", "rect": [1, 0, 1, 1], "border": [0, 0, 0, 0]})");
  auto tex = engine().resources().Load<Texture>("Strip");
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->wrapMode, TextureWrapMode::Clamp);
  EXPECT_EQ(tex->filterMode, FilterMode::Point);
  EXPECT_EQ(tex->GetPixel(0, 0), Color(1, 0, 0, 1));
  auto part = engine().resources().Load<Sprite>("Part");
  ASSERT_TRUE(part);
  // The rect as fractions of the 2 x 1 texture, low corner then high corner: x from 1/2 to 2/2, y
  // from 0 to 1.
  EXPECT_EQ(part->uv(), Vector4(0.5f, 0, 1, 1));
  auto icon = engine().resources().Load<Sprite>("Icon");
  ASSERT_TRUE(icon);
  // Icon has no JSON file beside it, so the sprite covers the whole picture.
  EXPECT_EQ(icon->rect.width, 2);
  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // load below reads it.
  std::ofstream(env.contentDir() / "textures/Broken.png") << "not a picture";
  std::string error;
  EXPECT_EQ(engine().resources().LoadAsset(typeid(Texture), "Broken", error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(EngineTest, MeshFilesAreCheckedBeforeTheyAreUsed) {
  env.WriteContent("meshes/Tri.json", R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 2, 1]})");
  env.WriteContent("meshes/Bad.json", R"({"vertices": [[0,0,0]], "triangles": [0, 1, 2]})");
  std::string error;
  auto m = std::static_pointer_cast<Mesh>(engine().resources().LoadAsset(typeid(Mesh), "Tri", error));
  ASSERT_TRUE(m) << error;
  // The file lists neither submeshes nor normals: all triangles go into one submesh, and each of
  // the three vertices gets a normal.
  EXPECT_EQ(m->subMeshes.size(), 1u);
  EXPECT_EQ(m->normals.size(), 3u);
  EXPECT_EQ(engine().resources().LoadAsset(typeid(Mesh), "Bad", error), nullptr);
  // With a single vertex only index 0 is valid. The error gives the file and the place of the
  // first bad entry, which is position 1 of the triangles.
  EXPECT_NE(error.find("Bad.json: /triangles/1"), std::string::npos) << error;
}

TEST_F(EngineTest, TheSystemFontRastersGlyphsIntoItsAtlas) {
  auto f = Font::Default();
  ASSERT_TRUE(f);
  const Glyph* g = f->GetGlyph(U'W', 32);
  ASSERT_NE(g, nullptr);
  EXPECT_GT(g->width, 10);
  EXPECT_GT(g->advance, 10);
  EXPECT_GT(f->LineHeight(32), 32);
  // Coverage landed in the atlas where the glyph's coordinates point.
  const Texture& a = *f->atlas();
  // Texture coordinates run from 0 to 1, so times the atlas size they give pixels. This is the
  // glyph's middle column, which the loop walks from top to bottom or back.
  int x = static_cast<int>((g->uvMin.x + g->uvMax.x) / 2 * static_cast<float>(a.width()));
  int covered = 0;
  for (int y = static_cast<int>(g->uvMin.y * static_cast<float>(a.height()));
       y < static_cast<int>(g->uvMax.y * static_cast<float>(a.height())); ++y)
    covered += a.GetPixel(x, y).a > 0.5f;
  EXPECT_GT(covered, 0);
}

/// Pixels of `g` in `f`'s atlas with coverage.
int Covered(Font& f, const Glyph& g) {
  // Turns the glyph's coordinates into a pixel rectangle whose upper ends are left out. Only alpha
  // above 0.5 counts, so faint edge pixels drop out.
  const Texture& a = *f.atlas();
  int n = 0;
  for (int y = static_cast<int>(g.uvMin.y * static_cast<float>(a.height()));
       y < static_cast<int>(g.uvMax.y * static_cast<float>(a.height())); ++y)
    for (int x = static_cast<int>(g.uvMin.x * static_cast<float>(a.width()));
         x < static_cast<int>(g.uvMax.x * static_cast<float>(a.width())); ++x)
      n += a.GetPixel(x, y).a > 0.5f;
  return n;
}

TEST_F(EngineTest, AFontAtlasStartsSmallAndDoublesWhenGlyphsFillIt) {
  auto f = Font::Default();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->atlas()->width(), 256) << "a level's texts fit in a small atlas, quick to clear";
  // Glyphs until the atlas is full: it doubles once and starts over.
  const auto first = f->atlasGeneration();
  int size = 30;
  // After each round from A to Z the size goes up by one, so each request is for a glyph not asked
  // for before and takes new room. The bound of 200 ends the loop if the atlas never starts over.
  for (char32_t c = U'A'; f->atlasGeneration() == first && size < 200; c = c == U'Z' ? U'A' : c + 1) {
    ASSERT_NE(f->GetGlyph(c, size), nullptr);
    if (c == U'Z') ++size;
  }
  EXPECT_EQ(f->atlasGeneration(), first + 1);
  EXPECT_EQ(f->atlas()->width(), 512);
  // Starting over drops what was drawn before, so a glyph is fetched afresh and its pixels are
  // counted to see that it really landed in the new atlas.
  const Glyph* g = f->GetGlyph(U'W', 40);
  ASSERT_NE(g, nullptr);
  EXPECT_GT(Covered(*f, *g), 100);

  // A glyph larger than twice the atlas grows it as far as it needs (another font: its own
  // atlas, still small).
  auto bold = Font::Find("DejaVuSans-Bold");
  ASSERT_TRUE(bold);
  ASSERT_EQ(bold->atlas()->width(), 256);
  const Glyph* big = bold->GetGlyph(U'|', 512);
  ASSERT_NE(big, nullptr);
  EXPECT_GT(big->height + 2, 512) << "too tall for a 512 atlas with its border";
  // Going from 256, 512 is still too small for the height plus border, so one request must take it
  // to 1024.
  EXPECT_EQ(bold->atlas()->width(), 1024);
  // That is 25600 pixels, an average of 50 in each of 512 rows.
  EXPECT_GT(Covered(*bold, *big), 512 * 50);
}

}  // namespace

TEST_F(RenderFrameTest, RenderersKeepTheirEnableOrderWhileOthersAreDisabledAndDestroyed) {
  // Empty slots in the list come out as "(gap)", so the comparisons below fail if one is left
  // behind.
  auto names = [] {
    std::vector<std::string> out;
    for (Renderer* r : Renderer::All()) out.push_back(r ? r->widget()->name : "(gap)");
    return out;
  };
  ASSERT_EQ(names(),
            (std::vector<std::string>{"Ground", "A", "B", "Behind", "Hidden layer", "Glass near", "Glass far"}));
  // No step runs between these changes, so the list can't count on a new frame to close its gaps.
  // Without A, Hidden layer and Behind it holds Ground, B, Glass near and Glass far; A then joins
  // at the end, not in its old place.
  Widget::Find("A")->GetComponent<MeshRenderer>()->SetEnabled(false);
  Widget::Find("Hidden layer")->GetComponent<MeshRenderer>()->SetEnabled(false);
  env.engine().DestroyNow(Widget::Find("Behind"));
  Widget::Find("A")->GetComponent<MeshRenderer>()->SetEnabled(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"Ground", "B", "Glass near", "Glass far", "A"}));
  // Disabling one of them after the list was closed up removes just that one.
  Widget::Find("Glass near")->GetComponent<MeshRenderer>()->SetEnabled(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"Ground", "B", "Glass far", "A"}));
  env.Step();
  EXPECT_TRUE(Has(frame().views[0].opaque, "A"));
  EXPECT_FALSE(Has(frame().views[0].transparent, "Glass near"));
}
