#include "tests/platform/physics/PhysicsTestSupport.h"

REGISTER_COMPONENT(ContactRecorder) {}

std::shared_ptr<Mesh> UpwardQuad(float h, const std::string& name) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  // With +z away from the viewer, (p1 − p0) × (p2 − p0) of these corners points to +y.
  m->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  m->subMeshes = {{0, 1, 2, 0, 2, 3}};
  return m;
}
