#pragma once
// Asserts for programmer errors: a condition the code itself guarantees (an index in range, a
// call made in the right order). A failed assert logs its file, line and expression and ends
// the program. Asserts are checked in debug builds and in the sanitizer test build, and cost
// nothing in a release build (the expression is not evaluated there).
//
// Bad data from outside (files, downloads, scene data) is no programmer error: it is logged
// and answered with a default, never asserted.

#if !defined(NDEBUG) || defined(CRITTERS_ASSERTS_ON)
#define CRITTERS_ASSERTS_ENABLED 1
#else
#define CRITTERS_ASSERTS_ENABLED 0
#endif

namespace assert_detail {
/// Logs "Assert: file:line: expression" and aborts.
[[noreturn]] void Fail(const char* expression, const char* file, int line);
}  // namespace assert_detail

#if CRITTERS_ASSERTS_ENABLED
#define CRITTERS_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::assert_detail::Fail(#condition, __FILE__, __LINE__))
#else
#define CRITTERS_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
