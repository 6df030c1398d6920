#pragma once
// The cipher of the save game: AES in ECB mode with ISO 10126 fill, on the engine's crypto
// layer. The key bytes are the key text's bytes as they are (16, 24 or 32 of them pick
// AES-128, -192 or -256; the game uses 32); there is no derivation, salt or IV. The fill is
// 1 to 16 random bytes from the system's generator, the last one holding their count, so a
// text of 32 bytes becomes 48 and so does one of 33.
//
// A store decrypts with the OpenSSL command line:
//   openssl enc -d -aes-256-ecb -nopad -K <key as hex> -in gameData.plist
// followed by dropping as many trailing bytes as the last byte says.
//
// The operations are static so tools can use them without a running game; the singleton
// exists for the services that look it up like every other.

#include "framework/core/GameEngineSingleton.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class GameEngineCrypt : public GameEngineSingleton<GameEngineCrypt> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineCrypt"};

  /// The text's bytes, encrypted; none when the key is not 16, 24 or 32 bytes long or the
  /// cipher fails.
  static std::optional<std::vector<std::uint8_t>> encrypt(std::string_view toEncrypt, std::string_view key);
  /// The bytes decrypted, fill removed; none for a wrong length, a bad fill or a bad key.
  static std::optional<std::string> decrypt(std::span<const std::uint8_t> toEncryptArray, std::string_view key);
  /// For what is left of a damaged store: every whole block decrypted, the fill neither
  /// checked nor removed (a damaged last block or a cut-off file has none that reads); none
  /// when the key is not 16, 24 or 32 bytes long or there is no whole block.
  static std::optional<std::string> decryptBlocks(std::span<const std::uint8_t> toEncryptArray, std::string_view key);

  /// Standard Base64 of the text's bytes.
  static std::string ToBase64(std::string_view asciiText);
  /// The bytes a Base64 text stands for (blanks and line breaks ignored); none when invalid.
  static std::optional<std::string> FromBase64(std::string_view base64Text);
};
