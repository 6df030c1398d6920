#pragma once
// Put beside a UI input field: when the object is made, the field's text is replaced by its
// translation. The input field is the first other component of the object with a text field
// (ReflectedText); an object without one is left alone.

#include "platform/core/Component.h"

class GameEngineLocalizeInputField : public Component {
 public:
  void Awake() override;
};
