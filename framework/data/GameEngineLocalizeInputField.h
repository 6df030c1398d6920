#pragma once
// Put beside a UI input field: when the object is made, the field's text is replaced by its
// translation. An object without an input field is left alone.

#include "platform/core/Component.h"

class GameEngineLocalizeInputField : public Component {
 public:
  void Awake() override;
};
