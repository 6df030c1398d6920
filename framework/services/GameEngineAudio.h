#pragma once
// The game's sound service: the two mute switches of the options menu (kept in the storage
// document), the background music on a primary channel fed from a pool of tracks (a random
// next track each time one ends, volume changes faded), and one-shot sounds, the UI click
// above all. Made once from the template "GameEngineAudio", which carries the two music
// channels with their sources, the UI source, the click sound and the music pool.
//
// The service never stops or starts music when a switch changes: the options menu does.
// Fades run on real time, so the pause menu (time scale 0) can dim the music.

#include "framework/core/GameEngineSingleton.h"
#include "framework/core/RecordCodec.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

/// One music channel and its fade.
struct GameEngineAudioBackground {
  Ref<AudioSource> audioSource;
  /// A fade is running.
  bool audioFade = false;
  /// The volume the fade ends at, 0..1.
  float audioFadeTarget = 0;
  /// Speed factor: a fade covers its whole distance in 1 / audioFadeTime seconds.
  float audioFadeTime = 1;
  /// The fade raises the volume.
  bool audioFadeUp = false;
  /// Target volume minus the volume at the fade's start.
  float audioFadeDiff = 0;
  /// The channel is meant to play: the service keeps it fed with tracks.
  bool isPlaying = false;
  /// The volume last asked for through SetBackgroundMusicVolume (the menus' 1 or the
  /// levels' 0.3), below 0 while none was: each new pool track fades to it rather than to
  /// its own pool volume, so a track change keeps the music as loud as it was set.
  float requestedVolume = -1;
};

/// A track of the music pool and the volume it plays at (0..1).
struct GameEngineAudioPoolEntry {
  std::shared_ptr<AudioClip> audioClip;
  float volume = 1;
};

template <>
struct RecordFields<GameEngineAudioBackground> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("audioSource", &GameEngineAudioBackground::audioSource);
    v("audioFade", &GameEngineAudioBackground::audioFade);
    v("audioFadeTarget", &GameEngineAudioBackground::audioFadeTarget);
    v("audioFadeTime", &GameEngineAudioBackground::audioFadeTime);
    v("audioFadeUp", &GameEngineAudioBackground::audioFadeUp);
    v("audioFadeDiff", &GameEngineAudioBackground::audioFadeDiff);
    v("isPlaying", &GameEngineAudioBackground::isPlaying);
  }
};

template <>
struct RecordFields<GameEngineAudioPoolEntry> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("audioClip", &GameEngineAudioPoolEntry::audioClip);
    v("volume", &GameEngineAudioPoolEntry::volume);
  }
};

class GameEngineAudio : public GameEngineSingleton<GameEngineAudio> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineAudio"};

  // Fields in declared order.
  /// Every sound is muted (read and written through muteAllAudio).
  bool _muteAllAudio = false;
  /// The music is muted (read and written through muteMusic).
  bool _muteMusic = false;
  /// The music channel the game uses.
  GameEngineAudioBackground audioBackgroundPrimary;
  /// A second music channel, kept in reserve (this game plays nothing on it).
  GameEngineAudioBackground audioBackgroundSecondary;
  /// The UI click.
  std::shared_ptr<AudioClip> clickSound;
  /// The music pool.
  std::vector<GameEngineAudioPoolEntry> audioSourceBackgrounds;
  /// Pool entry now on the primary channel; -1 for none.
  std::int32_t audioSourceBackgroundsIndex = -1;
  /// Source for UI sounds.
  Ref<AudioSource> audioSourceUI;
  /// The listener standing for the player (set by GameEngineAudioSetAudioListener).
  Ref<AudioListener> audioListener;

  // Switches.
  bool muteAllAudio() const { return _muteAllAudio; }
  /// Stores the flag, sets the master volume to 0 (muted) or 1 and writes "MuteAllAudio"
  /// into the storage document (without saving).
  void SetMuteAllAudio(bool muted);
  bool muteMusic() const { return _muteMusic; }
  /// Stores the flag and writes "MuteMusic" into the storage document; the music goes on.
  void SetMuteMusic(bool muted);
  /// Neither switch is on.
  bool canPlayBackgroundMusic() const { return !_muteAllAudio && !_muteMusic; }
  /// Sets the master volume again from muteAllAudio.
  void ApplyAudioSettings();

  // Music.
  /// Cancels a pending delayed stop of the primary channel; then, with neither switch on and
  /// the primary channel silent (or `restartIfAlreadyPlaying`), PlayNextBackgroundMusic.
  void PlayBackgroundMusic(bool restartIfAlreadyPlaying, std::shared_ptr<AudioClip> nextAudioClip = nullptr);
  /// Plays `nextAudioClip` once at volume 1, or a random pool track faded to its volume, or
  /// (empty pool) the primary source's own clip; the primary channel is then feeding.
  void PlayNextBackgroundMusic(std::shared_ptr<AudioClip> nextAudioClip = nullptr);
  /// Plays `audioClip` once on `audioBackground` (checks no switch, sets no isPlaying).
  void PlayBackgroundMusic(GameEngineAudioBackground& audioBackground, std::shared_ptr<AudioClip> audioClip);
  /// Stops the channel of `audioSource` (the primary one for none) and cancels its delayed stop.
  void StopBackgroundMusic(AudioSource* audioSource = nullptr);
  void StopPrimaryBackgroundMusic();
  void StopSecondaryBackgroundMusic();
  /// Whether the channel's source really plays (the primary one for none).
  bool IsBackgroundMusicPlaying(AudioSource* audioSource = nullptr) const;
  /// With the primary channel feeding: stops it and starts a new track.
  void RestartAudio();
  /// A `fadeTime` of 0 sets the volume at once; otherwise fades to `volume` at speed `fadeTime`.
  /// The channel's next tracks play at this volume too.
  void SetBackgroundMusicVolume(float volume, float fadeTime, AudioSource* source = nullptr);
  /// The primary source's volume now.
  float GetBackGroundMusicVolume() const;

  // Sounds.
  /// Plays `clip` once on the UI source (`useUIAudioSource`) or from a temporary source at the
  /// listener, at `volume`; the time scale is 1 during the call and restored after it.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, bool useUIAudioSource, float volume);
  /// Plays `clip` once from a temporary source at `position` (world units).
  void PlayOneShot(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume);
  /// The click: at once from the listener (`forceImmediately`), else one frame later on the UI source.
  void Click(bool forceImmediately = false);
  /// Plays one of `clips`, drawn uniformly, once on `audioSource`.
  void PlayRandomClip(const std::vector<std::shared_ptr<AudioClip>>& clips, AudioSource* audioSource);

  void Awake() override;
  void Update() override;

 private:
  GameEngineAudioBackground& ChannelOf(AudioSource* source);
  void StopChannel(GameEngineAudioBackground& channel);
  void FadeStep(GameEngineAudioBackground& channel);
  void FadeTo(GameEngineAudioBackground& channel, float volume, float fadeTime);
  /// The volume a new track of the pool entry `index` plays at on `channel`.
  float TrackVolume(const GameEngineAudioBackground& channel, std::int32_t index) const;
  Vector3 ListenerPosition() const;
  std::mt19937 random_{20240517u};
};
