#include "platform/net/ResponseBody.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

/// Decoded bytes produced by one call of the inflater.
constexpr std::size_t kDecodeChunk = 64 * 1024;
/// Bodies up to this size grow as they come; a larger one gets room for its limit at once.
constexpr std::size_t kEarlyBytes = 1 << 20;
/// The most room set aside at once for a body, bytes.
constexpr std::size_t kMostReserved = std::size_t{64} << 20;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

struct ResponseBody::Inflater {
  z_stream z{};
  bool ready = false;
  /// Decoded bytes land here first, so that nothing past the limit is ever kept.
  std::uint8_t out[kDecodeChunk];
  Inflater() {
    // 15 + 32: a window of 32 KiB, with the gzip or zlib wrapper recognised from the header.
    ready = inflateInit2(&z, 15 + 32) == Z_OK;
  }
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

ResponseBody::ResponseBody() = default;
ResponseBody::~ResponseBody() = default;

void ResponseBody::Reset(std::size_t limit) {
  bytes_.clear();
  held_.clear();
  inflater_.reset();
  limit_ = limit;
  compressed_ = false;
  streamEnded_ = false;
  overLimit_ = false;
  error_.clear();
}

void ResponseBody::SetContentEncoding(std::string_view value) {
  const std::string coding = Lower(Trim(value));
  if (coding.empty() || coding == "identity") {
    compressed_ = false;
    inflater_.reset();
    return;
  }
  if (coding != "gzip" && coding != "x-gzip" && coding != "deflate") {
    Fail("unsupported content encoding '" + std::string(Trim(value)) + "'");
    return;
  }
  compressed_ = true;
  streamEnded_ = false;
  inflater_ = std::make_unique<Inflater>();
  if (!inflater_->ready) Fail("the compressed response cannot be decoded (zlib is not available)");
}

void ResponseBody::BeginFrame(std::size_t bytesPerFrame) {
  shareLimited_ = bytesPerFrame > 0;
  share_ = bytesPerFrame;
  Decode();
}

ResponseBody::Take ResponseBody::Receive(const std::uint8_t* data, std::size_t size, bool mayPause) {
  if (!error_.empty()) return Take::Abort;
  if (!compressed_) {
    if (mayPause && shareLimited_ && share_ == 0) return Take::Pause;
    if (size > limit_ - bytes_.size()) {
      overLimit_ = true;
      Fail("response larger than " + std::to_string(limit_) + " bytes");
      return Take::Abort;
    }
    Append(data, size);
    return Take::Taken;
  }
  // Compressed bytes wait in held_ until the frame's share lets them be decoded; a full
  // store holds the transfer.
  if (mayPause && held_.size() >= kMaxHeldBytes) return Take::Pause;
  if (streamEnded_) return Take::Taken;  // bytes after the end of the stream carry nothing
  held_.insert(held_.end(), data, data + size);
  Decode();
  return error_.empty() ? Take::Taken : Take::Abort;
}

bool ResponseBody::complete() const { return error_.empty() && held_.empty() && (!compressed_ || streamEnded_); }

void ResponseBody::Clear() {
  bytes_.clear();
  bytes_.shrink_to_fit();
}

std::size_t ResponseBody::ShareLeft() const { return shareLimited_ ? share_ : SIZE_MAX; }

void ResponseBody::Decode() {
  if (!compressed_ || held_.empty() || !error_.empty() || !inflater_) return;
  z_stream& z = inflater_->z;
  const auto given = static_cast<uInt>(std::min<std::size_t>(held_.size(), UINT32_MAX));
  z.next_in = held_.data();
  z.avail_in = given;
  while (z.avail_in > 0 && !streamEnded_ && ShareLeft() > 0) {
    const std::size_t room = std::min(kDecodeChunk, ShareLeft());
    z.next_out = inflater_->out;
    z.avail_out = static_cast<uInt>(room);
    const uInt inBefore = z.avail_in;
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = room - z.avail_out;
    if (produced > limit_ - bytes_.size()) {
      overLimit_ = true;
      Fail("response larger than " + std::to_string(limit_) + " bytes");
      break;
    }
    Append(inflater_->out, produced);
    if (rc == Z_STREAM_END) {
      streamEnded_ = true;
    } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && produced == 0)) {
      Fail("the compressed response is damaged");
      break;
    } else if (produced == 0 && z.avail_in == inBefore) {
      break;  // no progress possible with these bytes
    }
  }
  if (streamEnded_) {
    held_.clear();
  } else {
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(given - z.avail_in));
  }
  z.next_in = nullptr;
  z.avail_in = 0;
}

void ResponseBody::Append(const std::uint8_t* data, std::size_t size) {
  // A body that is getting large gets room for all it may become at once: the memory is only
  // taken as it is written, and no frame then copies megabytes to grow it.
  if (bytes_.size() + size > bytes_.capacity() && bytes_.size() + size > kEarlyBytes)
    bytes_.reserve(std::max(bytes_.size() + size, std::min(limit_, kMostReserved)));
  bytes_.insert(bytes_.end(), data, data + size);
  if (shareLimited_) share_ -= std::min(share_, size);
}

void ResponseBody::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
}
