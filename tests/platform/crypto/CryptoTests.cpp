/*
 * Checks AES in ECB mode, SHA-256, Base64 and random bytes, mostly against published test vectors.
 * The tables hold binary data as hex text; the helpers turn it into bytes for the calls and turn
 * results back into text, so a failure prints something readable. Beside the right answers, the
 * tests fix what must be refused and what empty input gives.
 */
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads two digits a byte and ignores a leftover digit: "abc" gives the one byte 0xab.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Writes the high half of a byte first and always two digits, so 0x0a gives "0a". The letters are
// lower case, and the expected texts in the tables must be too, as they are compared as text.
std::string ToHex(std::span<const std::uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

}  // namespace

TEST(CryptoTest, AesEcbMatchesTheStandardsVectorsBothWays) {
  struct Case {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      // The cipher's own examples, one block for each key size.
      {"AES-128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"AES-192", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"AES-256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
      // The ECB mode examples: several blocks, each on its own.
      {"ECB-AES128", "2b7e151628aed2a6abf7158809cf4f3c",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
      {"ECB-AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
       "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = FromHex(c.key), plain = FromHex(c.plain), cipher = FromHex(c.cipher);
    // ECB is used without padding here, so the output is exactly as long as the input.
    std::vector<std::uint8_t> out(plain.size());
    ASSERT_TRUE(Crypto::AesEcbEncrypt(key, plain, out));
    EXPECT_EQ(ToHex(out), c.cipher);
    // The buffer still holds the cipher text at this point, so a decryption that wrote nothing
    // would fail the check below.
    ASSERT_TRUE(Crypto::AesEcbDecrypt(key, cipher, out));
    EXPECT_EQ(ToHex(out), c.plain);
  }
}

TEST(CryptoTest, AesEcbRefusesKeysAndInputsThatDoNotFit) {
  const std::vector<std::uint8_t> key16(16, 7), key15(15, 7), key33(33, 7), block(16, 1), partial(17, 1);
  std::vector<std::uint8_t> out16(16), out17(17), out32(32);
  // Each refused call breaks one rule: a key of 15 bytes, a key of 33, an input that is no whole
  // number of 16-byte blocks, an output longer than the input. The 17-byte input gets a 17-byte
  // output, so that only the partial block can be the reason.
  EXPECT_FALSE(Crypto::AesEcbEncrypt(key15, block, out16));
  EXPECT_FALSE(Crypto::AesEcbDecrypt(key33, block, out16));
  EXPECT_FALSE(Crypto::AesEcbEncrypt(key16, partial, out17));
  EXPECT_FALSE(Crypto::AesEcbEncrypt(key16, block, out32));
  // Empty input is zero whole blocks, so it succeeds and writes nothing.
  EXPECT_TRUE(Crypto::AesEcbEncrypt(key16, {}, {}));
  for (std::size_t n : {16, 24, 32}) EXPECT_TRUE(Crypto::IsAesKeySize(n)) << n;
  for (std::size_t n : {0, 15, 17, 31, 64}) EXPECT_FALSE(Crypto::IsAesKeySize(n)) << n;
}

TEST(CryptoTest, Sha256MatchesTheStandardsVectors) {
  struct Case {
    std::string text;
    const char* digest;
  };
  // The lengths matter. The 56-byte text leaves no room for the padding, which needs at least 9
  // bytes, in its 64-byte block, so a second block follows. The million letters fill exactly 15625
  // blocks, and the padding gets a block to itself.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToHex(Crypto::Sha256(c.text)), c.digest) << c.text.substr(0, 60);
}

TEST(CryptoTest, Base64MatchesTheStandardsVectorsAndRefusesWhatIsNotBase64) {
  struct Case {
    const char* plain;
    const char* base64;
  };
  // Three bytes make four characters. One byte left over ends in "==", two in "=", and the rows go
  // through each remainder twice.
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Crypto::Base64Encode(Crypto::Bytes(c.plain)), c.base64);
    const auto back = Crypto::Base64Decode(c.base64);
    ASSERT_TRUE(back) << c.base64;
    EXPECT_EQ(*back, c.plain);
  }
  // The length is given because the text starts with a zero byte; without it the string would end
  // there and be empty.
  const std::string binary("\x00\xff\x10\x80", 4);
  EXPECT_EQ(Crypto::Base64Encode(Crypto::Bytes(binary)), "AP8QgA==");
  EXPECT_EQ(Crypto::Base64Decode("AP8QgA=="), binary);
  // In turn: a length that is no multiple of four, a character outside the alphabet, a space in
  // the middle, and a line break where padding belongs.
  for (const char* bad : {"Zm9", "Zm$v", "Zm9v Zm9v", "Zg=\n"}) EXPECT_FALSE(Crypto::Base64Decode(bad)) << bad;
}

TEST(CryptoTest, RandomBytesFillTheWholeBuffer) {
  // 64 random bytes are all zero, or equal to another draw, once in 2^512.
  std::vector<std::uint8_t> a(64, 0), b(64, 0);
  ASSERT_TRUE(Crypto::RandomBytes(a));
  ASSERT_TRUE(Crypto::RandomBytes(b));
  EXPECT_NE(a, std::vector<std::uint8_t>(64, 0));
  EXPECT_NE(a, b);
  // The last byte is filled too (a short count would leave it).
  int zeroTails = 0;
  // A single random byte is zero once in 256 draws, so one zero tail proves nothing. Eight in a
  // row come by chance only once in 2^64.
  for (int i = 0; i < 8; ++i) {
    std::vector<std::uint8_t> c(33, 0);
    ASSERT_TRUE(Crypto::RandomBytes(c));
    zeroTails += c.back() == 0;
  }
  EXPECT_LT(zeroTails, 8);
  EXPECT_TRUE(Crypto::RandomBytes({}));
}
