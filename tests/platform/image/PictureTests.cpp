/*
 * Checks pictures on their way through the PNG and JPEG codec and through the bilinear scaler.
 * Noise with a fixed seed gives pixels that a lossless round trip must keep bit for bit, while
 * PNGs put together by hand bring in grey, palette, 16-bit and interlaced files. Decoding runs
 * with and without a stop callback, and both must agree. The scaler is held to results that can be
 * worked out on paper and to the same bytes for any tested number of threads.
 */
#include "platform/image/Picture.h"
#include "platform/image/PictureCodec.h"
#include "platform/image/PictureScaler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The generator's sequence is fixed by the C++ standard, so a seed gives the same picture on every
// platform. Alpha is noise as well, so the colours of see-through pixels are tested too.
Picture Noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Picture p(w, h);
  for (auto& b : p.mutablePixels()) b = static_cast<std::uint8_t>(rng());
  return p;
}

/// A PNG written by hand (the deflate stream in stored blocks), for the kinds of file the
/// game's own writer never makes. `rows` are the raw scanlines, each with its filter byte.
struct PngSpec {
  // The colour types are the PNG format's own numbers: 0 is grey, 2 RGB, 3 palette, 4 grey with
  // alpha. The bit depth counts the bits of one sample, not of a pixel.
  int width, height, bitDepth, colourType;
  std::vector<std::uint8_t> rows;
  // The palette is a run of RGB triples. Transparency depends on the colour type: one alpha for
  // each palette entry, or, for grey and RGB, the one colour to make transparent, as two-byte
  // samples with the high byte first.
  std::vector<std::uint8_t> palette, transparency;
  bool interlaced = false;
};

// CRC-32 worked out bit by bit, lowest bit first. It returns the running value without the final
// inversion, which the caller has to apply.
std::uint32_t Crc(const std::uint8_t* p, std::size_t n, std::uint32_t c = 0xFFFFFFFFu) {
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c;
}

// PNG stores its numbers with the high byte first: 20000 is written as 00 00 4E 20.
void Word(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts the data alone, while the checksum covers the type and the data. The type must
// have four characters, as exactly four are copied.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  Word(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Word(out, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

std::vector<std::uint8_t> HandMadePng(const PngSpec& s) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Word(header, static_cast<std::uint32_t>(s.width));
  Word(header, static_cast<std::uint32_t>(s.height));
  header.insert(header.end(), {static_cast<std::uint8_t>(s.bitDepth), static_cast<std::uint8_t>(s.colourType), 0, 0,
                               static_cast<std::uint8_t>(s.interlaced ? 1 : 0)});
  Chunk(out, "IHDR", header);
  // The format wants the palette before the transparency, and both before the image data.
  if (!s.palette.empty()) Chunk(out, "PLTE", s.palette);
  if (!s.transparency.empty()) Chunk(out, "tRNS", s.transparency);
  // zlib header, one final stored block, Adler-32.
  std::vector<std::uint8_t> z{0x78, 0x01, 0x01};
  // A stored block gives its length in 16 bits, low byte first, then the same bits inverted: 9
  // bytes are 09 00 F6 FF. One block is all that is written, so the rows may hold at most 65535
  // bytes.
  const auto n = static_cast<std::uint16_t>(s.rows.size());
  z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
                     static_cast<std::uint8_t>(~n >> 8)});
  z.insert(z.end(), s.rows.begin(), s.rows.end());
  // Adler-32 keeps a sum of the bytes, starting at 1, and a sum of those sums, both modulo 65521.
  // The bytes 0, 1 give a = 2 and b = 3. Unlike the block length, the result is written high byte
  // first.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : s.rows) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Word(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

TEST(PictureTest, PngKeepsEveryPixelAndAlphaAtEitherEffort) {
  for (PictureCodec::PngEffort effort : {PictureCodec::PngEffort::Small, PictureCodec::PngEffort::Fast}) {
    Picture p = Noise(37, 23, 1);
    auto png = PictureCodec::EncodePng(p, effort);
    ASSERT_FALSE(png.empty());
    auto back = PictureCodec::Decode(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
  }
}

TEST(PictureTest, Rgb24PicturesEncodeOpaque) {
  for (PictureCodec::PngEffort effort : {PictureCodec::PngEffort::Small, PictureCodec::PngEffort::Fast}) {
    Picture p = Noise(8, 8, 2).ConvertedTo(PictureFormat::RGB24);
    // The RGB24 format still has four bytes a pixel here, with alpha filled in as 255, so the
    // alphas sit at every fourth byte from 3.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p.pixels()[i * 4 + 3], 255);
    auto back = PictureCodec::Decode(PictureCodec::EncodePng(p, effort));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), p.pixels());
  }
}

TEST(PictureTest, TheSmallEffortWritesASmallerFileOfASmoothPicture) {
  // A gradient: the filters and the deeper search of the small effort pay off.
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      p.SetPixel(x, y,
                 {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y), 255});
  const auto small = PictureCodec::EncodePng(p, PictureCodec::PngEffort::Small);
  const auto fast = PictureCodec::EncodePng(p, PictureCodec::PngEffort::Fast);
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(fast.empty());
  EXPECT_LT(small.size(), fast.size());
}

TEST(PictureTest, JpegComesBackCloseToTheColours) {
  Picture p(16, 16, {200, 40, 90, 255});
  auto jpg = PictureCodec::EncodeJpeg(p);
  ASSERT_GT(jpg.size(), 2u);
  // FF D8 is the marker that opens a JPEG. The colours below get some leeway because the format is
  // lossy, and alpha comes back as 255 because it stores none.
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  auto back = PictureCodec::Decode(jpg);
  ASSERT_TRUE(back);
  Rgba32 c = back->GetPixel(8, 8);
  EXPECT_NEAR(c.r, 200, 6);
  EXPECT_NEAR(c.g, 40, 6);
  EXPECT_NEAR(c.b, 90, 6);
  EXPECT_EQ(c.a, 255);
}

TEST(PictureTest, BytesThatAreNoPictureGiveNoneWithAReason) {
  std::string error;
  std::vector<std::uint8_t> html{'<', 'h', 't', 'm', 'l', '>'};
  EXPECT_FALSE(PictureCodec::Decode(html, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(PictureCodec::Decode(std::vector<std::uint8_t>{}));
  // A PNG cut in half.
  auto png = PictureCodec::EncodePng(Noise(64, 64, 3));
  // The header survives the cut and still promises 64 x 64 pixels, but the data ends early.
  png.resize(png.size() / 2);
  EXPECT_FALSE(PictureCodec::Decode(png));
}

TEST(PictureTest, AHeaderClaimingAHugePictureIsRefusedBeforeDecoding) {
  auto png = PictureCodec::EncodePng(Picture(4, 4, {1, 2, 3, 4}));
  // IHDR width and height are the big-endian words at bytes 16 and 20: 20000 x 100.
  png[16] = 0, png[17] = 0, png[18] = 0x4E, png[19] = 0x20;
  // The checksum of the header is not renewed, so the test also needs the size to be judged before
  // any complaint about that.
  png[20] = 0, png[21] = 0, png[22] = 0, png[23] = 100;
  std::string error;
  EXPECT_FALSE(PictureCodec::Decode(png, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST(PictureTest, AStoppableDecodeGivesThePixelsOfTheUsualOne) {
  // A callback that is asked but never stops the work must not change the result.
  const std::function<bool()> never = [] { return false; };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> png;
  };
  // Each scanline starts with filter byte 0, meaning unfiltered. Ten 1-bit pixels take one byte
  // and the top two bits of the next. The 4-bit bytes 05 F3 are the samples 0, 5, 15, 3, of which
  // the second is transparent. The palette row 2, 0, 1 is blue, red, green; only two alphas are
  // given, so blue stays opaque while red gets 128 and green 0.
  const std::vector<Case> cases = {
      {"written RGBA", PictureCodec::EncodePng(Noise(37, 23, 5))},
      {"written RGB", PictureCodec::EncodePng(Noise(19, 7, 6).ConvertedTo(PictureFormat::RGB24))},
      {"grey 8", HandMadePng({3, 2, 8, 0, {0, 0, 128, 255, 0, 7, 9, 200}, {}, {}})},
      {"grey 1 bit", HandMadePng({10, 1, 1, 0, {0, 0b10110010, 0b11000000}, {}, {}})},
      {"grey 4 bit, transparent 5", HandMadePng({4, 1, 4, 0, {0, 0x05, 0xF3}, {}, {0, 5}})},
      {"grey and alpha", HandMadePng({2, 1, 8, 4, {0, 10, 20, 250, 0}, {}, {}})},
      {"palette and its alphas", HandMadePng({3, 1, 8, 3, {0, 2, 0, 1}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {128, 0}})},
      {"RGB 16 bit",
       HandMadePng({1, 2, 16, 2, {0, 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x01, 0, 0x80, 0x7F, 0, 1, 2, 3}, {}, {}})},
      {"RGB, a colour made transparent", HandMadePng({2, 1, 8, 2, {0, 1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}})},
      // Adam7 on 2 x 2: pass 1 has (0, 0), pass 6 has (1, 0), pass 7 has the second row.
      {"interlaced", HandMadePng({2, 2, 8, 0, {0, 11, 0, 22, 0, 33, 44}, {}, {}, true})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto usual = PictureCodec::Decode(c.png, &error);
    ASSERT_TRUE(usual) << error;
    auto stoppable = PictureCodec::Decode(c.png, &error, never);
    ASSERT_TRUE(stoppable) << error;
    // With equal pixel bytes and equal width the heights must match too.
    EXPECT_EQ(stoppable->pixels(), usual->pixels());
    EXPECT_EQ(stoppable->width(), usual->width());
  }
  // What it cannot read gives the usual errors.
  std::string error;
  auto cut = PictureCodec::EncodePng(Noise(64, 64, 3));
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(PictureCodec::Decode(cut, &error, never));
  EXPECT_FALSE(PictureCodec::Decode(std::vector<std::uint8_t>{'<', 'p', '>'}, &error, never));
  EXPECT_FALSE(error.empty());
}

TEST(PictureTest, AStoppableDecodeEndsSoonAfterItIsStopped) {
  const auto png = PictureCodec::EncodePng(Noise(16, 200, 7));
  int asked = 0;
  std::string error;
  // The callback answers "go on" twice and "stop" the third time. A count of exactly 3 shows both
  // that the decoder keeps asking and that it does not ask again once stopped.
  EXPECT_FALSE(PictureCodec::Decode(png, &error, [&] { return ++asked > 2; }));
  EXPECT_EQ(error, "stopped");
  EXPECT_EQ(asked, 3);  // rows are read a few at a time, not to the end
  // A JPEG is read whole, but not started once stopped.
  EXPECT_FALSE(PictureCodec::Decode(PictureCodec::EncodeJpeg(Noise(8, 8, 8)), &error, [] { return true; }));
  EXPECT_EQ(error, "stopped");
}

TEST(PictureTest, EmptyPicturesEncodeToNothing) {
  EXPECT_TRUE(PictureCodec::EncodePng(Picture()).empty());
  EXPECT_TRUE(PictureCodec::EncodeJpeg(Picture(0, 5)).empty());
  EXPECT_TRUE(Picture(-3, 4).empty());
  // Four pixels need 16 bytes; with 15 the result is an empty picture, not a partly filled one.
  EXPECT_TRUE(Picture::FromRgba(2, 2, std::vector<std::uint8_t>(15)).empty());
}

TEST(PictureScalerTest, HalvingAveragesEachTwoByTwoBlock) {
  Picture p(4, 2);
  // Left block: 0, 100, 200, 100 -> 100; right block: all 40.
  p.SetPixel(0, 0, {0, 0, 0, 255});
  p.SetPixel(1, 0, {100, 100, 100, 255});
  p.SetPixel(0, 1, {200, 200, 200, 255});
  p.SetPixel(1, 1, {100, 100, 100, 255});
  for (int x = 2; x < 4; ++x)
    for (int y = 0; y < 2; ++y) p.SetPixel(x, y, {40, 40, 40, 255});
  // The last argument is the number of threads. Going from 4 x 2 to 2 x 1, each new pixel covers
  // one 2 x 2 block.
  Picture half = PictureScaler::Bilinear(p, 2, 1, 1);
  ASSERT_EQ(half.width(), 2);
  ASSERT_EQ(half.height(), 1);
  EXPECT_EQ(half.GetPixel(0, 0), (Rgba32{100, 100, 100, 255}));
  EXPECT_EQ(half.GetPixel(1, 0), (Rgba32{40, 40, 40, 255}));
}

TEST(PictureScalerTest, AFlatPictureStaysFlatAtAnySize) {
  Picture p(13, 7, {10, 20, 30, 40});
  // The sizes shrink, enlarge, and do both at once: 100 x 2 stretches the width and squeezes the
  // height. Weights that did not add up to one would shift the colour.
  for (auto [w, h] : {std::pair{1, 1}, {26, 14}, {5, 3}, {100, 2}}) {
    Picture s = PictureScaler::Bilinear(p, w, h);
    ASSERT_EQ(s.width(), w);
    ASSERT_EQ(s.height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(s.GetPixel(x, y), (Rgba32{10, 20, 30, 40})) << w << "x" << h;
  }
}

TEST(PictureScalerTest, WorkerThreadsGiveTheSameBytesAsOneThread) {
  Picture p = Noise(640, 480, 4);
  Picture one = PictureScaler::Bilinear(p, 333, 251, 1);
  // 251 rows divide evenly by none of these thread counts, so the shares are unequal and a mistake
  // where two shares meet would show.
  for (int threads : {2, 3, 8}) EXPECT_EQ(PictureScaler::Bilinear(p, 333, 251, threads), one) << threads;
  // The thread count left to its default must give the same bytes as well.
  EXPECT_EQ(PictureScaler::Bilinear(p, 333, 251), one);
}

TEST(PictureScalerTest, SizesBelowOnePixelBecomeOnePixelAndEmptyStaysEmpty) {
  // Zero and negative sizes are both raised to one pixel, whereas an empty source stays empty
  // whatever size is asked for.
  Picture s = PictureScaler::Bilinear(Noise(10, 10, 5), 0, -4);
  EXPECT_EQ(s.width(), 1);
  EXPECT_EQ(s.height(), 1);
  EXPECT_TRUE(PictureScaler::Bilinear(Picture(), 10, 10).empty());
}

TEST(PictureScalerTest, AGradientKeepsItsEndsAndRisesSteadily) {
  Picture p(256, 1);
  for (int x = 0; x < 256; ++x) p.SetPixel(x, 0, {static_cast<std::uint8_t>(x), 0, 0, 255});
  Picture s = PictureScaler::Bilinear(p, 64, 1);
  // Four source columns go into each new one. Columns 0 to 3 average 1.5 and columns 252 to 255
  // average 253.5, so the bounds of 2 and 253 leave room for rounding.
  EXPECT_LE(s.GetPixel(0, 0).r, 2);
  EXPECT_GE(s.GetPixel(63, 0).r, 253);
  // Neighbours should differ by about 4, so even with rounding no two may be equal.
  for (int x = 1; x < 64; ++x) EXPECT_GT(s.GetPixel(x, 0).r, s.GetPixel(x - 1, 0).r);
}

}  // namespace
