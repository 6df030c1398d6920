#pragma once
// The body of one web response as it arrives, kept short per frame whatever the server sends.
//
// Limits: the body never grows past `limit` bytes after decoding (a gzip response is
// inflated as its bytes arrive and refused as soon as it inflates past the limit, so a small
// "gzip bomb" costs no more than a plain response of the limit), and a frame takes at most
// `bytesPerFrame` decoded bytes: once a frame's share is used up the transfer is held
// (Receive answers Pause) and goes on in the next frame, so no frame spends long on one
// response, however fast the bytes come.
//
// Content codings: none ("identity") and gzip (also "x-gzip", and "deflate" in its zlib
// form); any other coding is refused with an error. The transfer asks only for gzip.
//
//   body.Reset(limit);                                     // a new response (also after a redirect)
//   body.SetContentEncoding("gzip");                       // from its headers
//   switch (body.Receive(bytes, n)) { ... }                // as bytes arrive
//   body.BeginFrame(1 << 20);                              // each frame: a new share, held bytes decoded

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ResponseBody {
 public:
  /// What the transfer should do with bytes it handed over.
  enum class Take {
    Taken,  ///< taken; send more
    Pause,  ///< not taken: hold them and the transfer until the next frame
    Abort,  ///< not taken: the response failed (see error())
  };

  ResponseBody();
  ~ResponseBody();
  ResponseBody(const ResponseBody&) = delete;
  ResponseBody& operator=(const ResponseBody&) = delete;

  /// Starts a new response of at most `limit` decoded bytes: no bytes, no coding, no error.
  void Reset(std::size_t limit);
  /// The response's Content-Encoding value; an unsupported coding fails the response.
  void SetContentEncoding(std::string_view value);
  /// Starts a frame: its share is `bytesPerFrame` decoded bytes (0: no limit); compressed
  /// bytes held from earlier frames are decoded up to that share.
  void BeginFrame(std::size_t bytesPerFrame);
  /// Bytes as they arrive. With `mayPause` false (a transfer that cannot be held, such as a
  /// local file) the bytes are always taken, whatever the frame's share.
  Take Receive(const std::uint8_t* data, std::size_t size, bool mayPause = true);

  /// Compressed bytes taken but not yet decoded (they are decoded in the next frames).
  bool holding() const { return !held_.empty(); }
  /// Every byte sent has been decoded and a compressed stream has reached its end.
  bool complete() const;
  /// Why the response failed: over the limit, an unsupported coding, damaged compressed data.
  const std::string& error() const { return error_; }
  bool overLimit() const { return overLimit_; }
  std::size_t limit() const { return limit_; }

  /// The decoded bytes so far.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  /// Moves the decoded bytes out; none are left.
  std::vector<std::uint8_t> TakeBytes() { return std::exchange(bytes_, {}); }
  /// Drops the bytes (a failed response keeps none).
  void Clear();

  /// Compressed bytes held at most before the transfer is held too.
  static constexpr std::size_t kMaxHeldBytes = 64 * 1024;

 private:
  struct Inflater;
  void Fail(std::string why);
  /// Decodes held bytes while the frame's share lasts.
  void Decode();
  /// Appends decoded bytes (within the limit) and counts them against the frame's share.
  void Append(const std::uint8_t* data, std::size_t size);
  std::size_t ShareLeft() const;

  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> held_;  // compressed, not yet decoded
  std::unique_ptr<Inflater> inflater_;
  std::size_t limit_ = 0;
  std::size_t share_ = 0;  // decoded bytes this frame may still take (with shareLimited_)
  bool shareLimited_ = false;
  bool compressed_ = false;
  bool streamEnded_ = false;
  bool overLimit_ = false;
  std::string error_;
};
