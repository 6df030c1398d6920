#pragma once
// Built-in meshes, known to every engine by name ("Cube", "Sphere", "Capsule", "Cylinder",
// "Plane", "Quad"), as in scene data `"mesh": "Cube"`. Sizes follow the usual conventions: a
// unit cube, a sphere of diameter 1, a capsule 2 high and 1 wide, a cylinder 2 high, a
// 10 x 10 plane facing up, a 1 x 1 quad facing the camera (-z).
//
// Other meshes load from "meshes/<Name>.json" (the mesh file format of docs/animation.md).

#include "platform/render/Mesh.h"

#include <memory>
#include <string>

class Primitives {
 public:
  static std::shared_ptr<Mesh> Cube();
  static std::shared_ptr<Mesh> Sphere(int segments = 24, int rings = 16);
  static std::shared_ptr<Mesh> Capsule(int segments = 20, int rings = 8);
  static std::shared_ptr<Mesh> Cylinder(int segments = 24);
  static std::shared_ptr<Mesh> Plane();
  static std::shared_ptr<Mesh> Quad();
  /// The built-in mesh of that name, made once per run; null for other names.
  static std::shared_ptr<Mesh> Named(const std::string& name);
  /// Reads the JSON mesh format above; false with `error` set.
  static bool ReadJson(const std::string& text, Mesh& mesh, std::string& error);
};
