#pragma once
// The busy indicator a menu shows over itself (GameEngineMenu::ShowSpinner), made from the
// template "GameEnginePanelSpinner": a label and a picture that turns once a second.

#include "platform/core/Component.h"

#include <cstdint>

class Canvas;
class Image;
class Text;

class GameEnginePanelSpinner : public Component {
 public:
  Ref<Text> labelText;
  Ref<Image> image;
  /// Drawing order of its canvas over the menu; 0 keeps the parent's.
  std::int32_t sortOrder = 200;
  Ref<Canvas> canvas;

  void Awake() override;
  void Update() override;
};
