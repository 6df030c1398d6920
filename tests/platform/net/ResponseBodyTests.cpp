// A response body as it arrives: gzip inflated only as far as the limit, a frame's share of
// bytes never exceeded, damaged or cut-off compressed bytes refused.

#include "platform/net/ResponseBody.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/// The bytes curl hands over in one write call at most.
constexpr std::size_t kCurlChunk = 16 * 1024;

std::string Pattern(std::size_t size) {
  std::string s(size, ' ');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return s;
}

/// Feeds `sent` to `body` the way a transfer does: frame by frame, each frame handing over
/// chunks until the body asks to hold them (a held chunk is offered again next frame).
struct Transfer {
  Transfer(ResponseBody& b, std::string bytes) : body(b), sent(std::move(bytes)) {}
  ResponseBody& body;
  std::string sent;
  std::size_t offset = 0;
  bool aborted = false;
  /// Decoded bytes gained in each frame.
  std::vector<std::size_t> perFrame;

  /// One frame with a share of `share` bytes; false once nothing is left to do.
  bool Frame(std::size_t share) {
    const std::size_t before = body.bytes().size();
    body.BeginFrame(share);
    while (offset < sent.size() && !aborted) {
      const std::size_t n = std::min(kCurlChunk, sent.size() - offset);
      auto take = body.Receive(reinterpret_cast<const std::uint8_t*>(sent.data() + offset), n);
      if (take == ResponseBody::Take::Pause) break;
      if (take == ResponseBody::Take::Abort) aborted = true;
      if (take == ResponseBody::Take::Taken) offset += n;
    }
    perFrame.push_back(body.bytes().size() - before);
    return !aborted && body.error().empty() && (offset < sent.size() || body.holding());
  }
  /// Frames until done (at most `maxFrames`).
  void Run(std::size_t share, int maxFrames = 10000) {
    for (int i = 0; i < maxFrames && Frame(share); ++i) {
    }
  }
  std::string Received() const { return std::string(body.bytes().begin(), body.bytes().end()); }
};

TEST(ResponseBodyTest, AGzipBombIsRefusedAsSoonAsItInflatesPastTheLimit) {
  const std::size_t limit = 1 << 20;
  const std::string bomb = GzipOfZeros(std::size_t{64} << 20);  // about 64 KB
  ResponseBody body;
  body.Reset(limit);
  body.SetContentEncoding("gzip");
  Transfer t(body, bomb);
  t.Run(0);  // no share per frame: only the limit stops it
  EXPECT_TRUE(t.aborted);
  EXPECT_TRUE(body.overLimit());
  EXPECT_EQ(body.error(), "response larger than 1048576 bytes");
  EXPECT_LE(body.bytes().size(), limit + 1) << "inflated past the limit";
  // It stopped at the first compressed bytes that went over, not after all of them.
  EXPECT_LT(t.offset, bomb.size() / 8);
}

TEST(ResponseBodyTest, AFrameTakesAtMostItsShareAndTheWholeBodyArrives) {
  const std::string text = Pattern(3 << 20);
  const std::size_t share = 256 * 1024;
  struct Case {
    const char* coding;
    std::string sent;
    std::size_t overshoot;  ///< a plain chunk is taken whole, so a frame may end one chunk over
  };
  const Case cases[] = {{"", text, kCurlChunk}, {"gzip", Gzip(text), 0}, {"x-gzip", Gzip(text), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coding);
    ResponseBody body;
    body.Reset(16 << 20);
    body.SetContentEncoding(c.coding);
    Transfer t(body, c.sent);
    t.Run(share);
    EXPECT_EQ(body.error(), "");
    EXPECT_TRUE(body.complete());
    EXPECT_EQ(t.Received(), text);
    EXPECT_LE(*std::max_element(t.perFrame.begin(), t.perFrame.end()), share + c.overshoot);
    EXPECT_GE(t.perFrame.size(), text.size() / (share + c.overshoot));
  }
}

TEST(ResponseBodyTest, ALocalFileIsTakenWholeWhateverTheShare) {
  ResponseBody body;
  body.Reset(1 << 20);
  body.BeginFrame(10);
  const std::string text = Pattern(100000);
  EXPECT_EQ(body.Receive(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), /*mayPause=*/false),
            ResponseBody::Take::Taken);
  EXPECT_EQ(body.bytes().size(), text.size());
  // A network transfer is held once the share is used up.
  EXPECT_EQ(body.Receive(reinterpret_cast<const std::uint8_t*>(text.data()), 10), ResponseBody::Take::Pause);
}

TEST(ResponseBodyTest, BadCompressedBytesAndUnknownCodingsFail) {
  std::string damaged = Gzip(Pattern(200000));
  for (std::size_t i = 20; i < 200; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
  const std::string whole = Gzip(Pattern(200000));
  const std::string cutOff = whole.substr(0, whole.size() / 2);
  struct Case {
    const char* name;
    const char* coding;
    std::string sent;
    std::string error;  ///< empty: no error, but not complete either
  };
  const Case cases[] = {
      {"damaged", "gzip", damaged, "the compressed response is damaged"},
      {"not gzip at all", "gzip", Pattern(5000), "the compressed response is damaged"},
      {"cut off", "gzip", cutOff, ""},
      {"brotli", "br", whole, "unsupported content encoding 'br'"},
      {"two codings", "gzip, gzip", whole, "unsupported content encoding 'gzip, gzip'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResponseBody body;
    body.Reset(16 << 20);
    body.SetContentEncoding(c.coding);
    Transfer t(body, c.sent);
    t.Run(0);
    EXPECT_EQ(body.error(), c.error);
    EXPECT_FALSE(body.complete());
  }
}

}  // namespace
