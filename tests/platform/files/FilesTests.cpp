// Reads with a size limit: whole files within it, a refusal past it, and never more than one
// byte past the limit taken from the file (a pipe shows what was left unread).

#include "platform/files/Files.h"
#include "platform/files/LineReader.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class BoundedReadTest : public EngineTest {
 protected:
  // Binary mode keeps line ends as given. The stream is a temporary that closes at the end of its
  // statement, so the file is complete when the path is returned. Writing the same name again
  // replaces the old content.
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = env.root() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
};

/// A pipe holding `text` with its writing end closed, readable as a file by its /dev/fd name.
class FilledPipe {
 public:
  // Nobody reads while this writes, so the text must fit into the pipe's buffer or the constructor
  // would block. The writing end is closed afterwards so that a reader meets the end of the data
  // instead of waiting for more.
  explicit FilledPipe(const std::string& text) {
    EXPECT_EQ(::pipe(fds_), 0);
    EXPECT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds_[1]);
  }
  ~FilledPipe() { ::close(fds_[0]); }
  // The name is good only while this object lives, as the destructor closes the descriptor behind
  // it.
  fs::path path() const { return "/dev/fd/" + std::to_string(fds_[0]); }
  /// What nobody has read yet.
  std::size_t Unread() {
    // Counting drains the pipe, so a second call would give 0. The loop ends because the writing
    // end is closed and read then returns 0.
    char buf[4096];
    std::size_t n = 0;
    for (ssize_t got; (got = ::read(fds_[0], buf, sizeof buf)) > 0;) n += static_cast<std::size_t>(got);
    return n;
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace

TEST_F(BoundedReadTest, AFileIsReadWholeWithinItsLimitAndRefusedPastIt) {
  constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
  struct Case {
    std::size_t size, limit;
    ReadStatus expected;
  };
  // The limit is inclusive: 10 bytes pass a limit of 10, 11 do not. The last case guards against
  // overflow, since a reader working out limit + 1 from the largest size would wrap to 0.
  for (const Case& c : {Case{0, 0, ReadStatus::Ok}, Case{10, 10, ReadStatus::Ok}, Case{11, 10, ReadStatus::TooLarge},
                        Case{1, 0, ReadStatus::TooLarge}, Case{100000, kNoLimit, ReadStatus::Ok}}) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    const std::string text(c.size, 'a');
    const fs::path file = Write("f", text);
    // Both outputs start with old content, to show that a refusal empties them instead of leaving
    // something stale or half read.
    std::string got = "old";
    EXPECT_EQ(Files::ReadTextBounded(file, got, c.limit), c.expected);
    EXPECT_EQ(got, c.expected == ReadStatus::Ok ? text : "");
    std::vector<std::uint8_t> bytes{1};
    EXPECT_EQ(Files::ReadBytesBounded(file, bytes, c.limit), c.expected);
    EXPECT_EQ(bytes.size(), c.expected == ReadStatus::Ok ? c.size : 0u);
  }
  std::string got;
  EXPECT_EQ(Files::ReadTextBounded(env.root() / "missing", got, 10), ReadStatus::Failed);
  EXPECT_EQ(Files::ReadTextBounded(env.root(), got, 10), ReadStatus::Failed);  // a folder
}

TEST_F(BoundedReadTest, AnEndlessDeviceOrAPipeIsReadOnlyToOneBytePastTheLimit) {
  std::string got;
  // This device never ends, so the call returns only if the limit itself stops the reading.
  EXPECT_EQ(Files::ReadTextBounded("/dev/zero", got, 1 << 20), ReadStatus::TooLarge);
  FilledPipe pipe(std::string(1000, 'p'));
  EXPECT_EQ(Files::ReadTextBounded(pipe.path(), got, 100), ReadStatus::TooLarge);
  // One byte past the limit is enough to tell "just full" from "too large": 101 bytes are taken
  // and 899 stay in the pipe.
  EXPECT_EQ(pipe.Unread(), 1000u - 101u);
  FilledPipe small("abc");
  EXPECT_EQ(Files::ReadTextBounded(small.path(), got, 3), ReadStatus::Ok);
  EXPECT_EQ(got, "abc");
}

TEST_F(BoundedReadTest, TheMessageNamesTheLimit) {
  EXPECT_EQ(Files::Describe(ReadStatus::Ok, 5), "");
  EXPECT_EQ(Files::Describe(ReadStatus::Failed, 5), "cannot be read");
  EXPECT_EQ(Files::Describe(ReadStatus::TooLarge, 16777216), "the file is larger than 16777216 bytes");
  EXPECT_EQ(Files::Describe(ReadStatus::LineTooLong, 16384), "a line is longer than 16384 bytes");
}

TEST_F(BoundedReadTest, LinesAreReadOneByOneWithTheirNumbers) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A final line break ends the last line and opens no empty one, so "\n" is one empty line and ""
  // is none. A carriage return stays part of its line. The 20000 letters are exactly at the line
  // limit and still pass.
  for (const Case& c :
       {Case{"", {}}, Case{"a\nb\n", {"a", "b"}}, Case{"a\n\nb", {"a", "", "b"}}, Case{"a\r\nb\r\n", {"a\r", "b\r"}},
        Case{"\n", {""}}, Case{std::string(20000, 'x') + "\ny", {std::string(20000, 'x'), "y"}}}) {
    SCOPED_TRACE(c.text.substr(0, 20));
    LineReader reader(Write("lines", c.text), 20000, 1 << 20);
    std::vector<std::string> got;
    for (std::string line; reader.Next(line);) {
      got.push_back(line);
      EXPECT_EQ(reader.lineNumber(), got.size());
    }
    // Next returns false at the end of the file and on a refusal alike; the status is what tells
    // them apart.
    EXPECT_EQ(reader.status(), ReadStatus::Ok);
    EXPECT_EQ(got, c.lines);
  }
}

TEST_F(BoundedReadTest, LineReadingStopsAtTheFirstLineOrByteOverItsLimit) {
  std::string line;
  {
    // The second line has 11 characters against a limit of 10. The line number then names the
    // refused line, not the last good one.
    LineReader reader(Write("long", "ok\n" + std::string(11, 'x') + "\nnever\n"), 10, 1000);
    EXPECT_TRUE(reader.Next(line));
    EXPECT_FALSE(reader.Next(line));
    EXPECT_EQ(reader.status(), ReadStatus::LineTooLong);
    EXPECT_EQ(reader.lineNumber(), 2u);
    EXPECT_FALSE(reader.Next(line));  // and stays stopped
  }
  {
    // The data has no line break, so the line limit of 16384 is reached long before the size
    // limit.
    LineReader reader("/dev/zero", 16384, 1 << 20);
    EXPECT_FALSE(reader.Next(line));
    EXPECT_EQ(reader.status(), ReadStatus::LineTooLong);
    EXPECT_EQ(reader.lineNumber(), 1u);
  }
  {
    // Short lines past the size limit: refused once the limit is passed, one byte past it.
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line\n";
    FilledPipe pipe(text);
    // The text is 500 bytes and ten lines fill the 50 allowed. Byte 51 proves there is more, and
    // the other 449 stay unread.
    LineReader reader(pipe.path(), 100, 50);
    while (reader.Next(line)) {
    }
    EXPECT_EQ(reader.status(), ReadStatus::TooLarge);
    EXPECT_EQ(pipe.Unread(), text.size() - 51);
  }
  {
    // The line break counts toward the size: 49 letters and the break make exactly the 50 bytes
    // allowed.
    LineReader exact(Write("exact", std::string(49, 'a') + "\n"), 100, 50);
    EXPECT_TRUE(exact.Next(line));
    EXPECT_FALSE(exact.Next(line));
    EXPECT_EQ(exact.status(), ReadStatus::Ok);
  }
  // A file that cannot be opened shows up at the first Next and in the status.
  LineReader missing(env.root() / "missing", 10, 10);
  EXPECT_FALSE(missing.Next(line));
  EXPECT_EQ(missing.status(), ReadStatus::Failed);
}
