/*
 * Plays the game's sounds through OpenAL, or only keeps their time when there is no mixer. Start
 * and StartAt add playbacks; once a frame EndFrame runs Sync, which drops finished ones, works out
 * gain and direction and shares out the voices, then Mix, which renders in headless runs, then
 * Advance, which moves time on and ends what has played out. Time runs with or without a voice, so
 * a playback can lose its voice and later go on in place. Playbacks are freed only in Sync and the
 * destructor.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"

#define AL_ALEXT_PROTOTYPES
#ifdef __EMSCRIPTEN__
#include "platform/audio/BrowserOpenAl.h"
#else
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>

/// One sound being played: the main clip of a source, one of its one-shots, or a sound at a
/// point. Owned by the system; sources point at theirs.
struct AudioPlayback {
  std::uint64_t id = 0;
  std::shared_ptr<AudioClip> clip;
  AudioSource* owner = nullptr;  // null: a sound at a point, or stopped
  bool atPoint = false;
  bool oneShot = false;
  float volumeScale = 1;

  // Settings, taken from the owner every frame (fixed for a sound at a point).
  float volume = 1, pitch = 1, spatialBlend = 0, minDistance = 1, maxDistance = 500;
  bool loop = false, mute = false;
  Vector3 position{0};

  double time = 0;  // seconds into the clip
  bool paused = false;
  // Set when the sound has ended; the entry itself stays until the next Sync removes it, so loops
  // over the playbacks can stop sounds as they go.
  bool finished = false;
  int voice = -1;

  // Worked out by Sync.
  float gain = 0;
  Vector3 alPosition{0, 0, -1};

  // What the voice was last told, so unchanged values cost no call.
  float appliedGain = -1, appliedPitch = -1;
  // NaN equals nothing, not even itself, so the first Apply on a voice is sure to send the
  // position. The -1 values beside it do the same for the other settings, which never take that
  // value.
  Vector3 appliedPosition{std::numeric_limits<float>::quiet_NaN()};
  int appliedLoop = -1;

  // Streaming.
  std::unique_ptr<AudioDecoder> decoder;
  // No more chunks will come from the decoder. Release clears it, since a new voice seeks the
  // decoder first; broken stays set, so its warning appears once per playback.
  bool eof = false;
  bool broken = false;
};

namespace {

struct Voice {
  ALuint source = 0;
  AudioPlayback* user = nullptr;
  // Stream chunks, made the first time the voice plays a stream.
  std::vector<ALuint> streamBuffers;
  std::vector<ALuint> freeBuffers;
  std::deque<std::pair<ALuint, int>> queued;  // buffer, sample frames
};

ALenum FormatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

[[maybe_unused]] const int kAudioSystem =
    RegisterEngineSystem("audio", 800, [](Engine& e) { return std::make_unique<AudioSystem>(e); });

/// ALSA's error handler that drops the message.
[[maybe_unused]] void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

/// Sets an environment variable for as long as it lives, then puts the old value back.
class ScopedEnv {
 public:
  // Copies the old value, because the text getenv points to may not survive the setenv that
  // follows. The name is kept as a pointer only and must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// OpenAL Soft reads its settings at the first call into it, once per process; `open` makes
/// that call. A headless run needs none of its backends (the loopback device mixes by
/// itself), so only the silent one is set up: probing the others connects to the sound server
/// and writes its files below the home folder. A window run probes them all, and without a
/// sound card ALSA and OpenAL Soft would print a dozen lines of complaint; the caller's one
/// warning stands for them, unless ALSOFT_LOGLEVEL asks for OpenAL Soft's own messages.
/// Returns what `open` returns; `quiet` tells whether the libraries' messages are held back.
ALCdevice* OpenAlCall(bool headless, bool& quiet, const std::function<ALCdevice*()>& open) {
  // Both flags last for the process, as OpenAL Soft's settings do: later calls change no
  // environment variable and only report whether the first one held the messages back.
  static bool started = false;
  static bool heldBack = false;
  if (!started) {
    started = true;
    if (headless) {
      ScopedEnv drivers("ALSOFT_DRIVERS", "null");
      return open();
    }
    if (!std::getenv("ALSOFT_LOGLEVEL")) {
      heldBack = true;
      // ALSA's error handler belongs to the library OpenAL Soft loads; loaded here first, it
      // is the same library and keeps the handler.
#ifndef __EMSCRIPTEN__  // the browser has no ALSA, and no loading of libraries
      using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
      if (void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&QuietAlsa);
#endif
      ScopedEnv logLevel("ALSOFT_LOGLEVEL", "0");
      quiet = true;
      return open();
    }
  }
  quiet = heldBack;
  return open();
}

}  // namespace

struct AudioSystem::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool checkConnected = false;
  bool lost = false;
  std::vector<Voice> voices;
  // Set when OpenAL refuses another source; from then on the voices made so far are the limit.
  bool voicesExhausted = false;
  struct ClipBuffer {
    std::weak_ptr<AudioClip> clip;
    ALuint buffer = 0;
  };
  // Keyed by address, which a new clip may get after an old one is freed; the weak pointer tells
  // the two apart.
  std::unordered_map<const AudioClip*, ClipBuffer> clipBuffers;
  WavWriter wav;
  std::uint64_t frames = 0;
  std::vector<std::int16_t> chunk;

  bool Open(bool headless, const std::string& deviceName, std::string& why) {
    const ALCint sources[] = {ALC_MONO_SOURCES, kMaxVoices - 8, ALC_STEREO_SOURCES, 8};
    bool quiet = false;
    if (headless) {
      device = OpenAlCall(true, quiet, [] { return alcLoopbackOpenDeviceSOFT(nullptr); });
      if (!device) {
        why = "the loopback mixer cannot be opened";
        return false;
      }
      if (!alcIsRenderFormatSupportedSOFT(device, kSampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        why = "the loopback mixer cannot mix 16-bit stereo";
        alcCloseDevice(device);
        device = nullptr;
        return false;
      }
      // No HRTF: the same run gives the same samples on every machine.
      const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              ALC_SHORT_SOFT,
                              ALC_FREQUENCY,
                              kSampleRate,
                              ALC_HRTF_SOFT,
                              ALC_FALSE,
                              sources[0],
                              sources[1],
                              sources[2],
                              sources[3],
                              0};
      context = alcCreateContext(device, attrs);
      loopback = true;
    } else {
      device =
          OpenAlCall(false, quiet, [&] { return alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str()); });
      if (!device) {
        why = deviceName.empty() ? "no audio device" : "no audio device \"" + deviceName + "\"";
        if (quiet) why += " (ALSOFT_LOGLEVEL=3 tells why)";
        return false;
      }
      const ALCint attrs[] = {sources[0], sources[1], sources[2], sources[3], 0};
      context = alcCreateContext(device, attrs);
      checkConnected = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    }
    if (!context || !alcMakeContextCurrent(context)) {
      why = "the mixer cannot be started";
      Close();
      return false;
    }
    // Distance and panning are worked out by the system (see Sync); OpenAL only pans.
    alDistanceModel(AL_NONE);
    return true;
  }

  // Buffers can only be deleted once no source holds them, so the sources are stopped, emptied and
  // deleted first. The context goes before its device. It can be called again, or after a failed
  // Open, because everything is left null or empty.
  void Close() {
    if (context) {
      for (auto& v : voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
        if (!v.streamBuffers.empty())
          alDeleteBuffers(static_cast<ALsizei>(v.streamBuffers.size()), v.streamBuffers.data());
      }
      for (auto& [k, b] : clipBuffers) alDeleteBuffers(1, &b.buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    voices.clear();
    clipBuffers.clear();
    context = nullptr;
    if (device) alcCloseDevice(device);
    device = nullptr;
  }

  /// The OpenAL buffer of a decoded clip, made on first use; 0 when it cannot be.
  ALuint BufferOf(const std::shared_ptr<AudioClip>& clip) {
    auto it = clipBuffers.find(clip.get());
    if (it != clipBuffers.end()) {
      // An expired entry under this address belongs to an older clip, and its samples must not be
      // played for the new one.
      if (!it->second.clip.expired()) return it->second.buffer;
      alDeleteBuffers(1, &it->second.buffer);
      clipBuffers.erase(it);
    }
    // Forget the buffers of clips nobody holds any more (none of them can be playing).
    for (auto i = clipBuffers.begin(); i != clipBuffers.end();) {
      if (i->second.clip.expired()) {
        alDeleteBuffers(1, &i->second.buffer);
        i = clipBuffers.erase(i);
      } else {
        ++i;
      }
    }
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, FormatOf(clip->channels()), clip->data().data(),
                 static_cast<ALsizei>(clip->data().size() * sizeof(std::int16_t)), clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
      if (b) alDeleteBuffers(1, &b);
      return 0;
    }
    clipBuffers[clip.get()] = {clip, b};
    return b;
  }
};

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  const EngineOptions& o = engine.options();
  std::string why;
  // A headless run nobody listens to opens no mixer: its sounds keep time, unheard.
  const bool unheard = o.headless && !o.headlessMix && o.audioOutFile.empty();
  if (!unheard && !impl_->Open(o.headless, o.audioDevice, why))
    Log::Warning("AudioSystem: {}; the game runs silent", why);
  if (!o.audioOutFile.empty()) {
    if (!impl_->loopback) {
      Log::Warning("AudioSystem: the mix can only be written in a headless run; {} is not written", o.audioOutFile);
    } else {
      std::string error;
      if (!impl_->wav.Open(o.audioOutFile, 2, kSampleRate, error)) Log::Error("AudioSystem: {}", error);
    }
  }
}

// Detaching clears the pointers in sources that outlive the system, so their destructors find
// nothing left to stop.
AudioSystem::~AudioSystem() {
  for (auto& p : playbacks_) Detach(p.get());
  playbacks_.clear();
  impl_->wav.Close();
  impl_->Close();
}

AudioSystem* AudioSystem::Get() {
  if (!Engine::HasCurrent()) return nullptr;
  return Engine::Current().GetSystem<AudioSystem>();
}

bool AudioSystem::hasDevice() const { return impl_->context != nullptr; }
bool AudioSystem::writingMix() const { return impl_->wav.isOpen(); }
bool AudioSystem::loopback() const { return impl_->loopback && impl_->context; }

int AudioSystem::voicesInUse() const {
  int n = 0;
  for (const auto& v : impl_->voices)
    if (v.user) ++n;
  return n;
}

void AudioSystem::SetMasterVolume(float v) {
  // Written as a negation so that NaN ends up as 0 as well.
  if (!(v >= 0)) v = 0;
  masterVolume_ = std::min(v, 1.0f);
}

void AudioSystem::SetListener(AudioListener* l) { explicitListener_.Reset(l); }

// The explicit listener counts only while it is active and enabled; otherwise the search goes from
// the last enabled one back. Entries in listeners_ need no such test, since a listener's OnDisable
// takes it out.
AudioListener* AudioSystem::listener() const {
  if (AudioListener* l = explicitListener_.Get())
    if (l->isActiveAndEnabled()) return l;
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (AudioListener* l = it->Get()) return l;
  return nullptr;
}

void AudioSystem::ListenerEnabled(AudioListener* l, bool enabled) {
  // Taking the listener out before adding it again keeps it unique and moves it to the end, the
  // place listener() looks at first. Empty references go in the same pass.
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [l](const Ref<AudioListener>& r) { return !r || r.Get() == l; }),
                   listeners_.end());
  if (enabled) listeners_.emplace_back(l);
}

void AudioSystem::SetCapture(bool on) {
  capture_ = on;
  if (!on) captured_.clear();
}

// ---------------------------------------------------------------------------------------
// Starting and stopping

AudioPlayback* AudioSystem::Start(AudioSource* owner, std::shared_ptr<AudioClip> clip, bool oneShot,
                                  float volumeScale) {
  if (!clip || clip->samples() <= 0) return nullptr;
  auto p = std::make_unique<AudioPlayback>();
  p->id = nextId_++;
  p->clip = std::move(clip);
  p->owner = owner;
  p->oneShot = oneShot;
  p->volumeScale = std::max(0.0f, volumeScale);
  AudioPlayback* raw = p.get();
  // The source learns of its playback here and forgets it in Detach. An earlier main playback is
  // not ended here, so the caller must do that first.
  owner->playbacks_.push_back(raw);
  if (!oneShot) owner->main_ = raw;
  // Settings as of now, so Playbacks() tells what will play before the frame ends.
  raw->loop = !oneShot && owner->loop;
  Place(raw);
  playbacks_.push_back(std::move(p));
  return raw;
}

AudioPlayback* AudioSystem::StartAt(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume) {
  if (!clip || clip->samples() <= 0) return nullptr;
  auto p = std::make_unique<AudioPlayback>();
  p->id = nextId_++;
  p->clip = std::move(clip);
  // Without an owner Place never refreshes these settings, and this flag keeps Sync from taking
  // the missing owner for a stopped sound.
  p->atPoint = true;
  p->oneShot = true;
  p->volume = std::clamp(volume, 0.0f, 1.0f);
  p->spatialBlend = 1;
  p->position = position;
  AudioPlayback* raw = p.get();
  Place(raw);
  playbacks_.push_back(std::move(p));
  return raw;
}

// Cuts the link between source and playback on both sides. Calling it again, or for a sound at a
// point, does nothing.
void AudioSystem::Detach(AudioPlayback* p) {
  AudioSource* o = p->owner;
  if (!o) return;
  auto& list = o->playbacks_;
  list.erase(std::remove(list.begin(), list.end(), p), list.end());
  if (o->main_ == p) o->main_ = nullptr;
  p->owner = nullptr;
}

// Gives the voice back at once but leaves the playback in the list for the next Sync to free,
// which lets Advance call this in the middle of its loop.
void AudioSystem::Stop(AudioPlayback* p) {
  if (!p) return;
  Release(p);
  p->finished = true;
  Detach(p);
}

void AudioSystem::StopAll(AudioSource* owner) {
  // Runs over a copy, because Stop takes each entry out of the source's own list.
  for (AudioPlayback* p : std::vector<AudioPlayback*>(owner->playbacks_)) Stop(p);
}

void AudioSystem::SetPaused(AudioPlayback* p, bool paused) {
  if (!p || p->finished || p->paused == paused) return;
  p->paused = paused;
  if (p->voice < 0 || !impl_->context) return;
  ALuint s = impl_->voices[p->voice].source;
  // While the application is paused the voice stays held; ApplicationPause starts it later.
  if (paused)
    alSourcePause(s);
  else if (!appPaused_)
    alSourcePlay(s);
}

void AudioSystem::Seek(AudioPlayback* p, double seconds) {
  if (!p || p->finished) return;
  p->time = std::clamp(seconds, 0.0, static_cast<double>(p->clip->length()));
  // The voice starts again from the new place when the frame ends.
  Release(p);
}

bool AudioSystem::IsPlaying(const AudioPlayback* p) { return p && !p->finished && !p->paused; }
double AudioSystem::TimeOf(const AudioPlayback* p) { return p ? p->time : 0.0; }

std::vector<AudioPlaybackInfo> AudioSystem::Playbacks() const {
  std::vector<AudioPlaybackInfo> out;
  for (const auto& p : playbacks_) {
    if (p->finished) continue;
    AudioPlaybackInfo i;
    i.clip = p->clip->name;
    i.source = p->owner;
    i.oneShot = p->oneShot;
    i.loop = p->loop;
    i.paused = p->paused;
    i.voiced = p->voice >= 0;
    i.gain = p->gain;
    i.pitch = p->pitch;
    i.spatialBlend = p->spatialBlend;
    i.position = p->position;
    i.time = p->time;
    out.push_back(i);
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Voices

void AudioSystem::Release(AudioPlayback* p) {
  if (p->voice < 0) return;
  Voice& v = impl_->voices[p->voice];
  if (impl_->context) {
    // The source is stopped first, because OpenAL refuses to change the buffer of a playing one;
    // setting buffer 0 then empties its whole queue.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
  }
  v.queued.clear();
  v.freeBuffers = v.streamBuffers;
  v.user = nullptr;
  p->voice = -1;
  p->eof = false;
  p->appliedGain = p->appliedPitch = -1;
  p->appliedPosition = Vector3(std::numeric_limits<float>::quiet_NaN());
  p->appliedLoop = -1;
}

// Returns false only when no voice is to be had. A sound that turns out to be over or unplayable
// is marked finished and returns true, so the caller does not take a voice from a paused sound for
// it.
bool AudioSystem::GiveVoice(AudioPlayback* p) {
  Impl& im = *impl_;
  int index = -1;
  for (size_t i = 0; i < im.voices.size(); ++i)
    if (!im.voices[i].user) {
      index = static_cast<int>(i);
      break;
    }
  if (index < 0) {
    if (im.voicesExhausted || static_cast<int>(im.voices.size()) >= kMaxVoices) return false;
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
      im.voicesExhausted = true;
      return false;
    }
    // Positions are given relative to the ears, so OpenAL's own listener never has to move.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    im.voices.push_back(Voice{s, nullptr, {}, {}, {}});
    index = static_cast<int>(im.voices.size()) - 1;
  }
  Voice& v = im.voices[index];
  const AudioClip& clip = *p->clip;
  // Picks up at the time that ran on silently: 2.5 s at 44100 Hz is frame 110250. A looping sound
  // wraps round; any other that is past its end is finished.
  std::int64_t frame = static_cast<std::int64_t>(p->time * clip.frequency());
  if (p->loop && clip.samples() > 0) frame %= clip.samples();
  if (frame >= clip.samples()) {
    p->finished = true;
    return true;
  }

  if (!clip.streamed()) {
    ALuint b = im.BufferOf(p->clip);
    if (!b) {
      Log::Warning("AudioSystem: sound \"{}\" cannot be handed to the mixer; skipped", clip.name);
      p->finished = true;
      return true;
    }
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(b));
    alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
  } else {
    if (!p->decoder) {
      std::string error;
      p->decoder = clip.OpenStream(error);
      if (!p->decoder) {
        Log::Warning("AudioSystem: {}; the sound is skipped", error);
        p->finished = true;
        return true;
      }
    }
    if (!p->decoder->Seek(frame)) p->decoder->Seek(0);
    if (v.streamBuffers.empty()) {
      v.streamBuffers.resize(kStreamBuffers);
      alGenBuffers(kStreamBuffers, v.streamBuffers.data());
    }
    alSourcei(v.source, AL_BUFFER, 0);
    alSourceRewind(v.source);  // back to the initial state: starting is no underrun
    v.freeBuffers = v.streamBuffers;
    v.queued.clear();
  }
  v.user = p;
  p->voice = index;
  p->eof = false;
  // The settings must reach the voice before it starts, or its first samples would sound with
  // those of the last user.
  Apply(p);
  if (clip.streamed())
    Refill(p, false);  // queues the first chunks and starts the voice
  else if (!p->paused)
    alSourcePlay(v.source);
  return true;
}

void AudioSystem::AssignVoices() {
  std::vector<AudioPlayback*> active;
  std::vector<AudioPlayback*> pausedHolders;
  for (auto& up : playbacks_) {
    AudioPlayback* p = up.get();
    if (p->finished) continue;
    if (p->paused) {
      if (p->voice >= 0) pausedHolders.push_back(p);
    } else {
      active.push_back(p);
    }
  }
  const size_t capacity = impl_->voicesExhausted ? impl_->voices.size() : static_cast<size_t>(kMaxVoices);
  if (active.size() > capacity) {
    // The most audible sounds are heard; a voiced sound keeps its voice against a slightly
    // louder newcomer, so voices do not flip between equals every frame.
    auto score = [](const AudioPlayback* p) { return p->gain * (p->voice >= 0 ? 1.25f : 1.0f); };
    // Only the split matters, not the order within each part. A voiced sound at gain 0.4 scores
    // 0.5, so a newcomer needs more than 0.5 to push it out; equal scores go to the one started
    // earlier.
    std::nth_element(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(capacity), active.end(),
                     [&](const AudioPlayback* a, const AudioPlayback* b) {
                       float sa = score(a), sb = score(b);
                       return sa != sb ? sa > sb : a->id < b->id;
                     });
    for (size_t i = capacity; i < active.size(); ++i) Release(active[i]);
    active.resize(capacity);
  }
  for (AudioPlayback* p : active) {
    if (p->voice >= 0) continue;
    if (GiveVoice(p)) continue;
    if (pausedHolders.empty()) break;
    // Paused sounds keep their voices until a playing one needs them. The one started last gives
    // way first; its time stays, so it can go on from there once it is unpaused and has a voice
    // again.
    Release(pausedHolders.back());
    pausedHolders.pop_back();
    GiveVoice(p);
  }
}

void AudioSystem::Apply(AudioPlayback* p) {
  ALuint s = impl_->voices[p->voice].source;
  if (p->gain != p->appliedGain) {
    alSourcef(s, AL_GAIN, p->gain);
    p->appliedGain = p->gain;
  }
  if (p->pitch != p->appliedPitch) {
    alSourcef(s, AL_PITCH, p->pitch);
    p->appliedPitch = p->pitch;
  }
  if (!(p->alPosition == p->appliedPosition)) {
    alSource3f(s, AL_POSITION, p->alPosition.x, p->alPosition.y, p->alPosition.z);
    p->appliedPosition = p->alPosition;
  }
  // Streams loop in their decoder.
  int loop = p->loop && !p->clip->streamed() ? 1 : 0;
  if (loop != p->appliedLoop) {
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    p->appliedLoop = loop;
  }
}

// Takes back the played chunks, fills the free ones from the decoder and starts the voice if it is
// not running. It runs when a stream gets a voice, once a frame in Sync and between the pieces in
// Mix.
void AudioSystem::Refill(AudioPlayback* p, bool measure) {
  Voice& v = impl_->voices[p->voice];
  const AudioClip& clip = *p->clip;
  ALint processed = 0;
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !v.queued.empty()) {
    ALuint b = 0;
    alSourceUnqueueBuffers(v.source, 1, &b);
    v.queued.pop_front();
    v.freeBuffers.push_back(b);
  }
  const int ch = clip.channels();
  scratch_.resize(static_cast<size_t>(kStreamBufferFrames) * ch);
  while (!v.freeBuffers.empty() && !p->eof) {
    long have = 0;
    bool rewound = false;
    // A looping stream that ends 1000 frames into a chunk fills the rest from its beginning, so no
    // gap is heard at the seam.
    while (have < kStreamBufferFrames) {
      long got = p->decoder->Read(scratch_.data() + have * ch, kStreamBufferFrames - have);
      if (got < 0) {
        if (!p->broken)
          Log::Warning("AudioSystem: {}: the sound data cannot be decoded; it stops here", clip.file().string());
        p->broken = true;
        p->eof = true;
        break;
      }
      if (got == 0) {
        // The end of the file: around again when looping (once per chunk, so an empty file
        // cannot spin), else the stream is complete.
        if (p->loop && !rewound && p->decoder->Seek(0)) {
          rewound = true;
          continue;
        }
        p->eof = true;
        break;
      }
      // Samples came, so another rewind is allowed: a looping file shorter than a chunk goes round
      // as often as it takes. Two ends in a row stop it.
      rewound = false;
      have += got;
    }
    if (have == 0) break;
    ALuint b = v.freeBuffers.back();
    v.freeBuffers.pop_back();
    alBufferData(b, FormatOf(ch), scratch_.data(), static_cast<ALsizei>(have * ch * sizeof(std::int16_t)),
                 clip.frequency());
    alSourceQueueBuffers(v.source, 1, &b);
    v.queued.emplace_back(b, static_cast<int>(have));
  }
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  // A voice stops by itself when its chunks run out before new ones come. It is started again here
  // and counted as an underrun; one fresh from GiveVoice is in the initial state and is not
  // counted.
  if (state != AL_PLAYING && state != AL_PAUSED && !v.queued.empty() && !p->paused && !appPaused_) {
    if (state == AL_STOPPED) ++underruns_;
    alSourcePlay(v.source);
  }
  if (measure && !p->eof) {
    ALint offset = 0;
    alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the front of the queue: chunks of 4000, 4000 and 1500 frames with an
    // offset of 1000 leave 8500 to play.
    double frames = -offset;
    for (const auto& q : v.queued) frames += q.second;
    double seconds = frames / clip.frequency();
    if (minStreamBuffered_ < 0 || seconds < minStreamBuffered_) minStreamBuffered_ = seconds;
  }
}

// ---------------------------------------------------------------------------------------
// The frame

void AudioSystem::Place(AudioPlayback* p) {
  if (AudioSource* o = p->owner) {
    p->volume = o->volume;
    p->pitch = o->pitch;
    p->spatialBlend = o->spatialBlend;
    p->minDistance = o->minDistance;
    p->maxDistance = o->maxDistance;
    p->mute = o->mute;
    if (!p->oneShot) p->loop = o->loop;
    p->position = o->transform()->position();
  }
  p->pitch = std::isfinite(p->pitch) ? std::clamp(p->pitch, 0.01f, 8.0f) : 1.0f;
  const float blend = std::isfinite(p->spatialBlend) ? std::clamp(p->spatialBlend, 0.0f, 1.0f) : 0.0f;
  const float volume = std::isfinite(p->volume) ? std::clamp(p->volume, 0.0f, 1.0f) : 0.0f;
  float attenuation = 1;
  Vector3 alPos(0, 0, -1);
  if (blend > 0) {
    Vector3 local = glm::inverse(listenerRotation_) * (p->position - listenerPosition_);
    float d = glm::length(local);
    float mn = std::max(p->minDistance, 1e-3f);
    float mx = std::max(p->maxDistance, mn);
    // Full volume up to the minimum, then falling with distance: with limits of 1 and 500, a sound
    // 4 units away gets 1/4, and from 500 on it stays at 1/500.
    attenuation = mn / std::clamp(d, mn, mx);
    if (d > 1e-4f) {
      // The blend turns the direction from straight ahead towards the real one: at 0.5, a sound to
      // the right comes from 45 degrees. When the sound is at the listener's own place, or both
      // directions cancel out, straight ahead remains.
      Vector3 dir = glm::mix(Vector3(0, 0, 1), local / d, blend);
      float len = glm::length(dir);
      if (len > 1e-4f) {
        dir /= len;
        alPos = Vector3(dir.x, dir.y, -dir.z);  // our +z is forward, OpenAL's is -z
      }
    }
  }
  // The part not placed in the world keeps full volume: blend 0.5 and attenuation 0.25 give 0.5 +
  // 0.125 = 0.625 times the volume.
  p->gain = p->mute ? 0.0f : volume * p->volumeScale * ((1 - blend) + blend * attenuation);
  p->alPosition = alPos;
}

void AudioSystem::Sync() {
  playbacks_.erase(std::remove_if(playbacks_.begin(), playbacks_.end(),
                                  [this](const std::unique_ptr<AudioPlayback>& p) {
                                    if (!p->finished && p->owner == nullptr && !p->atPoint) p->finished = true;
                                    if (!p->finished) return false;
                                    // The voice points back at its playback, so it has to be
                                    // released before the object is freed.
                                    Release(p.get());
                                    Detach(p.get());
                                    return true;
                                  }),
                   playbacks_.end());

  // The ears.
  if (AudioListener* l = listener()) {
    listenerPosition_ = l->transform()->position();
    listenerRotation_ = l->transform()->rotation();
  } else if (Camera* c = Camera::main()) {
    listenerPosition_ = c->transform()->position();
    listenerRotation_ = c->transform()->rotation();
  } else {
    listenerPosition_ = Vector3(0);
    listenerRotation_ = Quaternion(1, 0, 0, 0);
  }
  // Volume and direction of every sound, heard or not (the loudest get the voices).
  for (auto& up : playbacks_) Place(up.get());

  // Without a mixer the gains are still worked out above, for Playbacks() to report, and Advance
  // keeps the time.
  if (!impl_->context) return;
  CheckDevice();
  // CheckDevice may just have closed the mixer, and with it every voice.
  if (!impl_->context) return;
  if (!appPaused_) AssignVoices();
  // Holds the changes back until all are made, so a live device does not mix with half of a
  // frame's settings. The loopback device mixes only when Mix asks.
  if (!impl_->loopback) alDeferUpdatesSOFT();
  alListenerf(AL_GAIN, masterVolume_);
  minStreamBuffered_ = -1;
  for (auto& up : playbacks_) {
    AudioPlayback* p = up.get();
    if (p->voice < 0) continue;
    Apply(p);
    if (p->clip->streamed()) Refill(p, true);
  }
  if (!impl_->loopback) alProcessUpdatesSOFT();
}

void AudioSystem::Mix(double seconds) {
  if (!loopback() || !(seconds > 0)) {
    lastFrame_.clear();
    return;
  }
  mixClock_ += seconds;
  // Rounding the running total rather than each frame keeps sound and clock from drifting apart.
  // At 1000 samples a second, for example, frames of 0.0155 s give totals of 15, 31 and 46, so 15,
  // 16 and 15 samples. The tiny addition saves a total that falls a hair short of a whole number.
  const auto target = static_cast<std::uint64_t>(std::floor(mixClock_ * kSampleRate + 1e-6));
  const std::uint64_t count = target > mixedFrames_ ? target - mixedFrames_ : 0;
  lastFrame_.resize(static_cast<size_t>(count) * 2);
  // In pieces, topping the streams up in between: a long frame never runs one dry.
  constexpr std::uint64_t kPiece = 1024;
  for (std::uint64_t done = 0; done < count;) {
    const std::uint64_t n = std::min(kPiece, count - done);
    alcRenderSamplesSOFT(impl_->device, lastFrame_.data() + done * 2, static_cast<ALCsizei>(n));
    done += n;
    if (done < count)
      for (auto& up : playbacks_)
        if (up->voice >= 0 && up->clip->streamed()) Refill(up.get(), false);
  }
  mixedFrames_ = target > mixedFrames_ ? target : mixedFrames_;
  if (capture_) captured_.insert(captured_.end(), lastFrame_.begin(), lastFrame_.end());
  if (impl_->wav.isOpen()) impl_->wav.Write(lastFrame_.data(), lastFrame_.size());
}

void AudioSystem::Advance(double seconds) {
  if (appPaused_ || !(seconds >= 0)) return;
  for (auto& up : playbacks_) {
    AudioPlayback* p = up.get();
    if (p->finished || p->paused) continue;
    const double length = p->clip->length();
    if (p->voice >= 0 && impl_->context) {
      // A heard sound ends when the mixer has played it out.
      Voice& v = impl_->voices[p->voice];
      ALint state = AL_PLAYING;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED) {
        // A stopped voice alone does not prove the end: a stream may have run dry, which the next
        // Refill mends. It is over only when the decoder is done and every queued chunk has been
        // played.
        bool done = !p->clip->streamed() ? !p->loop : p->eof;
        if (p->clip->streamed() && done) {
          ALint processed = 0;
          alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
          done = processed >= static_cast<ALint>(v.queued.size());
        }
        if (done) {
          Stop(p);
          continue;
        }
      }
    }
    p->time += seconds * p->pitch;
    // Past the end, a loop wraps (10.5 s in a 10-second clip becomes 0.5) and an unheard sound
    // ends. A heard one waits at its full length until the mixer has stopped, so its last samples
    // are not cut off.
    if (p->time >= length) {
      if (p->loop && length > 0)
        p->time = std::fmod(p->time, length);
      else if (p->voice < 0)
        Stop(p);
      else
        p->time = length;
    }
  }
}

void AudioSystem::EndFrame() {
  const double dt = engine_.clock().unscaledDeltaTime;
  // Sync comes first so that sounds started in this frame have a voice when Mix renders, and
  // Advance last so that their time moves on by what was rendered.
  Sync();
  Mix(dt);
  Advance(dt);
}

void AudioSystem::ApplicationPause(bool paused) {
  if (appPaused_ == paused) return;
  appPaused_ = paused;
  if (!impl_->context) return;
  for (auto& up : playbacks_) {
    AudioPlayback* p = up.get();
    // Sounds paused on their own stay paused when the application comes back.
    if (p->voice < 0 || p->paused) continue;
    ALuint s = impl_->voices[p->voice].source;
    if (paused)
      alSourcePause(s);
    else
      alSourcePlay(s);
  }
}

void AudioSystem::ApplicationQuit() { impl_->wav.Close(); }

void AudioSystem::CheckDevice() {
  if (impl_->loopback || !impl_->checkConnected) return;
  // Asks on every 30th frame only; at 60 frames a second a lost device is noticed within about
  // half a second.
  if (++impl_->frames % 30 != 0) return;
  ALCint connected = 1;
  alcGetIntegerv(impl_->device, ALC_CONNECTED, 1, &connected);
  if (!connected) LoseDevice("the audio device was lost");
}

void AudioSystem::LoseDevice(const std::string& why) {
  Log::Warning("AudioSystem: {}; the game goes on silent", why);
  // The voices are released while their list still exists, since Release looks each one up in it;
  // Close then empties it. Every playback goes on without a voice, its time kept by Advance.
  for (auto& up : playbacks_) Release(up.get());
  impl_->Close();
}
