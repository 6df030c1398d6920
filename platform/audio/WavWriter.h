#pragma once
// Writes 16-bit PCM WAV files as the samples come (the mix of a headless run). The header's
// sizes are brought up to date by Close (and after every second of sound, so a run that is
// killed still leaves a playable file).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  /// Creates (or replaces) `file`; false with `error` set when it cannot.
  bool Open(const std::filesystem::path& file, int channels, int sampleRate, std::string& error);
  /// Appends interleaved samples; false once a write has failed.
  bool Write(const std::int16_t* samples, std::size_t count);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  /// Sample frames written so far.
  std::uint64_t frames() const { return frames_; }

 private:
  void PatchHeader();
  std::FILE* file_ = nullptr;
  int channels_ = 2;
  int sampleRate_ = 44100;
  std::uint64_t frames_ = 0;
  std::uint64_t sincePatch_ = 0;
  bool failed_ = false;
};
