#include "platform/core/Assert.h"

#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>

namespace assert_detail {

void Fail(const char* expression, const char* file, int line) {
  Log::Error("Assert: {}:{}: {} failed", file, line, expression);
  // The console may be silenced (tests): the reason of the abort always reaches stderr.
  std::fprintf(stderr, "Assert: %s:%d: %s failed\n", file, line, expression);
  std::fflush(stderr);
  std::abort();
}

}  // namespace assert_detail
