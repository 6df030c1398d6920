#pragma once
// Removes scene objects when they are created, depending on the build or the graphics
// quality. Each acts once, in its Awake.
//
//   GameEngineDestroy          destroys its object in a non-debug build when `ifNonDebug` is
//                              set (the other flags concern an editor and have no effect)
//   GameEngineDestroyOnAwake   destroys its object
//   GameEngineDestroyTimed     after `timeOut` seconds of game time switches its object off
//                              (`deactivateOnly`) or destroys it, moving the children out
//                              first with `detachChildren`
//   GameEngineDestroyObjectOnQuality      outside the quality levels minimum..maximum
//                              (both included) switches its object off (`justDisable`) or
//                              destroys it
//   GameEngineDestroyComponentsOnQuality  outside them switches the listed lights off
//                              (`justDisable`; other kinds cannot be switched off and log an
//                              error) or destroys the listed components

#include "framework/services/QualityLevel.h"
#include "platform/core/Component.h"

#include <vector>

class GameEngineDestroy : public Component {
 public:
  bool ifEditor = false;
  bool ifRuntime = false;
  bool ifDebug = false;
  bool ifNonDebug = false;
  void Awake() override;
};

class GameEngineDestroyOnAwake : public Component {
 public:
  void Awake() override;
};

class GameEngineDestroyTimed : public Component {
 public:
  /// Seconds of game time before DestroyNow.
  float timeOut = 1;
  bool detachChildren = false;
  bool deactivateOnly = false;
  void Awake() override;
  void DestroyNow();
  /// Cancels a pending DestroyNow and starts the wait again.
  void Reset();
};

class GameEngineDestroyObjectOnQuality : public Component {
 public:
  QualityLevel minimumQualityLevel = QualityLevel::Low;
  QualityLevel maximumQualityLevel = QualityLevel::High;
  bool justDisable = false;
  void Awake() override;
};

class GameEngineDestroyComponentsOnQuality : public Component {
 public:
  QualityLevel minimumQualityLevel = QualityLevel::Low;
  QualityLevel maximumQualityLevel = QualityLevel::High;
  bool justDisable = false;
  /// Scene data picks each by type: {"ref": "Sun", "component": "Light"}.
  std::vector<Ref<Component>> components;
  void Awake() override;
};
