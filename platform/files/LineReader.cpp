/*
 * Splits a file into lines from a buffer that Fill replaces piece by piece. Next gathers the
 * current line from it, calling Fill until a break or the end turns up. The first fault or passed
 * limit stays in status_, and from then on Next returns false.
 */
#include "platform/files/LineReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr std::size_t kChunkBytes = 16384;
}  // namespace

LineReader::LineReader(const std::filesystem::path& file, std::size_t maxLineBytes, std::size_t maxBytes)
    : maxLineBytes_(maxLineBytes), maxBytes_(maxBytes) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) status_ = ReadStatus::Failed;
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::Next(std::string& line) {
  line.clear();
  if (status_ != ReadStatus::Ok) return false;
  for (;;) {
    const std::size_t nl = buffer_.find('\n', pos_);
    const std::size_t piece = (nl == std::string::npos ? buffer_.size() : nl) - pos_;
    // Checked before the append, so `line` stays within its limit even when it spans several
    // buffers.
    if (line.size() + piece > maxLineBytes_) {
      ++lineNumber_;
      status_ = ReadStatus::LineTooLong;
      return false;
    }
    line.append(buffer_, pos_, piece);
    if (nl != std::string::npos) {
      pos_ = nl + 1;
      ++lineNumber_;
      return true;
    }
    pos_ = buffer_.size();
    if (!Fill()) {
      // A file ending in a break gives no extra empty line.
      if (status_ != ReadStatus::Ok || line.empty()) return false;
      ++lineNumber_;  // the last line, without a break
      return true;
    }
  }
}

bool LineReader::Fill() {
  buffer_.clear();
  pos_ = 0;
  if (atEnd_) return false;
  // One byte past the limit is enough to know the file is too large.
  const std::size_t room = maxBytes_ - bytesRead_;
  // bytesRead_ cannot exceed maxBytes_ here, as going over ends reading. With a limit of 20000, a
  // full first read of 16384 leaves 3616, so the next asks for 3617.
  buffer_.resize(room < kChunkBytes ? room + 1 : kChunkBytes);
  ssize_t n;
  while ((n = ::read(fd_, buffer_.data(), buffer_.size())) < 0 && errno == EINTR) {
  }
  if (n < 0) {
    buffer_.clear();
    status_ = ReadStatus::Failed;
    return false;
  }
  buffer_.resize(static_cast<std::size_t>(n));
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  bytesRead_ += static_cast<std::size_t>(n);
  if (bytesRead_ > maxBytes_) {
    buffer_.clear();
    status_ = ReadStatus::TooLarge;
    return false;
  }
  return true;
}
