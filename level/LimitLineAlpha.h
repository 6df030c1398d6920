#pragma once
// Keeps a UI line no more opaque than its fainter end: at the end of every frame the line's
// alpha becomes the smallest of its own and its two end images'. It never grows back by itself.

#include "platform/core/Component.h"

class GameEngineUILineConnection;
class Image;

class LimitLineAlpha : public Component {
 public:
  Ref<GameEngineUILineConnection> connection;
  Ref<Image> leftImage;
  Ref<Image> rightImage;

  void Awake() override;
  void LateUpdate() override;
};
