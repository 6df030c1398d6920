#pragma once
// A sound: content/sounds/<Name>.wav or .ogg, loaded by name like every asset.
//
// Short sounds (up to kStreamAboveSeconds) are decoded once into memory and shared by every
// source that plays them: WAV samples when the clip loads, compressed ones the first time
// their samples are asked for (a run without a mixer never asks, and needs only the length,
// which the file's header gives). Longer ones (the music) stay in their file: each playback
// streams its own decoder in small chunks, so no whole track is ever in memory.
//
// A clip field in a scene or template that names a missing or undecodable file logs a
// warning naming it and stays empty: the sound is skipped, the scene still loads.

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class AudioDecoder;

class AudioClip : public Asset {
 public:
  /// Sounds longer than this (seconds) are streamed from their file.
  static constexpr float kStreamAboveSeconds = 10.0f;

  /// Reads a sound file; null with `error` naming the file when it is missing or broken.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, const std::string& name,
                                         std::string& error);
  /// A clip made in code from interleaved 16-bit samples (tests, generated sounds).
  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                           std::vector<std::int16_t> samples);
  /// The clip of that name from the content folders; null with a warning when it is missing.
  static std::shared_ptr<AudioClip> Find(const std::string& name);

  int channels() const { return channels_; }
  /// Sample frames per second.
  int frequency() const { return frequency_; }
  /// Length in sample frames.
  std::int64_t samples() const { return samples_; }
  /// Length in seconds.
  float length() const {
    return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.0f;
  }
  /// True when the clip plays from its file in chunks.
  bool streamed() const { return streamed_; }
  /// The decoded samples (interleaved), decoded now if they have not been yet; empty for a
  /// streamed clip.
  const std::vector<std::int16_t>& data() const {
    if (!decoded_) Decode();
    return data_;
  }
  /// Whether the samples are in memory (or need not be: streamed clips).
  bool decoded() const { return decoded_; }
  const std::filesystem::path& file() const { return file_; }
  /// A new decoder on the clip's file (streamed clips); null with `error` when it fails.
  std::unique_ptr<AudioDecoder> OpenStream(std::string& error) const;

 private:
  /// Reads the whole file into data_ (once); `error` names what failed.
  bool ReadAll(AudioDecoder& decoder, std::string& error) const;
  /// The decoding put off at load; a file that stopped decoding meanwhile leaves no samples.
  void Decode() const;

  int channels_ = 0;
  int frequency_ = 0;
  // Mutable: a clip decoded on first use stays the same sound, now in memory.
  mutable std::int64_t samples_ = 0;
  bool streamed_ = false;
  mutable bool decoded_ = true;
  mutable std::vector<std::int16_t> data_;
  std::filesystem::path file_;
};

/// Clip fields: a missing or broken sound warns and leaves the field empty instead of failing
/// the whole scene.
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
  static void Read(const nlohmann::json& j, std::shared_ptr<AudioClip>& v, LoadContext& ctx);
  static nlohmann::json Write(const std::shared_ptr<AudioClip>& v, SaveContext&) {
    if (!v) return nullptr;
    return v->name;
  }
  static void Remap(std::shared_ptr<AudioClip>&, const CloneMap&) {}
};
