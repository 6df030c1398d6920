/*
 * Checks the store encryption in both directions: AES in ECB mode over 16-byte blocks, ended by a
 * fill whose last byte counts the fill's length. Round trips and refused inputs come first, then
 * Base64. After that a stored fixture must come back byte for byte, and data is exchanged with the
 * openssl command line. The calls return a result that may be empty, so it is mostly asserted
 * before being dereferenced. The fixture check relies on the shipped key.
 */
#include "framework/data/GameEngineCrypt.h"
#include "platform/files/Files.h"
#include "tests/support/StorageFixture.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string& kKey = kShippedStorageKey;

// Copies through iterators, so zero bytes in the cipher text survive; a conversion from a C string
// would stop at the first one.
std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

const std::filesystem::path kData = CRITTERS_STORE_TEST_DATA;

/// The text of the store fixture, written by an earlier build of the game.
const std::string kStoredText =
    R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" )"
    R"("http://www.apple.com/DTDs/PropertyList-1.0.dtd"><plist version="1.0"><dict>)"
    R"(<key>LastPlayedVersion</key><string>0.1.0</string><key>InstallType</key><string>FREE</string>)"
    R"(<key>InstallDate</key><date>2026-11-02T09:14:05.0000000Z</date><key>PlayTimeSeconds</key>)"
    R"(<integer>4711</integer><key>UnlockedLevel_2</key><true/><key>StarsLevel_1</key><integer>3</integer>)"
    R"(<key>ActiveLanguage</key><string>German</string></dict></plist>)";

}  // namespace

TEST(GameEngineCryptTest, FillMakesWholeBlocksAndAlwaysAtLeastOneByte) {
  struct Case {
    size_t plain, cipher;
  };
  // The size is (plain / 16 + 1) * 16. With 15 bytes there is just room for the count byte, giving
  // 16; with 16 there is none, so a whole extra block is added, giving 32.
  for (Case c : {Case{0, 16}, Case{15, 16}, Case{16, 32}, Case{32, 48}, Case{33, 48}}) {
    auto out = GameEngineCrypt::encrypt(std::string(c.plain, 'x'), kKey);
    ASSERT_TRUE(out) << c.plain;
    EXPECT_EQ(out->size(), c.cipher) << c.plain;
    auto back = GameEngineCrypt::decrypt(*out, kKey);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, std::string(c.plain, 'x'));
  }
}

TEST(GameEngineCryptTest, FillBytesAreRandom) {
  // ECB: equal first blocks, but the block holding the random fill differs between runs.
  auto a = GameEngineCrypt::encrypt("seventeen bytes!!", kKey);
  auto b = GameEngineCrypt::encrypt("seventeen bytes!!", kKey);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Bytes(*a).substr(0, 16), Bytes(*b).substr(0, 16));
  // The text is 17 bytes, so the second block holds one text byte, 14 random bytes and the count
  // 15. Two runs giving the same block by chance is practically impossible.
  EXPECT_NE(Bytes(*a).substr(16), Bytes(*b).substr(16));
}

TEST(GameEngineCryptTest, BadKeysAndBadInputGiveNothing) {
  EXPECT_FALSE(GameEngineCrypt::encrypt("text", "short"));
  EXPECT_TRUE(GameEngineCrypt::encrypt("text", "0123456789abcdef"));  // AES-128 keys work too
  auto out = GameEngineCrypt::encrypt("some text", kKey);
  ASSERT_TRUE(out);
  // Cutting one byte leaves 15 of 16, which is not a whole number of blocks and is refused.
  std::vector<std::uint8_t> cut(out->begin(), out->end() - 1);
  EXPECT_FALSE(GameEngineCrypt::decrypt(cut, kKey));
  EXPECT_FALSE(GameEngineCrypt::decrypt(std::vector<std::uint8_t>{}, kKey));
  EXPECT_FALSE(GameEngineCrypt::decrypt(*out, "short"));
  // A wrong key of valid length still turns blocks into bytes, and the last one may happen to look
  // like a valid count. Either outcome is therefore accepted, as long as the text does not come
  // back.
  auto wrong = GameEngineCrypt::decrypt(*out, "fedcba9876543210fedcba9876543210");
  EXPECT_TRUE(!wrong || *wrong != "some text");
}

TEST(GameEngineCryptTest, Base64RoundTrips) {
  struct Case {
    const char* plain;
    const char* base64;
  };
  for (Case c :
       {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(GameEngineCrypt::ToBase64(c.plain), c.base64);
    auto back = GameEngineCrypt::FromBase64(c.base64);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.plain);
  }
  // A line break inside the Base64 text is skipped. Three characters without padding are not a
  // full group of four and are refused.
  EXPECT_EQ(*GameEngineCrypt::FromBase64("Zm9v\nYmFy"), "foobar");
  EXPECT_FALSE(GameEngineCrypt::FromBase64("Zm9"));
}

TEST(GameEngineCryptTest, AStoreWrittenBeforeReadsAndIsWrittenByteForByteAgain) {
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(Files::ReadBytes(kData / "gameData-stored.plist", stored));
  auto text = GameEngineCrypt::decrypt(stored, kKey);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, kStoredText);
  // The text fills its last block but for the count byte, so there are no random fill bytes
  // and the same text encrypts to the very same file.
  ASSERT_EQ(kStoredText.size() % 16, 15u);
  auto again = GameEngineCrypt::encrypt(kStoredText, kKey);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, stored);
  // decryptBlocks keeps the fill that decrypt strips, so the single count byte 1 shows up after
  // the text.
  auto blocks = GameEngineCrypt::decryptBlocks(stored, kKey);
  ASSERT_TRUE(blocks);
  EXPECT_EQ(*blocks, kStoredText + '\x01');
}

TEST(GameEngineCryptTest, InteroperatesWithTheOpenSslCommandLine) {
  ASSERT_TRUE(ProgramAvailable("openssl")) << "openssl is missing: run scripts/setup";
  TestEngine env;
  const std::string text = "<plist>Figurine Critters: 33 bytes</plist>";
  auto ours = env.dataDir() / "ours.bin";
  auto theirs = env.dataDir() / "theirs.bin";
  auto plain = env.dataDir() / "plain.txt";

  // Ours decrypts with the command line (no padding check), then the fill is dropped by its
  // last byte.
  auto cipher = GameEngineCrypt::encrypt(text, kKey);
  ASSERT_TRUE(cipher);
  ASSERT_TRUE(Files::WriteText(ours, Bytes(*cipher)));
  // Without -nopad the tool would expect PKCS#7, where the fill bytes all equal the count, and our
  // random ones would make it fail. The key goes in as hex because -K takes it that way.
  auto r = RunProcess({"openssl", "enc", "-d", "-aes-256-ecb", "-nopad", "-K", HexOf(kKey), "-in", ours.string(),
                       "-out", plain.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string decrypted;
  ASSERT_TRUE(Files::ReadText(plain, decrypted));
  ASSERT_EQ(decrypted.size(), cipher->size());
  // The 42-byte text gives 48 bytes with a last byte of 6, and 48 - 6 = 42. The cast keeps the
  // count from turning negative where char is signed.
  decrypted.resize(decrypted.size() - static_cast<unsigned char>(decrypted.back()));
  EXPECT_EQ(decrypted, text);

  // The command line's own padding (PKCS#7) is a valid fill for us.
  ASSERT_TRUE(Files::WriteText(plain, text));
  // For this text PKCS#7 adds six bytes of value 6, so its last byte is also a correct count.
  r = RunProcess(
      {"openssl", "enc", "-e", "-aes-256-ecb", "-K", HexOf(kKey), "-in", plain.string(), "-out", theirs.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(Files::ReadBytes(theirs, bytes));
  auto back = GameEngineCrypt::decrypt(bytes, kKey);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, text);
}
