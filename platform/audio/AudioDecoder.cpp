/*
 * Turns WAV and Ogg Vorbis files into interleaved 16-bit samples behind one interface. The static
 * Open looks at the first four bytes, creates the matching decoder and hands it over only after
 * that decoder's own Open has filled in channels, rate and length, so Read and Seek can rely on an
 * opened file. Both decoders keep a read position that Read moves forward and Seek sets; the WAV
 * one converts stored samples itself, the Vorbis one leaves the decoding to stb_vorbis.
 */
#include "platform/audio/AudioDecoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Little-endian whatever the machine's own byte order: 44 AC 00 00 gives 44100. The top byte is
// made unsigned before its shift, because 0x80 or more moved up 24 bits would not fit an int.
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// RIFF/WAVE with a "fmt " and a "data" chunk.
class WavDecoder final : public AudioDecoder {
 public:
  // Walks the chunks in file order until the sound data turns up, remembering the format on the
  // way, and leaves the file standing at the first sample so that Read can start at once.
  bool Open(const std::filesystem::path& file, std::string& error) {
    file_.reset(std::fopen(file.c_str(), "rb"));
    if (!file_) {
      error = file.string() + ": cannot be opened";
      return false;
    }
    unsigned char head[12];
    if (std::fread(head, 1, 12, file_.get()) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
      error = file.string() + ": not a WAV file";
      return false;
    }
    bool haveFormat = false;
    for (;;) {
      unsigned char chunk[8];
      if (std::fread(chunk, 1, 8, file_.get()) != 8) {
        error = file.string() + ": WAV file without sound data";
        return false;
      }
      std::uint32_t size = U32(chunk + 4);
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        // The fields read below reach up to byte 15 and the buffer holds 256 bytes; a size outside
        // these bounds would use unset bytes or write past the buffer.
        if (size < 16 || size > 256) {
          error = file.string() + ": broken WAV format chunk";
          return false;
        }
        unsigned char fmt[256];
        if (std::fread(fmt, 1, size, file_.get()) != size) {
          error = file.string() + ": broken WAV format chunk";
          return false;
        }
        format_ = U16(fmt);
        channels_ = U16(fmt + 2);
        sampleRate_ = static_cast<int>(U32(fmt + 4));
        bits_ = U16(fmt + 14);
        if (format_ == 0xFFFE && size >= 26) format_ = U16(fmt + 24);  // extensible: sub-format
        haveFormat = true;
        // Chunks are padded to an even length; without this step the next chunk header would be
        // read one byte early.
        if (size & 1) std::fseek(file_.get(), 1, SEEK_CUR);
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        if (!haveFormat) {
          error = file.string() + ": WAV sound data before its format";
          return false;
        }
        const bool pcm = format_ == 1 && (bits_ == 8 || bits_ == 16 || bits_ == 24 || bits_ == 32);
        const bool flt = format_ == 3 && bits_ == 32;
        if (!pcm && !flt) {
          error = file.string() + ": unsupported WAV encoding (format " + std::to_string(format_) + ", " +
                  std::to_string(bits_) + " bits)";
          return false;
        }
        if (channels_ < 1 || channels_ > 2 || sampleRate_ < 1000 || sampleRate_ > 384000) {
          error = file.string() + ": unsupported WAV layout (" + std::to_string(channels_) + " channels, " +
                  std::to_string(sampleRate_) + " Hz)";
          return false;
        }
        // One sample for each channel, in bytes: 24-bit stereo gives 2 * 3 = 6. The checks above
        // keep it above zero, which the division below needs.
        frameBytes_ = channels_ * (bits_ / 8);
        dataStart_ = std::ftell(file_.get());
        // A truncated file plays what it has.
        std::fseek(file_.get(), 0, SEEK_END);
        long end = std::ftell(file_.get());
        std::uint64_t available = end > dataStart_ ? static_cast<std::uint64_t>(end - dataStart_) : 0;
        // A header that promises 1000 bytes with only 600 present gives 600 / 6 = 100 frames of
        // 24-bit stereo; the bytes of an unfinished last frame are dropped.
        std::uint64_t bytes = std::min<std::uint64_t>(size, available);
        frames_ = static_cast<std::int64_t>(bytes / frameBytes_);
        std::fseek(file_.get(), dataStart_, SEEK_SET);
        return true;
      } else {
        if (std::fseek(file_.get(), static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
          error = file.string() + ": broken WAV file";
          return false;
        }
      }
    }
  }

  long Read(std::int16_t* out, long frames) override {
    // Limited to the frames left in the data chunk, since other chunks may follow it in the file
    // and would otherwise be played as sound.
    frames = static_cast<long>(std::min<std::int64_t>(frames, frames_ - position_));
    if (frames <= 0) return 0;
    raw_.resize(static_cast<size_t>(frames) * frameBytes_);
    // Dividing by the frame size counts whole frames only, so a file that ends early cannot leave
    // a frame with one channel.
    size_t got = std::fread(raw_.data(), 1, raw_.size(), file_.get()) / frameBytes_;
    const size_t n = got * channels_;
    const unsigned char* p = raw_.data();
    for (size_t i = 0; i < n; ++i) {
      std::int32_t v = 0;
      switch (bits_) {
        case 8:
          // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
          // and 255 becomes 32512.
          v = (static_cast<int>(p[i]) - 128) << 8;
          break;
        case 16:
          v = static_cast<std::int16_t>(U16(p + 2 * i));
          break;
        case 24:
          v = static_cast<std::int16_t>(U16(p + 3 * i + 1));
          break;  // the top 16 of 24 bits
        case 32:
          if (format_ == 3) {
            float f;
            std::memcpy(&f, p + 4 * i, 4);
            // NaN is the one value unequal to itself. It would pass through the clamp unchanged,
            // and converting it to an integer is undefined.
            if (!(f == f)) f = 0;
            v = static_cast<std::int32_t>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
          } else {
            v = static_cast<std::int32_t>(U32(p + 4 * i)) >> 16;
          }
          break;
      }
      out[i] = static_cast<std::int16_t>(v);
    }
    position_ += static_cast<std::int64_t>(got);
    return static_cast<long>(got);
  }

  bool Seek(std::int64_t frame) override {
    // The end itself is a valid place: the next Read then returns 0.
    frame = std::clamp<std::int64_t>(frame, 0, frames_);
    if (std::fseek(file_.get(), dataStart_ + static_cast<long>(frame * frameBytes_), SEEK_SET) != 0) return false;
    position_ = frame;
    return true;
  }

 private:
  FilePtr file_;
  int format_ = 0;
  int bits_ = 0;
  int frameBytes_ = 1;
  long dataStart_ = 0;
  std::int64_t position_ = 0;
  std::vector<unsigned char> raw_;
};

/// Compressed Vorbis files up to this size are read whole and decoded from memory: stb_vorbis
/// pulls a file byte by byte, which costs more than decoding. Larger ones are read as they play.
constexpr std::uintmax_t kVorbisInMemoryBytes = 1u << 20;

/// Ogg Vorbis through stb_vorbis, from the file's bytes in memory or pulling pages from the file.
class VorbisDecoder final : public AudioDecoder {
 public:
  bool compressed() const override { return true; }
  // The handle is closed before the members go, because a decoder opened from memory still reads
  // bytes_. This also covers an Open that fails after the handle was made.
  ~VorbisDecoder() override {
    if (v_) stb_vorbis_close(v_);
  }

  bool Open(const std::filesystem::path& file, std::string& error) {
    int err = 0;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A failed size query or a short read is no error yet: the file is then opened by name, and
    // that attempt decides.
    if (!ec && size <= kVorbisInMemoryBytes && ReadWhole(file, size)) {
      v_ = stb_vorbis_open_memory(bytes_.data(), static_cast<int>(bytes_.size()), &err, nullptr);
    } else {
      bytes_.clear();
      v_ = stb_vorbis_open_filename(file.c_str(), &err, nullptr);
    }
    if (!v_) {
      error = file.string() + ": not a readable Ogg Vorbis file (error " + std::to_string(err) + ")";
      return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v_);
    channels_ = info.channels;
    sampleRate_ = static_cast<int>(info.sample_rate);
    if (channels_ < 1 || channels_ > 2) {
      error = file.string() + ": unsupported Ogg Vorbis layout (" + std::to_string(channels_) + " channels)";
      return false;
    }
    frames_ = stb_vorbis_stream_length_in_samples(v_);
    if (frames_ <= 0) {
      error = file.string() + ": Ogg Vorbis file without sound";
      return false;
    }
    return true;
  }

  long Read(std::int16_t* out, long frames) override {
    long total = 0;
    while (total < frames) {
      // The size argument counts single samples while the result counts frames: 100 missing stereo
      // frames are asked for as 200.
      int got = stb_vorbis_get_samples_short_interleaved(v_, channels_, out + total * channels_,
                                                         static_cast<int>((frames - total) * channels_));
      if (got <= 0) break;
      total += got;
    }
    if (total == 0 && stb_vorbis_get_error(v_) != VORBIS__no_error && stb_vorbis_get_error(v_) != VORBIS_need_more_data)
      return -1;
    return total;
  }

  bool Seek(std::int64_t frame) override {
    if (frame <= 0) return stb_vorbis_seek_start(v_) != 0;
    return stb_vorbis_seek(v_, static_cast<unsigned>(std::min<std::int64_t>(frame, frames_))) != 0;
  }

 private:
  bool ReadWhole(const std::filesystem::path& file, std::uintmax_t size) {
    FilePtr f(std::fopen(file.c_str(), "rb"));
    if (!f) return false;
    bytes_.resize(static_cast<size_t>(size));
    return std::fread(bytes_.data(), 1, bytes_.size(), f.get()) == bytes_.size();
  }

  /// The whole file when it is decoded from memory (stb_vorbis reads from it until closed).
  std::vector<unsigned char> bytes_;
  stb_vorbis* v_ = nullptr;
};

}  // namespace

// The probing handle is closed at the end of its own block, because each decoder opens the file
// again for itself and reads it from the start. A decoder whose Open fails is destroyed here, and
// error keeps the message it set.
std::unique_ptr<AudioDecoder> AudioDecoder::Open(const std::filesystem::path& file, std::string& error) {
  unsigned char magic[4] = {0, 0, 0, 0};
  {
    FilePtr f(std::fopen(file.c_str(), "rb"));
    if (!f) {
      error = file.string() + ": cannot be opened";
      return nullptr;
    }
    if (std::fread(magic, 1, 4, f.get()) != 4) {
      error = file.string() + ": too short for a sound file";
      return nullptr;
    }
  }
  if (std::memcmp(magic, "RIFF", 4) == 0) {
    auto d = std::make_unique<WavDecoder>();
    if (!d->Open(file, error)) return nullptr;
    return d;
  }
  if (std::memcmp(magic, "OggS", 4) == 0) {
    auto d = std::make_unique<VorbisDecoder>();
    if (!d->Open(file, error)) return nullptr;
    return d;
  }
  error = file.string() + ": neither a WAV nor an Ogg Vorbis file";
  return nullptr;
}
