#pragma once
// A sound emitter on an object: one main clip (Play/Pause/Stop, optionally looping) and any
// number of overlapping one-shots (PlayOneShot). Every field can change while it plays and
// takes effect in the same frame.
//
// A source costs nothing while silent: it holds one of the mixer's voices only while it
// plays, so hundreds of critters can each carry one. When more sources play than there are
// voices, the least audible ones play on silently (their position keeps running) until a
// voice is free again.
//
// Audio runs on real time: a time scale of 0 does not stop it; the application's pause
// (window in the background) pauses every source.

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <memory>
#include <vector>

struct AudioPlayback;

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  /// The main clip that Play starts.
  std::shared_ptr<AudioClip> clip;
  /// The main clip starts over when it ends.
  bool loop = false;
  /// 0..1.
  float volume = 1.0f;
  /// Playback speed factor (0.5 one octave down, 2 one octave up).
  float pitch = 1.0f;
  /// 0: heard the same everywhere (UI, music); 1: placed in the world, panned and quieter
  /// with distance; values between mix both.
  float spatialBlend = 0.0f;
  /// World units: full volume up to here; beyond, the volume falls as minDistance / distance.
  float minDistance = 1.0f;
  /// World units: the volume falls no further beyond this distance.
  float maxDistance = 500.0f;
  /// Play the main clip when the source is switched on.
  bool playOnAwake = true;
  /// Silent, but everything keeps running.
  bool mute = false;

  /// Starts the main clip from its beginning (again, when it was playing).
  void Play();
  /// Holds the main clip and one-shots where they are.
  void Pause();
  void UnPause();
  /// Ends the main clip and every one-shot.
  void Stop();
  /// Plays `sound` once on top of whatever plays, at `volumeScale` times the volume.
  void PlayOneShot(std::shared_ptr<AudioClip> sound, float volumeScale = 1.0f);
  /// True while the main clip or a one-shot plays (false while paused).
  bool isPlaying() const;
  /// Position in the main clip, seconds.
  float time() const;
  void SetTime(float seconds);

  /// Plays `sound` once from a temporary 3D source at `position` (world units).
  static void PlayClipAtPoint(std::shared_ptr<AudioClip> sound, const Vector3& position, float volume = 1.0f);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  AudioPlayback* main_ = nullptr;          // the main clip's playback, owned by the system
  std::vector<AudioPlayback*> playbacks_;  // main and one-shots
};
