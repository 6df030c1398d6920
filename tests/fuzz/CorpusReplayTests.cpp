// Replays every file of tests/fuzz/corpus/<target>/ through its fuzz target, without
// libFuzzer: the seed files, the fuzzer's finds that were kept, and every input that once
// broke a reader. A failed check aborts the test run with the file named on stderr.
#include "tests/fuzz/FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

/// Names a target in the test list (gtest would print its bytes).
void PrintTo(const FuzzTargetInfo& target, std::ostream* os) { *os << target.name; }

namespace {

std::vector<std::uint8_t> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public ::testing::TestWithParam<FuzzTargetInfo> {};

std::string TargetName(const ::testing::TestParamInfo<FuzzTargetInfo>& info) { return info.param.name; }

}  // namespace

TEST_P(CorpusReplay, EveryCorpusFileReadsWithoutAFault) {
  const FuzzTargetInfo& target = GetParam();
  const fs::path folder = fs::path(CRITTERS_FUZZ_CORPUS) / target.name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder << " is missing: every target has a seed corpus";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << folder << " is empty";
  for (const auto& file : files) {
    std::fprintf(stderr, "%s\n", file.c_str());  // names the file should a check abort
    auto bytes = ReadFile(file);
    target.entry(bytes.data(), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(FuzzTargets()), TargetName);
