#pragma once
// A background cloud drifting right at its own speed (0.1 to 0.3 units per second, drawn when
// it is created). Once it has left the view on the right it re-enters at the left border.

#include "platform/core/Component.h"

class Camera;
class Renderer;

class Cloud : public Component {
 public:
  /// The drift, units per second.
  Vector3 move{0, 0, 0};
  Ref<Renderer> renderer;
  Ref<Camera> camera;

  /// The width the main camera sees at the cloud's depth.
  float VisibleWidth() const;

  void Awake() override;
  void Start() override;
  void Update() override;
};
