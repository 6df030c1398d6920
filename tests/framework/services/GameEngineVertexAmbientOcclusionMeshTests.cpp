/*
 * Checks that stored vertex colours are shown through a private copy of the object's mesh, never
 * by writing to the mesh it shares with others. One test drives the component from code through
 * refreshes and switching off and on; the other loads a scene and looks at what the mesh filter
 * then holds.
 */
#include "framework/services/GameEngineVertexAmbientOcclusionMesh.h"
#include "platform/core/Widget.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Primitives.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using AmbientOcclusionMeshTest = EngineTest;

std::vector<Color> Greys(std::size_t n) {
  std::vector<Color> c;
  for (std::size_t i = 0; i < n; ++i) c.push_back(Color(0.5f, 0.5f, 0.5f, 1));
  return c;
}

TEST_F(AmbientOcclusionMeshTest, RefreshShowsOneColouredCopyAndLeavesTheSharedMeshAlone) {
  const auto cube = Primitives::Named("Cube");
  Widget* w = Widget::Create("Rock");
  MeshFilter* filter = w->AddComponent<MeshFilter>();
  filter->sharedMesh = cube;
  auto* ao = w->AddComponent<GameEngineVertexAmbientOcclusionMesh>();
  EXPECT_EQ(ao->originalMesh, cube);
  // One colour per vertex; a list of another length is not applied, as the "Stale" object below
  // shows.
  ao->SetColors(Greys(cube->vertices.size()));
  ao->Refresh(false);
  const auto copy = ao->coloredMesh;
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, cube);
  EXPECT_EQ(filter->sharedMesh, copy);
  EXPECT_EQ(copy->colors.size(), cube->vertices.size());
  // The named cube is shared, so colours written to it would appear on other objects using it.
  EXPECT_TRUE(cube->colors.empty());
  // Again without a new mesh: the same copy, with the new colours.
  ao->colors[0] = Color(0.1f, 0.1f, 0.1f, 1);
  ao->Refresh(false);
  EXPECT_EQ(ao->coloredMesh, copy);
  EXPECT_FLOAT_EQ(copy->colors[0].r, 0.1f);
  // Passing true replaces the copy, where false rewrote the colours of the existing one.
  ao->Refresh(true);
  EXPECT_NE(ao->coloredMesh, copy);
  // Off shows the original, on the copy again.
  ao->SetEnabled(false);
  EXPECT_EQ(filter->sharedMesh, cube);
  ao->SetEnabled(true);
  EXPECT_EQ(filter->sharedMesh, ao->coloredMesh);
}

TEST_F(AmbientOcclusionMeshTest, ColoursStoredInTheSceneShowWhenItLoads) {
  nlohmann::json colors = nlohmann::json::array();
  for (int i = 0; i < 24; ++i) colors.push_back("#808080");
  nlohmann::json scene = {
      {"objects",
       {{{"name", "Rock"},
         {"components",
          {{{"type", "MeshFilter"}, {"mesh", "Cube"}},
           {{"type", "GameEngineVertexAmbientOcclusionMesh"}, {"colors", colors}}}}},
        {{"name", "Stale"},
         {"components",
          {{{"type", "MeshFilter"}, {"mesh", "Cube"}},
           {{"type", "GameEngineVertexAmbientOcclusionMesh"}, {"colors", {"#808080", "#808080"}}}}}}}}};
  // Ties the 24 colours above to the cube: with another vertex count "Rock" would be as mismatched
  // as "Stale", which has 2 colours.
  ASSERT_EQ(Primitives::Named("Cube")->vertices.size(), 24u);
  env.LoadSceneText("Baked", scene.dump());
  const Mesh* shown = Widget::Find("Rock")->GetComponent<MeshFilter>()->sharedMesh.get();
  ASSERT_NE(shown, Primitives::Named("Cube").get());
  ASSERT_EQ(shown->colors.size(), 24u);
  // Hex 80 is 128, so the channel is 128 / 255, about 0.502.
  EXPECT_NEAR(shown->colors[5].g, 128 / 255.0f, 1e-3);
  // Colours from an older mesh do not fit: the object shows its mesh as it is.
  EXPECT_EQ(Widget::Find("Stale")->GetComponent<MeshFilter>()->sharedMesh, Primitives::Named("Cube"));
}

}  // namespace
