/*
 * Puts a source's settings and playback calls on top of the audio system, which creates, owns and
 * ends the playbacks. The source keeps only plain pointers to them, in main_ and playbacks_, and
 * the system takes these out again when a playback stops. Without a system the calls do nothing.
 * Switching the source off or destroying it ends its sounds.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

REGISTER_COMPONENT(AudioSource) {
  t.Field("clip", &AudioSource::clip);
  t.Field("loop", &AudioSource::loop);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("spatialBlend", &AudioSource::spatialBlend);
  t.Field("minDistance", &AudioSource::minDistance);
  t.Field("maxDistance", &AudioSource::maxDistance);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("mute", &AudioSource::mute);
  t.Operation("Play", &AudioSource::Play);
  t.Operation("Pause", &AudioSource::Pause);
  t.Operation("UnPause", &AudioSource::UnPause);
  t.Operation("Stop", &AudioSource::Stop);
  // From data: PlayOneShot with a sound's name, or without one for the source's own clip.
  t.Operation("PlayOneShot", std::function<void(AudioSource&, const Args&)>([](AudioSource& s, const Args& args) {
                std::string name;
                // A name that finds no clip gives null, which PlayOneShot ignores; a first
                // argument that cannot be cast to text falls back to the source's own clip.
                if (!args.empty() && ValueCast::To<std::string>(args[0], name))
                  s.PlayOneShot(AudioClip::Find(name));
                else
                  s.PlayOneShot(s.clip);
              }));
}

// The system's playbacks point back at this source, so they must let go before it is freed.
AudioSource::~AudioSource() {
  if (playbacks_.empty()) return;
  if (AudioSystem* s = AudioSystem::Get()) s->StopAll(this);
}

void AudioSource::Play() {
  AudioSystem* s = AudioSystem::Get();
  if (!s) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource: cannot play a disabled audio source on \"{}\"", widget() ? widget()->name : "");
    return;
  }
  // Start overwrites main_, so the old playback has to end first or it would sound on beside the
  // new one. With no clip set, Play only stops.
  if (main_) s->Stop(main_);
  if (clip) s->Start(this, clip, false, 1.0f);
}

void AudioSource::Pause() {
  if (AudioSystem* s = AudioSystem::Get())
    for (AudioPlayback* p : std::vector<AudioPlayback*>(playbacks_)) s->SetPaused(p, true);
}

void AudioSource::UnPause() {
  if (AudioSystem* s = AudioSystem::Get())
    for (AudioPlayback* p : std::vector<AudioPlayback*>(playbacks_)) s->SetPaused(p, false);
}

void AudioSource::Stop() {
  if (AudioSystem* s = AudioSystem::Get()) s->StopAll(this);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> sound, float volumeScale) {
  if (!sound) return;
  AudioSystem* s = AudioSystem::Get();
  if (!s) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource: cannot play a disabled audio source on \"{}\"", widget() ? widget()->name : "");
    return;
  }
  s->Start(this, std::move(sound), true, volumeScale);
}

bool AudioSource::isPlaying() const {
  for (const AudioPlayback* p : playbacks_)
    if (AudioSystem::IsPlaying(p)) return true;
  return false;
}

float AudioSource::time() const { return main_ ? static_cast<float>(AudioSystem::TimeOf(main_)) : 0.0f; }

void AudioSource::SetTime(float seconds) {
  if (!main_) return;
  if (AudioSystem* s = AudioSystem::Get()) s->Seek(main_, seconds);
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> sound, const Vector3& position, float volume) {
  if (!sound) return;
  if (AudioSystem* s = AudioSystem::Get()) s->StartAt(std::move(sound), position, volume);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// Ends the sounds rather than pausing them: switched on again, the source starts from the
// beginning, and only with playOnAwake set.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }
