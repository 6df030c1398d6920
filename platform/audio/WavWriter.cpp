/*
 * Streams 16-bit samples to disk behind a 44-byte header that is rewritten in place as the sound
 * grows. Open writes that header with zero sizes, so the samples Write appends start at byte 44. A
 * short write of either sets a flag that makes Write refuse until the next Open.
 */
#include "platform/audio/WavWriter.h"

#include <cstring>

namespace {
// Lowest byte first whatever the host's order: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(unsigned char* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = (v >> 24) & 0xFF;
}
void Put16(unsigned char* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::filesystem::path& file, int channels, int sampleRate, std::string& error) {
  Close();
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) {
    error = file.string() + ": cannot be created";
    return false;
  }
  channels_ = channels;
  sampleRate_ = sampleRate;
  frames_ = 0;
  sincePatch_ = 0;
  failed_ = false;
  PatchHeader();
  if (failed_) {
    error = file.string() + ": cannot be written";
    Close();
    return false;
  }
  return true;
}

void WavWriter::PatchHeader() {
  unsigned char h[44];
  // One second of 44100 Hz stereo is 44100 x 2 x 2 = 176400 bytes.
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames_ * channels_ * 2);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, static_cast<std::uint16_t>(channels_));
  Put32(h + 24, static_cast<std::uint32_t>(sampleRate_));
  Put32(h + 28, static_cast<std::uint32_t>(sampleRate_ * channels_ * 2));
  Put16(h + 32, static_cast<std::uint16_t>(channels_ * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
  long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  if (std::fwrite(h, 1, 44, file_) != 44) failed_ = true;
  // On Open's call `here` is 0; going back there would let the first samples overwrite the header.
  if (here > 44) std::fseek(file_, here, SEEK_SET);
  std::fflush(file_);
  sincePatch_ = 0;
}

bool WavWriter::Write(const std::int16_t* samples, std::size_t count) {
  if (!file_ || failed_) return false;
  // WAV is little-endian, as is every machine we run on.
  if (std::fwrite(samples, sizeof(std::int16_t), count, file_) != count) {
    failed_ = true;
    return false;
  }
  // `count` covers all channels: 2048 stereo samples are 1024 frames.
  frames_ += count / channels_;
  sincePatch_ += count / channels_;
  if (sincePatch_ >= static_cast<std::uint64_t>(sampleRate_)) PatchHeader();
  return !failed_;
}

void WavWriter::Close() {
  // Makes a repeated Close harmless, such as the destructor's after an explicit one.
  if (!file_) return;
  PatchHeader();
  std::fclose(file_);
  file_ = nullptr;
}
