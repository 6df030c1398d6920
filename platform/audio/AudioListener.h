#pragma once
// The player's ears: the mix is heard from this object's position and orientation (usually
// the main camera). One listener is heard at a time: the one named by
// AudioSystem::SetListener, else the one enabled last, else the main camera, else the world
// origin. The master volume belongs to the whole game, not to one listener.

#include "platform/core/Component.h"

class AudioListener : public Component {
 public:
  /// Master volume of everything heard, 0..1 (1 when the engine starts).
  static float volume();
  static void SetVolume(float v);

  void OnEnable() override;
  void OnDisable() override;
};
