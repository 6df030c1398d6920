#pragma once
// The picture of a conveyor belt: its material's texture scrolls by a fixed step each frame,
// also while the game is paused. The belt carries nothing by itself.

#include "platform/core/Component.h"

#include <memory>

class Material;

class ConveyorBelt : public Component {
 public:
  std::shared_ptr<Material> beltMaterial;

  void Awake() override;
  void Update() override;
};
