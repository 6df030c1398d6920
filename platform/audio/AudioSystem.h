#pragma once
// The mixer behind every AudioSource: OpenAL Soft, driven once per frame from the main thread.
//
// Each frame (EndFrame) it follows the listener, hands the mixer's voices to the most audible
// playing sounds (a sound without a voice plays on silently, its position running, until one
// is free), applies volume, pitch and placement, and tops up the music streams.
//
// Headless runs (EngineOptions::headless) mix through OpenAL Soft's loopback device in step
// with the frames: each frame renders exactly the sample frames of its unscaled time (the
// fraction carried to the next), so a run's sound is as reproducible as the run. The mix can
// be read back (lastFrame, capture) and written to a WAV file (EngineOptions::audioOutFile,
// the command line's --audio-out); such a run sets up none of OpenAL Soft's device backends,
// so it talks to no sound server. A window run opens the default device (or the one named by
// EngineOptions::audioDevice); without one the game runs on silently after one warning (the
// sound libraries' own messages held back unless ALSOFT_LOGLEVEL is set), and every source
// keeps its state.

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioClip;
class AudioListener;
class AudioSource;
class Engine;
struct AudioPlayback;

/// What one sound is doing now (tests and tools read it).
struct AudioPlaybackInfo {
  std::string clip;
  const AudioSource* source = nullptr;  ///< null for PlayClipAtPoint
  bool oneShot = false;
  bool loop = false;
  bool paused = false;
  /// Holds a mixer voice (is heard) rather than playing on silently.
  bool voiced = false;
  /// Volume before the listener's master volume: source volume x one-shot scale x distance.
  float gain = 0;
  float pitch = 1;
  float spatialBlend = 0;
  Vector3 position{0};
  /// Seconds into the clip.
  double time = 0;
};

class AudioSystem : public EngineSystem {
 public:
  /// Mix rate of the headless loopback device, sample frames per second.
  static constexpr int kSampleRate = 44100;
  /// Most mixer voices used at once.
  static constexpr int kMaxVoices = 128;
  /// A music stream keeps this many chunks queued...
  static constexpr int kStreamBuffers = 5;
  /// ...of this many sample frames each (about 93 ms at 44.1 kHz).
  static constexpr int kStreamBufferFrames = 4096;

  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  /// The running engine's audio system; null when there is no engine.
  static AudioSystem* Get();

  /// A device (real or loopback) mixes the sound; false: silent, state only.
  bool hasDevice() const;
  bool loopback() const;
  int voicesInUse() const;
  /// Times a stream ran dry before it had ended.
  int underruns() const { return underruns_; }

  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float v);

  /// Names the listener heard from (null: the one enabled last, else the main camera).
  void SetListener(AudioListener* listener);
  /// The listener heard now; null when the main camera or the origin stands in.
  AudioListener* listener() const;
  void ListenerEnabled(AudioListener* l, bool enabled);

  std::vector<AudioPlaybackInfo> Playbacks() const;

  /// Interleaved stereo 16-bit samples mixed in the last frame (headless).
  const std::vector<std::int16_t>& lastFrame() const { return lastFrame_; }
  /// Keeps every mixed sample from now on (headless), readable through captured().
  void SetCapture(bool on);
  const std::vector<std::int16_t>& captured() const { return captured_; }
  /// Whether the mix is being written to the options' audioOutFile.
  bool writingMix() const;
  /// Sample frames mixed since the start (headless).
  std::uint64_t mixedFrames() const { return mixedFrames_; }
  /// Seconds of sound queued for the least supplied playing stream after the last top-up;
  /// -1 when no stream plays.
  double minStreamBuffered() const { return minStreamBuffered_; }

  /// One frame's work on the main thread: listener, voices, parameters, stream top-up.
  void Sync();
  /// Headless: mixes `seconds` of sound (carrying the fraction of a sample frame).
  void Mix(double seconds);
  /// After `seconds` of sound: ends finished sounds, moves silent ones on.
  void Advance(double seconds);

  void EndFrame() override;
  void ApplicationPause(bool paused) override;
  void ApplicationQuit() override;

  // Used by AudioSource.
  AudioPlayback* Start(AudioSource* owner, std::shared_ptr<AudioClip> clip, bool oneShot, float volumeScale);
  AudioPlayback* StartAt(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume);
  void Stop(AudioPlayback* p);
  void StopAll(AudioSource* owner);
  void SetPaused(AudioPlayback* p, bool paused);
  void Seek(AudioPlayback* p, double seconds);
  static bool IsPlaying(const AudioPlayback* p);
  static double TimeOf(const AudioPlayback* p);

 private:
  struct Impl;
  /// Takes a playback's settings from its source and works out its volume and direction.
  void Place(AudioPlayback* p);
  void Detach(AudioPlayback* p);
  void Release(AudioPlayback* p);
  void AssignVoices();
  bool GiveVoice(AudioPlayback* p);
  void Apply(AudioPlayback* p);
  void Refill(AudioPlayback* p, bool measure);
  void CheckDevice();
  void LoseDevice(const std::string& why);

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<AudioPlayback>> playbacks_;
  std::uint64_t nextId_ = 1;
  bool appPaused_ = false;
  float masterVolume_ = 1.0f;
  int underruns_ = 0;
  double minStreamBuffered_ = -1;

  Ref<AudioListener> explicitListener_;
  std::vector<Ref<AudioListener>> listeners_;  // enabled ones, in the order they were enabled
  Vector3 listenerPosition_{0};
  Quaternion listenerRotation_{1, 0, 0, 0};

  double mixClock_ = 0;  // unscaled seconds mixed, as asked
  std::uint64_t mixedFrames_ = 0;
  std::vector<std::int16_t> lastFrame_;
  std::vector<std::int16_t> captured_;
  bool capture_ = false;
  std::vector<std::int16_t> scratch_;
};
