#pragma once
// Fuzz targets: each feeds one input to a reader of outside data through the same entry point
// the game uses (text or bytes in, a document or a clear error out) and checks what must hold
// for every input. The fuzz build (scripts/fuzz, clang + libFuzzer) makes one executable per
// target; the test build replays every file of tests/fuzz/corpus/<target>/ through the same
// functions, so a known input that breaks again fails the tests.
//
//   FUZZ_TARGET(replay) { std::string text(AsText(data, size)); ... }

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

class Engine;

using FuzzEntry = void (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTargetInfo {
  const char* name;
  FuzzEntry entry;
};

/// Every target linked into this executable.
std::vector<FuzzTargetInfo>& FuzzTargets();
int RegisterFuzzTarget(const char* name, FuzzEntry entry);

/// A headless engine with the game's built-in content and a throw-away data folder, made on
/// first use and kept for the whole process; logging to the console is off.
Engine& FuzzEngine();
/// Turns console logging off (made once).
void QuietFuzzLog();

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// A property that must hold for every input: breaks into the fuzzer (or fails the replay).
#define FUZZ_CHECK(cond)                                                                 \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

#define FUZZ_TARGET(name)                                                                              \
  static void FuzzEntry_##name(const std::uint8_t* data, std::size_t size);                            \
  [[maybe_unused]] static const int kFuzzTarget_##name = RegisterFuzzTarget(#name, &FuzzEntry_##name); \
  static void FuzzEntry_##name(const std::uint8_t* data, std::size_t size)
