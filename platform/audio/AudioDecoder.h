#pragma once
// Reads a sound file in chunks of 16-bit interleaved samples: WAV (PCM 8/16/24/32-bit or
// 32-bit float) and Ogg Vorbis, mono or stereo. Short sounds are read whole once when they
// load; music keeps one decoder per playing stream and never holds more than a chunk of
// decoded sound (a compressed file of up to 1 MiB is kept whole for its decoder to read).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;

  /// Opens `file` (kind from its contents, not its name); null with `error` set when it is
  /// missing, of an unknown kind, or its header cannot be read.
  static std::unique_ptr<AudioDecoder> Open(const std::filesystem::path& file, std::string& error);

  /// Reads up to `frames` sample frames (one sample per channel each) into `out`; returns
  /// the frames read: fewer at the end of the file, 0 there, -1 when the data is broken.
  virtual long Read(std::int16_t* out, long frames) = 0;
  /// Moves to sample frame `frame` from the start; false when it cannot.
  virtual bool Seek(std::int64_t frame) = 0;

  int channels() const { return channels_; }
  /// Sample frames per second.
  int sampleRate() const { return sampleRate_; }
  /// Length in sample frames.
  std::int64_t frames() const { return frames_; }
  /// True when reading the samples costs real decoding work (not a copy of stored samples).
  virtual bool compressed() const { return false; }

 protected:
  int channels_ = 0;
  int sampleRate_ = 0;
  std::int64_t frames_ = 0;
};
