/*
 * Builds a small tree of renderers and checks how GameEngineMaterialReplacer swaps their materials
 * and puts them back. Replace goes through the renderers below a root, assigns the given material
 * or a textured variant of it, and returns nodes that pair a renderer with its former material.
 * ReplaceReset needs those nodes to undo the swap, so a caller has to keep them until then.
 * Materials are compared by pointer, which tells a shared material from an equal copy.
 */
#include "framework/services/GameEngineMaterialReplacer.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Widget.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// A null texture is allowed and makes a material without one, which the replacer treats
// differently from a textured one.
std::shared_ptr<Material> MakeMaterial(const std::string& name, std::shared_ptr<Texture> texture) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->mainTexture = std::move(texture);
  return m;
}

// A root with three mesh renderers below it: Rock and Pebble share one texture (through two
// materials), Bark has its own; a skinned Figure; a switched-off Hidden one.
class MaterialReplacerTest : public EngineTest {
 protected:
  // The order of creation matters: the tests expect the nodes as Rock, Pebble, Bark and Figure,
  // and the shared replacement is named after Rock because it comes first.
  void SetUp() override {
    stone = std::make_shared<Texture>(2, 2);
    wood = std::make_shared<Texture>(2, 2);
    ghost = MakeMaterial("Ghost", nullptr);
    // Lets a test see that a material made from this one carries its settings over and not just
    // its name.
    ghost->transparent = true;
    root = Widget::Create("Root");
    rock = AddMesh("Rock", MakeMaterial("Rock", stone));
    pebble = AddMesh("Pebble", MakeMaterial("Pebble", stone));
    bark = AddMesh("Bark", MakeMaterial("Bark", wood));
    Widget* figure = Widget::Create("Figure");
    figure->transform().SetParent(&root->transform());
    skinned = figure->AddComponent<SkinnedMeshRenderer>();
    skinned->sharedMesh = Primitives::Cube();
    skinned->SetSharedMaterial(MakeMaterial("Skin", nullptr));
    // Hidden shares its texture with Bark, so being switched off is what sets it apart from a
    // renderer that gets replaced.
    hidden = AddMesh("Hidden", MakeMaterial("Hidden", wood));
    hidden->widget()->SetActive(false);
  }
  // Hangs a new cube under root, so root must exist before the first call. The returned pointer is
  // for looking only; the fixture never deletes it.
  MeshRenderer* AddMesh(const std::string& name, std::shared_ptr<Material> m) {
    Widget* w = Widget::Create(name);
    w->transform().SetParent(&root->transform());
    w->AddComponent<MeshFilter>()->sharedMesh = Primitives::Cube();
    MeshRenderer* r = w->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(m));
    return r;
  }

  std::shared_ptr<Texture> stone, wood;
  std::shared_ptr<Material> ghost;
  Widget* root = nullptr;
  MeshRenderer *rock = nullptr, *pebble = nullptr, *bark = nullptr, *hidden = nullptr;
  SkinnedMeshRenderer* skinned = nullptr;
};

TEST_F(MaterialReplacerTest, WithTheirOwnTexturesRenderersThatShareATextureShareOneReplacement) {
  // Holding the old material here keeps it alive and lets the node be checked for the very same
  // object.
  const auto before = rock->sharedMaterial();
  auto nodes = GameEngineMaterialReplacer::Replace(root, ghost, true);
  // Mesh renderers first (the switched-off one left out), then the skinned one.
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].meshRenderer.Get(), rock);
  EXPECT_EQ(nodes[2].meshRenderer.Get(), bark);
  EXPECT_EQ(nodes[3].skinnedMeshRenderer.Get(), skinned);
  EXPECT_EQ(nodes[0].material, before);
  // Two textures, two new materials: Rock and Pebble share theirs.
  std::set<Material*> made{rock->sharedMaterial().get(), pebble->sharedMaterial().get(), bark->sharedMaterial().get()};
  EXPECT_EQ(made.size(), 2u);
  EXPECT_EQ(rock->sharedMaterial(), pebble->sharedMaterial());
  // The name joins that of the given material with Rock, the first user of the texture. Pebble
  // holds the same object and so shows the same name.
  EXPECT_EQ(rock->sharedMaterial()->name, "Ghost_Rock");
  EXPECT_EQ(rock->sharedMaterial()->mainTexture, stone);
  EXPECT_TRUE(rock->sharedMaterial()->transparent);
  EXPECT_EQ(bark->sharedMaterial()->mainTexture, wood);
  // Without a texture the material itself is used; the given material is never changed.
  EXPECT_EQ(skinned->sharedMaterial(), ghost);
  EXPECT_EQ(ghost->mainTexture, nullptr);
  EXPECT_EQ(hidden->sharedMaterial()->name, "Hidden");
}

TEST_F(MaterialReplacerTest, WithoutTexturesEveryRendererGetsTheMaterialAndResetUndoesIt) {
  const auto rockBefore = rock->sharedMaterial(), skinBefore = skinned->sharedMaterial();
  auto nodes = GameEngineMaterialReplacer::Replace(root, ghost, false);
  // With the last argument false no variants are made: the textured renderers get the very object
  // passed in and lose their own texture.
  EXPECT_EQ(rock->sharedMaterial(), ghost);
  EXPECT_EQ(bark->sharedMaterial(), ghost);
  EXPECT_EQ(skinned->sharedMaterial(), ghost);
  GameEngineMaterialReplacer::ReplaceReset(root, nodes);
  EXPECT_EQ(rock->sharedMaterial(), rockBefore);
  EXPECT_EQ(skinned->sharedMaterial(), skinBefore);
  EXPECT_EQ(pebble->sharedMaterial()->name, "Pebble");
  // A renderer destroyed in between is skipped.
  nodes = GameEngineMaterialReplacer::Replace(root, ghost, false);
  // The node for Bark now refers to a renderer that is gone, while the nodes around it are still
  // valid.
  DestroyImmediate(bark->widget());
  GameEngineMaterialReplacer::ReplaceReset(root, nodes);
  EXPECT_EQ(rock->sharedMaterial(), rockBefore);
}

TEST_F(MaterialReplacerTest, ExcludedObjectsKeepTheirMaterial) {
  // There are two ways to exclude an object: this marker component on the widget, or a place in
  // the list passed to Replace.
  pebble->widget()->AddComponent<GameEngineMaterialReplacerExclude>();
  const std::vector<Widget*> exclude{bark->widget()};
  auto nodes = GameEngineMaterialReplacer::Replace(root, ghost, false, &exclude);
  // Four active renderers less the two excluded ones leave Rock and the skinned Figure; excluded
  // ones get no node, so a reset would not touch them either.
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(rock->sharedMaterial(), ghost);
  EXPECT_EQ(pebble->sharedMaterial()->name, "Pebble");
  EXPECT_EQ(bark->sharedMaterial()->name, "Bark");
}

}  // namespace
