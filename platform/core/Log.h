#pragma once
// Game-wide logging: three levels, messages prefixed by the caller ("Game: ...").
// Tests install a capture to read what was logged.
//
// Messages often carry text from outside (a file name, a key from a damaged save game, a
// server's status line), so every message is escaped as it is written: no control character
// or broken UTF-8 reaches the console, and a message is always one line. The capture sees the
// escaped text too, which is what the console shows.

#include "platform/core/Format.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Log {
 public:
  /// Writes `message` escaped (see Escape).
  static void Write(LogLevel level, std::string_view message);

  /// `text` safe for one line of a terminal: \n, \r and \t for those, \xNN for the other
  /// control characters (below 0x20, and DEL) and for every byte that is not valid UTF-8,
  /// \uNNNN for the C1 controls (U+0080 to U+009F). Valid UTF-8 stays as it is; so does a
  /// backslash.
  static std::string Escape(std::string_view text);

  // One way to log: a pattern and its values, checked when the game is built
  // (Log::Warning("Goal: {} has no counter", name)). Text made elsewhere goes in as a value
  // ("{}", text), or through Write.
  template <typename... Args>
  static void Info(FormatString<Args...> f, Args&&... args) {
    Write(LogLevel::Info, Format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warning(FormatString<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, Format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Error(FormatString<Args...> f, Args&&... args) {
    Write(LogLevel::Error, Format(f, std::forward<Args>(args)...));
  }

  /// Lowest level that reaches the console (the capture sees everything).
  static void SetConsoleLevel(LogLevel level);
  /// Silences the console entirely (tests); captures still receive messages.
  static void SetConsoleEnabled(bool enabled);
};

/// Collects every message logged while it lives. Captures nest: the innermost receives
/// the messages, and they are also passed on to the console as usual.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  /// Number of entries at `level` whose text contains `needle`.
  int Count(LogLevel level, std::string_view needle = {}) const;
  bool Contains(std::string_view needle) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
  LogCapture* outer_ = nullptr;
};
