/*
 * Loads sounds and holds their samples, choosing one of three ways by length and format. Long
 * sounds are only probed and later streamed from the file, short compressed ones are decoded when
 * first needed, and uncompressed ones are read at once. Clips can also be built from samples in
 * memory, and scene fields find theirs by name through the resource loader.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace fs = std::filesystem;

std::shared_ptr<AudioClip> AudioClip::Load(const fs::path& file, const std::string& name, std::string& error) {
  auto decoder = AudioDecoder::Open(file, error);
  if (!decoder) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->file_ = file;
  clip->channels_ = decoder->channels();
  clip->frequency_ = decoder->sampleRate();
  clip->samples_ = decoder->frames();
  clip->streamed_ = clip->length() > kStreamAboveSeconds;
  if (clip->streamed_) {
    // Prove the data decodes before anybody plays it; then the stream opens its own decoder.
    std::vector<std::int16_t> probe(4096 * static_cast<size_t>(clip->channels_));
    // Read counts frames, not single values, so a stereo probe needs room for 8192 values.
    if (decoder->Read(probe.data(), 4096) <= 0) {
      error = file.string() + ": the sound data cannot be decoded";
      return nullptr;
    }
    return clip;
  }
  if (decoder->compressed()) {
    // Its header gave the length; the first chunk proves the data decodes; the rest waits
    // until somebody plays it.
    std::vector<std::int16_t> probe(4096 * static_cast<size_t>(clip->channels_));
    if (decoder->Read(probe.data(), 4096) <= 0) {
      error = file.string() + ": the sound data cannot be decoded";
      return nullptr;
    }
    // Marks the samples as still to be fetched; Decode opens the file again for that, as this
    // decoder ends with the function.
    clip->decoded_ = false;
    return clip;
  }
  if (!clip->ReadAll(*decoder, error)) return nullptr;
  return clip;
}

// Reads in pieces of up to 65536 frames until the announced length is reached: 150000 frames take
// at least three reads. A negative result fails and leaves no samples, while 0 just ends the data
// early.
bool AudioClip::ReadAll(AudioDecoder& decoder, std::string& error) const {
  data_.resize(static_cast<size_t>(samples_) * channels_);
  std::int64_t done = 0;
  while (done < samples_) {
    long got = decoder.Read(data_.data() + done * channels_,
                            static_cast<long>(std::min<std::int64_t>(samples_ - done, 65536)));
    if (got < 0) {
      error = file_.string() + ": the sound data cannot be decoded";
      data_.clear();
      return false;
    }
    if (got == 0) break;
    done += got;
  }
  if (done == 0) {
    error = file_.string() + ": the sound data cannot be decoded";
    data_.clear();
    return false;
  }
  // The length becomes what was really read: if 100000 frames were announced and 90000 came, the
  // clip has 90000.
  samples_ = done;
  data_.resize(static_cast<size_t>(done) * channels_);
  return true;
}

void AudioClip::Decode() const {
  // Set before the attempt, so a file that fails is not opened and reported again each time.
  decoded_ = true;
  std::string error;
  std::unique_ptr<AudioDecoder> decoder = AudioDecoder::Open(file_, error);
  if (!decoder || !ReadAll(*decoder, error)) Log::Warning("AudioClip: {}; the sound stays silent", error);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<std::int16_t> samples) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  // Channels are held to 1 or 2, which also keeps the division below from meeting 0.
  clip->channels_ = channels < 1 ? 1 : (channels > 2 ? 2 : channels);
  clip->frequency_ = frequency > 0 ? frequency : 44100;
  clip->samples_ = static_cast<std::int64_t>(samples.size() / clip->channels_);
  // Drops an incomplete last frame: 7 stereo values make 3 frames, and 6 values are kept.
  samples.resize(static_cast<size_t>(clip->samples_) * clip->channels_);
  clip->data_ = std::move(samples);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Find(const std::string& name) {
  // No name or no running engine gives null without a warning; only a failed load is logged.
  if (name.empty() || !Engine::HasCurrent()) return nullptr;
  std::string error;
  auto a = std::static_pointer_cast<AudioClip>(Resources::Get().LoadAsset(typeid(AudioClip), name, error));
  if (!a) Log::Warning("AudioClip: {}; the sound is skipped", error);
  return a;
}

std::unique_ptr<AudioDecoder> AudioClip::OpenStream(std::string& error) const {
  if (file_.empty()) {
    error = "AudioClip \"" + name + "\" has no file";
    return nullptr;
  }
  // Each stream gets a decoder of its own, so the same clip can play at several positions at once.
  return AudioDecoder::Open(file_, error);
}

void FieldCodec<std::shared_ptr<AudioClip>>::Read(const nlohmann::json& j, std::shared_ptr<AudioClip>& v,
                                                  LoadContext& ctx) {
  // Cleared first, so that null in the data removes an earlier clip. A name that cannot be loaded
  // also leaves the field null, with Find's warning.
  v.reset();
  if (j.is_null()) return;
  if (!j.is_string()) codec::Expected(ctx, "a sound name or null", j);
  v = AudioClip::Find(j.get<std::string>());
}

[[maybe_unused]] static const int kClipLoader = RegisterAssetLoader(
    typeid(AudioClip),
    AssetLoader{"sounds",
                {".wav", ".ogg"},
                [](const fs::path& file, const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
                  return AudioClip::Load(file, name, error);
                }});
