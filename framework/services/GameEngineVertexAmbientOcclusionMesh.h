#pragma once
// Shows an object's mesh with baked vertex colours: a copy of the mesh filter's mesh
// (`coloredMesh`) carries `colors`, one per vertex, while the shared mesh (`originalMesh`)
// stays untouched for every other object that uses it. Switching the component off shows the
// original again.
//
// The colours come from the scene (the baker writes them); the coloured copy is made when the
// component is first enabled. They show with a material that multiplies vertex colours
// (`"vertexColors": true`).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <vector>

class GameEngineVertexAmbientOcclusionMesh : public Component {
 public:
  // Fields in declared order.
  /// The copy of `originalMesh` with the colours; made by Refresh.
  std::shared_ptr<Mesh> coloredMesh;
  /// The mesh filter's mesh when the component was first enabled.
  std::shared_ptr<Mesh> originalMesh;
  /// One colour per vertex of `originalMesh`.
  std::vector<Color> colors;

  void SetColors(std::vector<Color> colors_) { colors = std::move(colors_); }
  /// Shows the coloured copy with `colors`, making the copy first when there is none yet (or
  /// always with `newMesh`). Colours that do not match the vertex count are not given to
  /// the copy (a warning says so) and the original stays shown.
  void Refresh(bool newMesh);

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool warnedCount_ = false;
};
