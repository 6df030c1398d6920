/*
 * Supplies the filter's mesh as geometry, finding the filter on demand and returning false when
 * there are no vertices.
 */
#include "platform/render/MeshRenderer.h"

REGISTER_COMPONENT(MeshRenderer) { t.Base<Renderer>(); }

bool MeshRenderer::GetGeometry(RenderGeometry& out) {
  if (!filter_) filter_ = GetComponent<MeshFilter>();
  MeshFilter* f = filter_.Get();
  if (!f || !f->sharedMesh || f->sharedMesh->vertices.empty()) return false;
  out.mesh = f->sharedMesh.get();
  return true;
}
