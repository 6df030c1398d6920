#pragma once
// Limits that every reader of outside data holds to: a scene or template a player wrote, a
// copied save game, a downloaded configuration, a translation table, a replay. Input past a
// limit is refused with a clear error instead of exhausting the stack or memory.
//
// The limits are settings of the whole program (the game's command line can change them);
// tests lower them to prove the refusals without building huge inputs.

#include <cstddef>

struct ParseLimits {
  /// Deepest nesting of objects, arrays or documents that a reader accepts.
  static inline int maxDepth = 256;
  /// Largest document a reader accepts, bytes.
  static inline std::size_t maxDocumentBytes = std::size_t{16} << 20;
  /// Longest line a reader that works by lines accepts, bytes (without the line break).
  static inline std::size_t maxLineBytes = std::size_t{16} << 10;

  static constexpr int kDefaultMaxDepth = 256;
  static constexpr std::size_t kDefaultMaxDocumentBytes = std::size_t{16} << 20;
  static constexpr std::size_t kDefaultMaxLineBytes = std::size_t{16} << 10;

  /// Back to the defaults (tests).
  static void Reset() {
    maxDepth = kDefaultMaxDepth;
    maxDocumentBytes = kDefaultMaxDocumentBytes;
    maxLineBytes = kDefaultMaxLineBytes;
  }

  /// The deepest nesting of `[` and `{` in JSON text, strings skipped; stops counting (and
  /// returns a value above `stopAbove`) as soon as that is exceeded.
  static int JsonDepth(const char* text, std::size_t size, int stopAbove) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
      const char c = text[i];
      if (inString) {
        if (c == '\\')
          ++i;
        else if (c == '"')
          inString = false;
      } else if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{') {
        if (++depth > deepest && (deepest = depth) > stopAbove) return deepest;
      } else if (c == ']' || c == '}') {
        if (depth > 0) --depth;
      }
    }
    return deepest;
  }
};
