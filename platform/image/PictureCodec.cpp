/*
 * Turns PNG and JPEG bytes into RGBA pictures and pictures back into bytes. The plain Decode reads
 * the header with stb_image, checks the size and only then decodes. The Decode with a stop
 * function tries libpng first for PNG data and falls back to the plain one when libpng fails, so
 * the caller gets that one's error text. Both end in Picture::FromRgba. The encoders work in
 * memory and drop the alpha bytes first where the output has no alpha channel.
 */
#include "platform/image/PictureCodec.h"

#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

// Callback for stb_image_write, which delivers the file in pieces; context is the output vector
// that EncodeJpeg passes in.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

/// The picture's pixels with `channels` bytes per pixel (3 drops alpha).
std::vector<std::uint8_t> Packed(const Picture& picture, int channels) {
  if (channels == Picture::kBytesPerPixel) return picture.pixels();
  std::vector<std::uint8_t> out(picture.pixelCount() * static_cast<std::size_t>(channels));
  const std::uint8_t* src = picture.pixels().data();
  for (std::size_t i = 0, n = picture.pixelCount(); i < n; ++i)
    for (int c = 0; c < channels; ++c) out[i * channels + c] = src[i * Picture::kBytesPerPixel + c];
  return out;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

/// Where libpng reads from: the bytes and how far it has come.
struct PngSource {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// libpng expects exactly `length` bytes or no return at all, so a short source leaves through
// png_error. The subtraction cannot wrap, because `at` only advances by lengths that passed this
// test.
void ReadPngBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->bytes.size() - source->at < length) png_error(png, "file ends early");
  std::memcpy(out, source->bytes.data() + source->at, length);
  source->at += length;
}

void IgnorePngWarning(png_structp, png_const_charp) {}
// libpng's error handler must not return. This one drops the message and jumps to the setjmp in
// ReadPng.
[[noreturn]] void FailPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }

/// How a libpng read ended.
enum class PngRead { Done, Stopped, Failed };

/// Reads a PNG with libpng into 8-bit RGBA rows as stb_image gives them (palette and grey
/// expanded, 16 bits cut to their high byte, transparency colours made alpha, no gamma
/// applied), checking `stop` every few rows.
PngRead ReadPng(std::span<const std::uint8_t> bytes, const std::function<bool()>& stop, std::vector<std::uint8_t>& rgba,
                int& width, int& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailPng, IgnorePngWarning);
  if (!png) return PngRead::Failed;
  png_infop info = png_create_info_struct(png);
  PngSource source{bytes, 0};
  // Volatile: set after the jump point and read after libpng jumps back to it.
  volatile PngRead stopped = PngRead::Failed;
  // Errors raised by libpng further down and the stop request all come back here, with setjmp now
  // nonzero. `stopped` tells them apart: it is still Failed unless the row loop changed it before
  // jumping. A missing info struct takes the same way out, so png is freed in each case.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return stopped;
  }
  png_set_read_fn(png, &source, ReadPngBytes);
  png_read_info(png, info);
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  // Checked before the pixel buffer is sized. The two limits are separate: 16384 x 16384 passes
  // the side limit but has 268435456 pixels, above the 67108864 allowed, while 8192 x 8192 just
  // fits.
  if (width <= 0 || height <= 0 || width > PictureCodec::kMaxSide || height > PictureCodec::kMaxSide ||
      static_cast<std::int64_t>(width) * height > PictureCodec::kMaxPixels)
    png_error(png, "too large");
  // These requests must come before png_read_update_info, which works them into the row size. The
  // filler 0xFF is added only to images that have no alpha after the expansion, so real
  // transparency is kept.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // 7 for an interlaced PNG, otherwise 1. Each pass goes over all rows of the same buffer and adds
  // its pixels to those of earlier passes, so the buffer must stay untouched between passes.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // png_read_row writes as many bytes as libpng's row size says; a larger one than the buffer was
  // sized for would run past its end.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * Picture::kBytesPerPixel)
    png_error(png, "unexpected row size");
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * Picture::kBytesPerPixel);
  constexpr int kRowsBetweenChecks = 16;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      // With 40 rows this asks at rows 0, 16 and 32, and again in each further pass.
      if (y % kRowsBetweenChecks == 0 && stop && stop()) {
        stopped = PngRead::Stopped;
        png_longjmp(png, 1);
      }
      png_read_row(png, rgba.data() + static_cast<std::size_t>(y) * width * Picture::kBytesPerPixel, nullptr);
    }
  }
  // Reads on to the end chunk. A file cut off after its last row therefore still ends as Failed
  // and goes to the other decoder.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return PngRead::Done;
}

}  // namespace

std::optional<Picture> PictureCodec::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    SetError(error, "no bytes");
    return std::nullopt;
  }
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    SetError(error, "too many bytes");
    return std::nullopt;
  }
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &n)) {
    const char* why = stbi_failure_reason();
    SetError(error, std::string("not a PNG or JPEG picture") + (why ? std::string(" (") + why + ")" : ""));
    return std::nullopt;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || static_cast<std::int64_t>(w) * h > kMaxPixels) {
    SetError(error, "picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
    return std::nullopt;
  }
  // The last argument asks for four channels whatever the file holds; n only receives the file's
  // own count.
  unsigned char* data = stbi_load_from_memory(bytes.data(), length, &w, &h, &n, Picture::kBytesPerPixel);
  if (!data) {
    const char* why = stbi_failure_reason();
    SetError(error, std::string("picture does not decode") + (why ? std::string(" (") + why + ")" : ""));
    return std::nullopt;
  }
  // The buffer belongs to stb_image and must go back through stbi_image_free, so the pixels are
  // copied into a vector first.
  std::vector<std::uint8_t> rgba(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return Picture::FromRgba(w, h, std::move(rgba));
}

std::optional<Picture> PictureCodec::Decode(std::span<const std::uint8_t> bytes, std::string* error,
                                            const std::function<bool()>& stop) {
  // The length test comes first because png_sig_cmp reads eight bytes; it returns 0 when they are
  // the PNG signature.
  if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    switch (ReadPng(bytes, stop, rgba, w, h)) {
      case PngRead::Done:
        return Picture::FromRgba(w, h, std::move(rgba));
      case PngRead::Stopped:
        SetError(error, "stopped");
        return std::nullopt;
      case PngRead::Failed:
        break;  // what libpng does not take (or refuses) goes the usual way, with its errors
    }
  }
  // Last chance to stop: the decoding below runs through without asking. JPEG data comes straight
  // here, as does a PNG that libpng gave up on.
  if (stop && stop()) {
    SetError(error, "stopped");
    return std::nullopt;
  }
  return Decode(bytes, error);
}

std::vector<std::uint8_t> PictureCodec::EncodePng(const Picture& picture, PngEffort effort) {
  std::vector<std::uint8_t> out;
  if (picture.empty()) return out;
  // libpng's own writer, from the picture's RGBA rows as they are.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_RGBA;
  if (effort == PngEffort::Fast) image.flags |= PNG_IMAGE_FLAG_FAST;
  const std::vector<std::uint8_t>* rows = &picture.pixels();
  std::vector<std::uint8_t> packed;
  if (picture.format() == PictureFormat::RGB24) {
    image.format = PNG_FORMAT_RGB;
    packed = Packed(picture, 3);
    rows = &packed;
  }
  // One pass into room for the largest file these rows can make (left uncleared: only what
  // is written is copied out).
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[size]);
  // `size` goes in as the room available and comes back as the bytes written. The first 0 keeps
  // the samples at 8 bits; the second, a row stride of 0, means tightly packed rows from the top.
  const bool written = png_image_write_to_memory(&image, room.get(), &size, 0, rows->data(), 0, nullptr);
  png_image_free(&image);
  if (written) out.assign(room.get(), room.get() + size);
  return out;
}

std::vector<std::uint8_t> PictureCodec::EncodeJpeg(const Picture& picture, int quality) {
  std::vector<std::uint8_t> out;
  if (picture.empty()) return out;
  std::vector<std::uint8_t> packed = Packed(picture, 3);
  // Without this lower bound a quality of 0 would select stb_image_write's own default instead of
  // the lowest quality.
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  // Append may already have stored part of a file when the writer fails, so the remains are
  // cleared.
  if (!stbi_write_jpg_to_func(Append, &out, picture.width(), picture.height(), 3, packed.data(), quality)) out.clear();
  return out;
}
