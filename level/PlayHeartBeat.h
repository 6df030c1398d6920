#pragma once
// Target of an animation event that plays the level's heartbeat at the main camera.

#include "platform/core/Component.h"

class Global;

class PlayHeartBeat : public Component {
 public:
  Ref<Global> global;
  void PlayHeartBeatSound();
  void Awake() override;
};
