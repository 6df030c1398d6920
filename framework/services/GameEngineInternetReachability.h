#pragma once
// Whether a network connection exists, asked of the system (an interface other than the
// loopback one up, with a route), never by a request of our own. No part of the game asks it
// yet. On Android this was a class of the Android side; on the desktop the system's interface
// list and route tables answer, so the Android references of that version have no place here.

#include "framework/core/GameEngineSingleton.h"

class GameEngineInternetReachability : public GameEngineSingleton<GameEngineInternetReachability> {
 public:
  /// The system query has been set up (on first use).
  bool isInitializedAndroid = false;

  /// Whether the machine is connected; false, with an error logged, when the system cannot
  /// tell.
  bool IsReachable();
};
