#pragma once
// The few cryptographic building blocks the game needs, on OpenSSL: the AES block cipher
// applied to each 16-byte block on its own (ECB mode, no fill of its own; the caller brings
// whole blocks), random bytes from the system's generator, SHA-256 and standard Base64.
// Nothing here keeps state between calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class Crypto {
 public:
  static constexpr std::size_t kAesBlockBytes = 16;
  static constexpr std::size_t kSha256Bytes = 32;
  using Sha256Digest = std::array<std::uint8_t, kSha256Bytes>;

  /// Whether a key of this many bytes picks an AES variant (16, 24 or 32: AES-128, -192, -256).
  static bool IsAesKeySize(std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }
  /// Encrypts or decrypts `in` block by block into `out` (the same size). False when the key
  /// is of another size, `in` is not whole blocks, `out` is not as large as `in` or the cipher
  /// fails; `out` then holds nothing of use.
  static bool AesEcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> in,
                            std::span<std::uint8_t> out);
  static bool AesEcbDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> in,
                            std::span<std::uint8_t> out);

  /// Fills `out` from the system's cryptographic generator; false when it cannot.
  static bool RandomBytes(std::span<std::uint8_t> out);

  static Sha256Digest Sha256(std::span<const std::uint8_t> data);
  static Sha256Digest Sha256(std::string_view text);

  /// Standard Base64 (RFC 4648, with "=" fill) of the bytes.
  static std::string Base64Encode(std::span<const std::uint8_t> data);
  /// The bytes a Base64 text stands for; none when the text is not whole groups of four
  /// characters of the alphabet (blanks are not skipped here).
  static std::optional<std::string> Base64Decode(std::string_view text);

  /// The bytes of a text, for the calls above.
  static std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};
