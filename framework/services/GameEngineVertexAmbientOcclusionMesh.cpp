#include "framework/services/GameEngineVertexAmbientOcclusionMesh.h"

#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/render/MeshFilter.h"

// Only the colours are scene data: the two meshes are made when the object is (a written-out
// copy would name a mesh no content folder holds).
REGISTER_COMPONENT(GameEngineVertexAmbientOcclusionMesh) {
  t.Field("colors", &GameEngineVertexAmbientOcclusionMesh::colors);
  t.Operation("Refresh", &GameEngineVertexAmbientOcclusionMesh::Refresh);
}

void GameEngineVertexAmbientOcclusionMesh::OnEnable() {
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter) return;
  if (!originalMesh) originalMesh = filter->sharedMesh;
  if (coloredMesh)
    filter->sharedMesh = coloredMesh;
  else if (!colors.empty())
    // Colours stored in the scene: the copy that shows them is made here.
    Refresh(false);
}

void GameEngineVertexAmbientOcclusionMesh::OnDisable() {
  if (MeshFilter* filter = GetComponent<MeshFilter>()) filter->sharedMesh = originalMesh;
}

void GameEngineVertexAmbientOcclusionMesh::Refresh(bool newMesh) {
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter) return;
  if (!originalMesh) return;
  if (colors.size() != originalMesh->vertices.size()) {
    if (!warnedCount_)
      Log::Warning("GameEngineVertexAmbientOcclusionMesh: {} has {} colours for {} vertices; bake it again",
                   widget()->name, colors.size(), originalMesh->vertices.size());
    warnedCount_ = true;
    return;
  }
  if (!coloredMesh || coloredMesh == originalMesh || newMesh) {
    coloredMesh = std::make_shared<Mesh>(*originalMesh);
    coloredMesh->name = originalMesh->name + " (AO)";
  }
  coloredMesh->colors = colors;
  coloredMesh->MarkChanged();
  filter->sharedMesh = coloredMesh;
}
