/*
 * Encrypts and decrypts byte strings with AES and converts between bytes and Base64, in functions
 * that keep no state between calls. encrypt fills the text up to whole blocks and decrypt takes
 * that fill off again, while decryptBlocks runs the same cipher and leaves the fill in its result.
 * The operations that can fail return an empty optional.
 */
#include "framework/data/GameEngineCrypt.h"

#include "platform/crypto/Crypto.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineCrypt) {}

namespace {

constexpr std::size_t kBlock = Crypto::kAesBlockBytes;

bool KeyFits(std::string_view key) { return Crypto::IsAesKeySize(key.size()); }

}  // namespace

std::optional<std::vector<std::uint8_t>> GameEngineCrypt::encrypt(std::string_view toEncrypt, std::string_view key) {
  if (!KeyFits(key)) return std::nullopt;
  // ISO 10126: 1..16 random fill bytes, the last one their count.
  size_t fill = kBlock - toEncrypt.size() % kBlock;
  std::vector<std::uint8_t> plain(toEncrypt.size() + fill);
  std::copy(toEncrypt.begin(), toEncrypt.end(), plain.begin());
  // The last byte is left out because it takes the count: 15 bytes of text give a fill of 1 and an
  // empty span here.
  if (!Crypto::RandomBytes(std::span(plain).subspan(toEncrypt.size(), fill - 1))) return std::nullopt;
  plain.back() = static_cast<std::uint8_t>(fill);
  std::vector<std::uint8_t> out(plain.size());
  if (!Crypto::AesEcbEncrypt(Crypto::Bytes(key), plain, out)) return std::nullopt;
  return out;
}

std::optional<std::string> GameEngineCrypt::decrypt(std::span<const std::uint8_t> toEncryptArray,
                                                    std::string_view key) {
  if (!KeyFits(key) || toEncryptArray.empty() || toEncryptArray.size() % kBlock != 0) return std::nullopt;
  std::vector<std::uint8_t> plain(toEncryptArray.size());
  if (!Crypto::AesEcbDecrypt(Crypto::Bytes(key), toEncryptArray, plain)) return std::nullopt;
  size_t fill = plain.back();
  // Only the count can be checked, since the other fill bytes are random. 48 bytes ending in 13
  // give a text of 35.
  if (fill < 1 || fill > kBlock) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(plain.data()), plain.size() - fill);
}

std::optional<std::string> GameEngineCrypt::decryptBlocks(std::span<const std::uint8_t> toEncryptArray,
                                                          std::string_view key) {
  // Rounds down to whole blocks: of 50 bytes, 48 are decrypted and the last 2 ignored.
  const size_t whole = toEncryptArray.size() / kBlock * kBlock;
  if (!KeyFits(key) || whole == 0) return std::nullopt;
  std::string plain(whole, '\0');
  std::span<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(plain.data()), plain.size());
  if (!Crypto::AesEcbDecrypt(Crypto::Bytes(key), toEncryptArray.first(whole), out)) return std::nullopt;
  return plain;
}

std::string GameEngineCrypt::ToBase64(std::string_view asciiText) {
  return Crypto::Base64Encode(Crypto::Bytes(asciiText));
}

std::optional<std::string> GameEngineCrypt::FromBase64(std::string_view base64Text) {
  std::string clean;
  clean.reserve(base64Text.size());
  for (char c : base64Text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') clean.push_back(c);
  return Crypto::Base64Decode(clean);
}
