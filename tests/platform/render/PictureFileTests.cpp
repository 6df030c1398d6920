/*
 * Checks that PNG files survive saving and loading through a real folder on disk, and that
 * unusable ones are refused. The fixture gives a test its own temporary folder; the tests put
 * files there through PictureFile, PictureCodec or as raw bytes and read them back with
 * PictureFile::Load, which fills in the size, the RGBA bytes and an error text. Refused loads are
 * checked by that text as well as by the return value.
 */
#include "platform/files/Files.h"
#include "platform/image/Picture.h"
#include "platform/image/PictureCodec.h"
#include "platform/render/PictureFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

/// A folder of its own below the system's temporary folder, removed afterwards.
class PictureFileTest : public ::testing::Test {
 protected:
  // Process id plus test name keeps the folders of test processes running side by side apart.
  PictureFileTest()
      : dir_(fs::temp_directory_path() / ("critters-picturefile-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(dir_);
  }
  ~PictureFileTest() override {
    // The error_code overload reports instead of throwing; an exception leaving a destructor would
    // end the program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path File(const char* name) const { return dir_ / name; }
  void WritePng(const fs::path& file, const Picture& p) {
    std::vector<std::uint8_t> png = PictureCodec::EncodePng(p);
    // A failed ASSERT returns from this helper only; the calling test still goes on.
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(Files::WriteAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
  }

 private:
  fs::path dir_;
};

TEST_F(PictureFileTest, ASavedPngLoadsBackTopRowFirst) {
  const std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 0, 255, 0, 128,  // top row: red, half-clear green
                                          0,   0, 255, 255, 9, 9,   9, 0};   // bottom row: blue, clear grey
  // Nothing has made the folder "sub", so saving must create it.
  ASSERT_TRUE(PictureFile::SavePng(File("sub/two.png"), 2, 2, rgba));
  int w = 0, h = 0;
  std::vector<std::uint8_t> back;
  std::string error;
  ASSERT_TRUE(PictureFile::Load(File("sub/two.png"), w, h, back, error)) << error;
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, rgba);
}

TEST_F(PictureFileTest, PixelsThatDoNotFitTheSizeAreNotSaved) {
  // 2 x 2 pixels of four bytes need 16 bytes, so 15 is one short.
  EXPECT_FALSE(PictureFile::SavePng(File("short.png"), 2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_FALSE(PictureFile::SavePng(File("none.png"), 0, 2, {}));
  EXPECT_FALSE(fs::exists(File("short.png")));
}

TEST_F(PictureFileTest, AFileThatIsNoPictureNamesTheFile) {
  ASSERT_TRUE(Files::WriteAtomically(File("page.png"), "<html>not a picture</html>"));
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  std::string error;
  EXPECT_FALSE(PictureFile::Load(File("page.png"), w, h, rgba, error));
  EXPECT_NE(error.find("page.png"), std::string::npos) << error;
}

// Texture files can come from a player's content folder: they meet the same size limit as
// downloaded pictures.
TEST_F(PictureFileTest, APictureWiderThanTheDecodingLimitIsRefused) {
  // One pixel over the limit in width alone; the height stays at 1.
  WritePng(File("wide.png"), Picture(PictureCodec::kMaxSide + 1, 1, {1, 2, 3, 255}));
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  std::string error;
  EXPECT_FALSE(PictureFile::Load(File("wide.png"), w, h, rgba, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_TRUE(rgba.empty());
}

}  // namespace
