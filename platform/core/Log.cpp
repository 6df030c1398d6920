/*
 * Turns each message into one escaped line, then hands it to the innermost capture and, if the
 * console is on and the level is high enough, to stderr. Captures form a stack through gCapture
 * and outer_: the constructor saves the previous top and the destructor puts it back, so captures
 * must end in the reverse order of their creation.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace {

LogCapture* gCapture = nullptr;
bool gConsoleEnabled = true;
LogLevel gConsoleLevel = LogLevel::Info;

// The logger is built on first use and lets every level through, so the test against gConsoleLevel
// in Write is what filters.
spdlog::logger& Console() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_st("critters");
    l->set_pattern("%^[%l]%$ %v");
    l->set_level(spdlog::level::trace);
    return l;
  }();
  return *logger;
}

}  // namespace

namespace {

// `digits` fixes the width: 0x1b with 2 digits shifts by 4, then by 0, and appends "1b".
void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

/// Length of the valid UTF-8 sequence at the start of `s` (1 to 4), or 0 when the bytes
/// there are not one: a stray continuation byte, an overlong form, a surrogate, a code point
/// past U+10FFFF or a sequence cut short.
std::size_t Utf8Length(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // Needs a non-empty view, which the loop condition in Escape ensures.
  const unsigned char lead = b(0);
  std::size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first so that b(1) is not read past the end: E2 82 alone needs 3 bytes,
  // has 2 and gives 0.
  if (s.size() < length || b(1) < lo || b(1) > hi) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string Log::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8Length(text.substr(i));
    if (length == 1 && c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (length == 0 || length == 1) {
      AppendHex(out, "\\x", c, 2);
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // A C1 control (U+0080 to U+009F): terminals act on U+009B as on ESC [.
      AppendHex(out, "\\u", static_cast<unsigned char>(text[i + 1]), 4);
    } else {
      out.append(text.substr(i, length));
    }
    // A bad byte advances by one, so decoding restarts at the very next byte: E2 82 41 becomes
    // \xe2\x82A.
    i += length == 0 ? 1 : length;
  }
  return out;
}

void Log::Write(LogLevel level, std::string_view raw) {
  const std::string message = Escape(raw);
  if (gCapture) gCapture->entries_.push_back({level, message});
  if (!gConsoleEnabled || level < gConsoleLevel) return;
  switch (level) {
    case LogLevel::Info:
      // The text goes in as a value, so braces in it are not read as a pattern.
      Console().info("{}", message);
      break;
    case LogLevel::Warning:
      Console().warn("{}", message);
      break;
    case LogLevel::Error:
      Console().error("{}", message);
      break;
  }
}

void Log::SetConsoleLevel(LogLevel level) { gConsoleLevel = level; }
void Log::SetConsoleEnabled(bool enabled) { gConsoleEnabled = enabled; }

LogCapture::LogCapture() : outer_(gCapture) { gCapture = this; }
LogCapture::~LogCapture() { gCapture = outer_; }

// An empty needle is found in every message, so Count(level) gives the number of entries at that
// level.
int LogCapture::Count(LogLevel level, std::string_view needle) const {
  int n = 0;
  for (const auto& e : entries_)
    if (e.level == level && e.message.find(needle) != std::string::npos) ++n;
  return n;
}

bool LogCapture::Contains(std::string_view needle) const {
  for (const auto& e : entries_)
    if (e.message.find(needle) != std::string::npos) return true;
  return false;
}
