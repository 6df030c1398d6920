/*
 * Keeps the primary music channel supplied with tracks and steps the volume fades once per frame.
 * The channel's isPlaying is the wish to have music, while the source's isPlaying() is what really
 * sounds; Update compares the two and starts a random pool track when the wish outlives the clip.
 * Music volume changes go through FadeTo, which either sets the volume or records a fade that
 * FadeStep carries out over the next frames. The mute switches are checked only when
 * PlayBackgroundMusic is called without a channel.
 */
#include "framework/services/GameEngineAudio.h"

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineAudio) {
  t.Field("_muteAllAudio", &GameEngineAudio::_muteAllAudio);
  t.Field("_muteMusic", &GameEngineAudio::_muteMusic);
  t.Field("audioBackgroundPrimary", &GameEngineAudio::audioBackgroundPrimary);
  t.Field("audioBackgroundSecondary", &GameEngineAudio::audioBackgroundSecondary);
  t.Field("clickSound", &GameEngineAudio::clickSound);
  t.Field("audioSourceBackgrounds", &GameEngineAudio::audioSourceBackgrounds);
  t.Field("audioSourceBackgroundsIndex", &GameEngineAudio::audioSourceBackgroundsIndex);
  t.Field("audioSourceUI", &GameEngineAudio::audioSourceUI);
  t.Field("audioListener", &GameEngineAudio::audioListener);
  t.Operation("StopPrimaryBackgroundMusic", &GameEngineAudio::StopPrimaryBackgroundMusic);
  t.Operation("StopSecondaryBackgroundMusic", &GameEngineAudio::StopSecondaryBackgroundMusic);
  t.Operation("RestartAudio", &GameEngineAudio::RestartAudio);
  t.Operation("ApplyAudioSettings", &GameEngineAudio::ApplyAudioSettings);
  t.Operation("Click", &GameEngineAudio::Click);
}

[[maybe_unused]] static const int kAudioBringUp =
    GameEngine::RegisterService(GameEngine::Service::Audio, [] { GameEngineAudio::Initialize(); });

// ---------------------------------------------------------------------------------------
// Making the service

void GameEngineAudio::Awake() {
  GameEngineStorage* storage = GameEngineStorage::Instance();
  // 1. The switches from the storage document, through their setters.
  SetMuteAllAudio(storage ? storage->plist.getBoolOr("GameEngineAudio", "MuteAllAudio", false) : false);
  SetMuteMusic(storage ? storage->plist.getBoolOr("GameEngineAudio", "MuteMusic", false) : false);
  // 2. Nothing plays yet.
  audioSourceBackgroundsIndex = -1;
  // The template's record can carry isPlaying, so it is cleared here; left set, the first Update
  // could start a pool track before anyone asked for music.
  audioBackgroundPrimary.isPlaying = false;
  audioBackgroundSecondary.isPlaying = false;
  // A headless run must sound the same every time; a played game picks its tracks freely.
  if (!Engine::Current().options().headless) random_.seed(std::random_device{}());
}

// ---------------------------------------------------------------------------------------
// Switches

void GameEngineAudio::SetMuteAllAudio(bool muted) {
  _muteAllAudio = muted;
  ApplyAudioSettings();
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->plist.setBool("MuteAllAudio", muted);
}

void GameEngineAudio::SetMuteMusic(bool muted) {
  _muteMusic = muted;
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->plist.setBool("MuteMusic", muted);
}

void GameEngineAudio::ApplyAudioSettings() { AudioListener::SetVolume(_muteAllAudio ? 0.0f : 1.0f); }

// ---------------------------------------------------------------------------------------
// Music

GameEngineAudioBackground& GameEngineAudio::ChannelOf(AudioSource* source) {
  // A source that belongs to neither channel, like none at all, means the primary channel;
  // StopBackgroundMusic is stricter and ignores a foreign source.
  if (source && source == audioBackgroundSecondary.audioSource.Get()) return audioBackgroundSecondary;
  return audioBackgroundPrimary;
}

void GameEngineAudio::PlayBackgroundMusic(bool restartIfAlreadyPlaying, std::shared_ptr<AudioClip> nextAudioClip) {
  // A delayed stop still pending would otherwise cut off the new track. It is cancelled even when
  // the checks below then leave the music as it is.
  CancelInvoke("StopPrimaryBackgroundMusic");
  if (!canPlayBackgroundMusic()) return;
  if (IsBackgroundMusicPlaying(nullptr) && !restartIfAlreadyPlaying) return;
  PlayNextBackgroundMusic(std::move(nextAudioClip));
}

void GameEngineAudio::PlayNextBackgroundMusic(std::shared_ptr<AudioClip> nextAudioClip) {
  GameEngineAudioBackground& channel = audioBackgroundPrimary;
  AudioSource* source = channel.audioSource.Get();
  if (source) {
    if (nextAudioClip) {
      // 1. The given clip, once, at full volume at once.
      source->clip = std::move(nextAudioClip);
      source->loop = false;
      FadeTo(channel, 1, 0);
      source->Play();
    } else if (!audioSourceBackgrounds.empty()) {
      // 2. A random pool track (the same may come twice), faded in a second to its volume,
      //    or to the one the menus set.
      std::uniform_int_distribution<int> pick(0, static_cast<int>(audioSourceBackgrounds.size()) - 1);
      audioSourceBackgroundsIndex = pick(random_);
      const GameEngineAudioPoolEntry& entry = audioSourceBackgrounds[static_cast<size_t>(audioSourceBackgroundsIndex)];
      source->clip = entry.audioClip;
      source->loop = false;
      source->Play();
      // The fade starts from the source's present volume, not from silence: with 0.3 requested and
      // the source already at 0.3 the difference is 0 and the new track simply plays at 0.3.
      FadeTo(channel, TrackVolume(channel, audioSourceBackgroundsIndex), 1);
    } else {
      // 3. No pool: whatever the source holds, as it is set.
      source->Play();
    }
  }
  // 4. The channel is feeding from now on.
  channel.isPlaying = true;
}

// Leaves the channel's isPlaying alone: on a primary channel that is feeding from a filled pool,
// Update follows the clip with a random track; on one that is not feeding, silence follows.
void GameEngineAudio::PlayBackgroundMusic(GameEngineAudioBackground& audioBackground,
                                          std::shared_ptr<AudioClip> audioClip) {
  const bool primary = &audioBackground == &audioBackgroundPrimary;
  CancelInvoke(primary ? "StopPrimaryBackgroundMusic" : "StopSecondaryBackgroundMusic");
  AudioSource* source = audioBackground.audioSource.Get();
  if (!source) return;
  source->clip = std::move(audioClip);
  source->loop = false;
  source->Play();
  // TrackVolume indexes the pool unchecked, so the index must be in range; at -1, before any pool
  // track was drawn, the source keeps the volume it has.
  if (primary && audioSourceBackgroundsIndex >= 0 &&
      audioSourceBackgroundsIndex < static_cast<std::int32_t>(audioSourceBackgrounds.size()))
    FadeTo(audioBackground, TrackVolume(audioBackground, audioSourceBackgroundsIndex), 1);
}

float GameEngineAudio::TrackVolume(const GameEngineAudioBackground& channel, std::int32_t index) const {
  // A request of 0 counts too, so music turned down to silence stays silent on the next track;
  // with 0.3 requested, a pool volume of 0.8 is ignored.
  if (channel.requestedVolume >= 0) return channel.requestedVolume;
  return audioSourceBackgrounds[static_cast<size_t>(index)].volume;
}

void GameEngineAudio::StopChannel(GameEngineAudioBackground& channel) {
  // With the flag left set, Update would take the stopped source for a finished track and start
  // the next one.
  channel.isPlaying = false;
  if (AudioSource* s = channel.audioSource.Get()) s->Stop();
}

void GameEngineAudio::StopBackgroundMusic(AudioSource* audioSource) {
  if (!audioSource || audioSource == audioBackgroundPrimary.audioSource.Get()) {
    CancelInvoke("StopPrimaryBackgroundMusic");
    StopChannel(audioBackgroundPrimary);
  } else if (audioSource == audioBackgroundSecondary.audioSource.Get()) {
    CancelInvoke("StopSecondaryBackgroundMusic");
    StopChannel(audioBackgroundSecondary);
  }
}

void GameEngineAudio::StopPrimaryBackgroundMusic() { StopChannel(audioBackgroundPrimary); }
void GameEngineAudio::StopSecondaryBackgroundMusic() { StopChannel(audioBackgroundSecondary); }

bool GameEngineAudio::IsBackgroundMusicPlaying(AudioSource* audioSource) const {
  const GameEngineAudioBackground& channel = const_cast<GameEngineAudio*>(this)->ChannelOf(audioSource);
  const AudioSource* s = channel.audioSource.Get();
  return s && s->isPlaying();
}

void GameEngineAudio::RestartAudio() {
  if (!audioBackgroundPrimary.isPlaying) return;
  // Stopping clears isPlaying, so the second call starts a track only with both switches off; if
  // one is on, the channel stays stopped and a later RestartAudio does nothing.
  StopBackgroundMusic(audioBackgroundPrimary.audioSource.Get());
  PlayBackgroundMusic(true, nullptr);
}

void GameEngineAudio::SetBackgroundMusicVolume(float volume, float fadeTime, AudioSource* source) {
  GameEngineAudioBackground& channel = ChannelOf(source);
  // Values below 0 mean that nothing was requested, so a negative volume is stored as 0.
  channel.requestedVolume = std::max(0.0f, volume);
  FadeTo(channel, volume, fadeTime);
}

void GameEngineAudio::FadeTo(GameEngineAudioBackground& channel, float volume, float fadeTime) {
  AudioSource* s = channel.audioSource.Get();
  if (fadeTime == 0) {
    if (s) s->volume = volume;
    channel.audioFade = false;
    return;
  }
  channel.audioFade = true;
  channel.audioFadeTarget = volume;
  channel.audioFadeTime = fadeTime;
  channel.audioFadeDiff = volume - (s ? s->volume : 0.0f);
  channel.audioFadeUp = channel.audioFadeDiff > 0;
}

float GameEngineAudio::GetBackGroundMusicVolume() const {
  const AudioSource* s = audioBackgroundPrimary.audioSource.Get();
  return s ? s->volume : 0.0f;
}

// ---------------------------------------------------------------------------------------
// Every frame

void GameEngineAudio::Update() {
  // 1. A track has ended while the channel is feeding: the next random one.
  AudioSource* primary = audioBackgroundPrimary.audioSource.Get();
  // Pool tracks do not loop, so the source falls silent at the clip's end, and that silence is the
  // signal to draw again. With an empty pool nothing is restarted.
  if (audioBackgroundPrimary.isPlaying && !audioSourceBackgrounds.empty() && primary && !primary->isPlaying())
    PlayNextBackgroundMusic(nullptr);
  // 2. The fades.
  FadeStep(audioBackgroundPrimary);
  FadeStep(audioBackgroundSecondary);
}

void GameEngineAudio::FadeStep(GameEngineAudioBackground& channel) {
  if (!channel.audioFade) return;
  AudioSource* s = channel.audioSource.Get();
  if (!s) return;
  if (channel.audioFadeDiff == 0) {  // nothing to cover: done at once
    s->volume = channel.audioFadeTarget;
    channel.audioFade = false;
    return;
  }
  // A larger audioFadeTime makes a faster fade: from 1 to 0.3 at 2 the difference is -0.7, a frame
  // of 0.1 s moves the volume by -0.14, and the target is reached after 0.5 s.
  float v = s->volume + channel.audioFadeDiff * Time::unscaledDeltaTime() * channel.audioFadeTime;
  // Frame times rarely add up to the exact distance, so the step that passes the target is cut
  // back to it and ends the fade.
  if ((channel.audioFadeUp && v > channel.audioFadeTarget) || (!channel.audioFadeUp && v < channel.audioFadeTarget)) {
    v = channel.audioFadeTarget;
    channel.audioFade = false;
  }
  s->volume = v;
}

// ---------------------------------------------------------------------------------------
// Sounds

Vector3 GameEngineAudio::ListenerPosition() const {
  const AudioListener* l = audioListener.Get();
  return l ? l->transform()->position() : Vector3(0);
}

void GameEngineAudio::PlayOneShot(std::shared_ptr<AudioClip> clip, bool useUIAudioSource, float volume) {
  if (!clip) return;
  const float timeScale = Time::timeScale();
  Time::SetTimeScale(1);
  // A missing UI source is no error: the sound then comes from the listener's position.
  if (useUIAudioSource && audioSourceUI)
    audioSourceUI->PlayOneShot(std::move(clip), volume);
  else
    AudioSource::PlayClipAtPoint(std::move(clip), ListenerPosition(), volume);
  Time::SetTimeScale(timeScale);
}

void GameEngineAudio::PlayOneShot(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume) {
  if (!clip) return;
  const float timeScale = Time::timeScale();
  Time::SetTimeScale(1);
  AudioSource::PlayClipAtPoint(std::move(clip), position, volume);
  Time::SetTimeScale(timeScale);
}

namespace {
// Holds a Ref rather than a plain pointer because the service may be destroyed during the frame it
// waits; the click is then dropped.
Routine ClickNextFrame(Ref<GameEngineAudio> audio) {
  co_await NextFrame();
  if (GameEngineAudio* a = audio.Get()) a->PlayOneShot(a->clickSound, true, 1);
}
}  // namespace

void GameEngineAudio::Click(bool forceImmediately) {
  if (forceImmediately) {
    PlayOneShot(clickSound, false, 1);
    return;
  }
  StartRoutine(ClickNextFrame(Ref<GameEngineAudio>(this)));
}

void GameEngineAudio::PlayRandomClip(const std::vector<std::shared_ptr<AudioClip>>& clips, AudioSource* audioSource) {
  if (clips.empty() || !audioSource) return;
  // The unsigned size minus 1 would wrap around for an empty list, which is why that case returns
  // first.
  std::uniform_int_distribution<size_t> pick(0, clips.size() - 1);
  audioSource->PlayOneShot(clips[pick(random_)]);
}
