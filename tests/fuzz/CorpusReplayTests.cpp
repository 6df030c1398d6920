// Replays every file of tests/fuzz/corpus/<target>/ through its fuzz target, without
// libFuzzer: the seed files, the fuzzer's finds that were kept, and every input that once
// broke a reader. The shipped content the target reads (its folder below content/) is
// replayed as it stands, so the seeds never fall behind it. A failed check aborts the test
// run with the file named on stderr.
#include "tests/fuzz/FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

/// Names a target in the test list (gtest would print its bytes).
void PrintTo(const FuzzTargetInfo& target, std::ostream* os) { *os << target.name; }

namespace {

std::vector<std::uint8_t> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The files of `folder`, sorted.
std::vector<fs::path> FilesOf(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

/// The content folder each target takes seeds from ("scene=scenes,template=templates").
std::map<std::string, fs::path> ContentSeedFolders() {
  std::map<std::string, fs::path> folders;
  std::string_view list = CRITTERS_FUZZ_CONTENT_SEEDS;
  while (!list.empty()) {
    const std::string_view item = list.substr(0, list.find(','));
    list.remove_prefix(std::min(list.size(), item.size() + 1));
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos)
      folders[std::string(item.substr(0, eq))] = fs::path(CRITTERS_FUZZ_CONTENT) / item.substr(eq + 1);
  }
  return folders;
}

void ReplayAll(const FuzzTargetInfo& target, const std::vector<fs::path>& files) {
  for (const auto& file : files) {
    std::fprintf(stderr, "%s\n", file.c_str());  // names the file should a check abort
    auto bytes = ReadFile(file);
    target.entry(bytes.data(), bytes.size());
  }
}

class CorpusReplay : public ::testing::TestWithParam<FuzzTargetInfo> {};

std::string TargetName(const ::testing::TestParamInfo<FuzzTargetInfo>& info) { return info.param.name; }

}  // namespace

TEST_P(CorpusReplay, EveryCorpusFileReadsWithoutAFault) {
  const FuzzTargetInfo& target = GetParam();
  const fs::path folder = fs::path(CRITTERS_FUZZ_CORPUS) / target.name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder << " is missing: every target has a seed corpus";
  const std::vector<fs::path> files = FilesOf(folder);
  ASSERT_FALSE(files.empty()) << folder << " is empty";
  ReplayAll(target, files);
}

TEST_P(CorpusReplay, EveryShippedContentSeedReadsWithoutAFault) {
  const FuzzTargetInfo& target = GetParam();
  const auto folders = ContentSeedFolders();
  const auto it = folders.find(target.name);
  if (it == folders.end()) GTEST_SKIP() << target.name << " reads nothing of the shipped content";
  ASSERT_TRUE(fs::is_directory(it->second)) << it->second << " is missing (tests/fuzz/CMakeLists.txt names it)";
  const std::vector<fs::path> files = FilesOf(it->second);
  ASSERT_FALSE(files.empty()) << it->second << " is empty";
  ReplayAll(target, files);
}

// The shipped content is replayed where it lies: a copy in the corpus would only fall behind.
TEST_P(CorpusReplay, TheCorpusHoldsNoCopyOfTheShippedContent) {
  const FuzzTargetInfo& target = GetParam();
  const auto folders = ContentSeedFolders();
  const auto it = folders.find(target.name);
  if (it == folders.end()) GTEST_SKIP() << target.name << " reads nothing of the shipped content";
  std::vector<std::vector<std::uint8_t>> shipped;
  for (const auto& file : FilesOf(it->second)) shipped.push_back(ReadFile(file));
  for (const auto& file : FilesOf(fs::path(CRITTERS_FUZZ_CORPUS) / target.name))
    EXPECT_EQ(std::find(shipped.begin(), shipped.end(), ReadFile(file)), shipped.end())
        << file << " is a copy of a file of " << it->second << ": delete it";
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(FuzzTargets()), TargetName);
