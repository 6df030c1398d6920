#pragma once
// Limits that every reader of outside data holds to: a scene or template a player wrote, a
// copied save game, a downloaded configuration, a translation table, a replay. Input past a
// limit is refused with a clear error instead of exhausting the stack or memory.
//
// The limits are settings of the whole program (the game's command line can change them,
// within kMaxDepth and kMaxBytes); tests lower them to prove the refusals without building
// huge inputs. Files are read through Files::Read...Bounded or LineReader with these limits,
// so no more than the limit is ever read.

#include <cstddef>
#include <limits>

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

  /// Largest depth a setting may name. The readers recurse per level: in the sanitizer build
  /// a property list of 2048 levels or a scene of 1000 nested objects (2001 levels) exhausts
  /// the stack, 1024 levels of either do not.
  static constexpr int kMaxDepth = 1024;
  /// Largest document or line size a setting may name, bytes (1 GiB).
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 30;

  /// The document limit with room for `extra` bytes more (an encrypted file's fill); never
  /// wraps, whatever the limit.
  static std::size_t DocumentBytesPlus(std::size_t extra) {
    return maxDocumentBytes > std::numeric_limits<std::size_t>::max() - extra ? std::numeric_limits<std::size_t>::max()
                                                                              : maxDocumentBytes + extra;
  }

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
