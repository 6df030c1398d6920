// The libFuzzer entry of one fuzz executable: it links exactly one target.
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzEntry entry = [] {
    FUZZ_CHECK(FuzzTargets().size() == 1);
    return FuzzTargets().front().entry;
  }();
  entry(data, size);
  return 0;
}
