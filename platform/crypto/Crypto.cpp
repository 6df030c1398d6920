/*
 * Wraps OpenSSL's EVP calls behind functions on spans and strings. Both AES directions run through
 * one helper, which checks the key, block and buffer sizes before it creates a cipher context.
 * OpenSSL takes these lengths as int, so AES and Base64 decoding refuse longer input, while random
 * bytes and Base64 encoding split it into pieces.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Null for any other key length is what makes RunAesEcb refuse the key before OpenSSL reads from
// it.
const EVP_CIPHER* AesEcbFor(std::size_t keyBytes) {
  switch (keyBytes) {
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

// Lets unique_ptr free the context on each early return of RunAesEcb.
struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

bool RunAesEcb(bool encrypting, std::span<const std::uint8_t> key, std::span<const std::uint8_t> in,
               std::span<std::uint8_t> out) {
  const EVP_CIPHER* cipher = AesEcbFor(key.size());
  if (!cipher || in.size() % Crypto::kAesBlockBytes != 0 || out.size() != in.size() ||
      in.size() > static_cast<std::size_t>(INT_MAX))
    return false;
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr, encrypting ? 1 : 0) != 1) return false;
  // Padding is on by default: encrypting 32 bytes would then yield 48 and run past `out`, which is
  // exactly as large as `in`.
  if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) return false;
  int written = 0, tail = 0;
  // Empty input skips the update and succeeds with nothing written.
  if (!in.empty() && EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1)
    return false;
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return false;
  return static_cast<std::size_t>(written + tail) == in.size();
}

}  // namespace

bool Crypto::AesEcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> in,
                           std::span<std::uint8_t> out) {
  return RunAesEcb(true, key, in, out);
}

bool Crypto::AesEcbDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> in,
                           std::span<std::uint8_t> out) {
  return RunAesEcb(false, key, in, out);
}

bool Crypto::RandomBytes(std::span<std::uint8_t> out) {
  // The generator takes an int count; larger requests go in pieces.
  while (!out.empty()) {
    const std::size_t piece = std::min<std::size_t>(out.size(), INT_MAX);
    // A failure in a later piece leaves the earlier ones already filled, so the buffer counts only
    // when the result is true.
    if (RAND_bytes(out.data(), static_cast<int>(piece)) != 1) return false;
    out = out.subspan(piece);
  }
  return true;
}

Crypto::Sha256Digest Crypto::Sha256(std::span<const std::uint8_t> data) {
  Sha256Digest digest{};
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

Crypto::Sha256Digest Crypto::Sha256(std::string_view text) { return Sha256(Bytes(text)); }

std::string Crypto::Base64Encode(std::span<const std::uint8_t> data) {
  std::string out;
  // The encoder takes an int count: pieces of whole groups of three bytes, each encoding to
  // fewer than INT_MAX characters.
  constexpr std::size_t kPiece = std::size_t{3} << 28;
  while (!data.empty()) {
    const std::size_t piece = std::min(data.size(), kPiece);
    const std::size_t at = out.size();
    // Every started group of three bytes takes four characters: 4 bytes give 4 * ((4 + 2) / 3) =
    // 8. The encoder also writes a zero byte after them, which falls on the string's own
    // terminator.
    out.resize(at + 4 * ((piece + 2) / 3));
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at), data.data(), static_cast<int>(piece));
    out.resize(at + static_cast<std::size_t>(n < 0 ? 0 : n));
    data = data.subspan(piece);
  }
  return out;
}

std::optional<std::string> Crypto::Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  if (text.empty()) return std::string();
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // The decoder counts the "=" fill as zero bytes; take them off again.
  std::size_t fill = 0;
  if (text.back() == '=') ++fill;
  if (text[text.size() - 2] == '=') ++fill;
  // "TWE=" decodes to n = 3 with a fill of 1, which leaves the two bytes "Ma".
  out.resize(static_cast<std::size_t>(n) - fill);
  return out;
}
