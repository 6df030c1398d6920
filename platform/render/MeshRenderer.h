#pragma once
// Draws the mesh of the object's MeshFilter with its materials.

#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

class MeshRenderer : public Renderer {
 public:
  bool GetGeometry(RenderGeometry& out) override;

 private:
  Ref<MeshFilter> filter_;
};
