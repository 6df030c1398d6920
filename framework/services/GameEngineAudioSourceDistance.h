#pragma once
// Turns the audio source of its object down with distance from a listening point (the main
// camera, or a target object), by hand: full `volume` up to minDistance, silence from
// maxDistance, linear between. The source itself is made fully non-spatial.
//
// A minDistance equal to (or above) maxDistance is a hard cut-off at minDistance; with the main
// camera as target and no main camera, the distance is measured from the world origin.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/render/Camera.h"

class GameEngineAudioSourceDistance : public Component {
 public:
  // Fields in declared order; the first five are set per placed object.
  /// Volume at or inside minDistance, 0..1.
  float volume = 1;
  bool useMainCameraAsTarget = true;
  /// The listening point when the main camera is not used (the origin when missing).
  Ref<Widget> target;
  /// World units: full volume up to here.
  float minDistance = 1;
  /// World units: silence from here.
  float maxDistance = 10;
  /// Found when the component first runs.
  Ref<AudioSource> audioSource;
  Ref<Camera> mainCamera;

  /// The distance factor: 1 up to minDistance, 0 from maxDistance, linear between.
  static float Factor(float distance, float minDistance, float maxDistance);

  void Start() override;
  void Update() override;
};
