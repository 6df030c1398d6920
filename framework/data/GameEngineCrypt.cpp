#include "framework/data/GameEngineCrypt.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

REGISTER_COMPONENT(GameEngineCrypt) {}

namespace {

constexpr int kBlock = 16;

const EVP_CIPHER* CipherFor(std::string_view key) {
  switch (key.size()) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    case 32:
      return EVP_aes_256_ecb();
    default:
      return nullptr;
  }
}

struct CtxDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

/// Runs the cipher over whole blocks (no padding of its own); false on any failure.
bool Run(bool encrypting, std::string_view key, const std::uint8_t* in, size_t size, std::uint8_t* out) {
  const EVP_CIPHER* cipher = CipherFor(key);
  if (!cipher || size % kBlock != 0 || size > static_cast<size_t>(INT32_MAX)) return false;
  std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  auto* k = reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, nullptr, encrypting ? 1 : 0) != 1) return false;
  if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) return false;
  int written = 0, tail = 0;
  if (size > 0 && EVP_CipherUpdate(ctx.get(), out, &written, in, static_cast<int>(size)) != 1) return false;
  if (EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1) return false;
  return static_cast<size_t>(written + tail) == size;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> GameEngineCrypt::encrypt(std::string_view toEncrypt, std::string_view key) {
  if (!CipherFor(key)) return std::nullopt;
  // ISO 10126: 1..16 random fill bytes, the last one their count.
  size_t fill = kBlock - toEncrypt.size() % kBlock;
  std::vector<std::uint8_t> plain(toEncrypt.size() + fill);
  std::copy(toEncrypt.begin(), toEncrypt.end(), plain.begin());
  if (fill > 1 && RAND_bytes(plain.data() + toEncrypt.size(), static_cast<int>(fill - 1)) != 1) return std::nullopt;
  plain.back() = static_cast<std::uint8_t>(fill);
  std::vector<std::uint8_t> out(plain.size());
  if (!Run(true, key, plain.data(), plain.size(), out.data())) return std::nullopt;
  return out;
}

std::optional<std::string> GameEngineCrypt::decrypt(std::span<const std::uint8_t> toEncryptArray,
                                                    std::string_view key) {
  if (!CipherFor(key) || toEncryptArray.empty() || toEncryptArray.size() % kBlock != 0) return std::nullopt;
  std::vector<std::uint8_t> plain(toEncryptArray.size());
  if (!Run(false, key, toEncryptArray.data(), toEncryptArray.size(), plain.data())) return std::nullopt;
  size_t fill = plain.back();
  if (fill < 1 || fill > kBlock) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(plain.data()), plain.size() - fill);
}

std::optional<std::string> GameEngineCrypt::decryptBlocks(std::span<const std::uint8_t> toEncryptArray,
                                                          std::string_view key) {
  const size_t whole = toEncryptArray.size() / kBlock * kBlock;
  if (!CipherFor(key) || whole == 0) return std::nullopt;
  std::string plain(whole, '\0');
  if (!Run(false, key, toEncryptArray.data(), whole, reinterpret_cast<std::uint8_t*>(plain.data())))
    return std::nullopt;
  return plain;
}

std::string GameEngineCrypt::ToBase64(std::string_view asciiText) {
  std::string out(4 * ((asciiText.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(asciiText.data()), static_cast<int>(asciiText.size()));
  out.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return out;
}

std::optional<std::string> GameEngineCrypt::FromBase64(std::string_view base64Text) {
  std::string clean;
  clean.reserve(base64Text.size());
  for (char c : base64Text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') clean.push_back(c);
  if (clean.size() % 4 != 0) return std::nullopt;
  if (clean.empty()) return std::string();
  std::string out(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the "=" fill as zero bytes; take them off again.
  size_t pad = 0;
  if (clean.back() == '=') ++pad;
  if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}
