#pragma once
// Put beside a UI label: when the object is made, the label's text is replaced by its
// translation (GameEngineLocalization::Translate without parameters). An object without a
// label is left alone.

#include "platform/core/Component.h"

class GameEngineLocalizeText : public Component {
 public:
  void Awake() override;
};
