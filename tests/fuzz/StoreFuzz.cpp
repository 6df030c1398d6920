// The save game's bytes, read the way the storage reads gameData.plist: decrypted with the
// storage key, then read by LoadSalvaging; whatever loads saves and reloads.
#include "framework/data/GameEngineCrypt.h"
#include "framework/data/GameEnginePropertyList.h"
#include "tests/fuzz/FuzzTarget.h"

#include <span>

namespace {
// The shipped build setting; the corpus files are encrypted with it.
constexpr std::string_view kKey = "Qm7r!Xe4_pV8,,tL0zN6$wB3&hY9^cA5";
}  // namespace

FUZZ_TARGET(store) {
  QuietFuzzLog();
  auto text = GameEngineCrypt::decrypt(std::span<const std::uint8_t>(data, size), kKey);
  if (!text) return;
  GameEnginePropertyList d;
  auto result = d.LoadSalvaging(*text);
  if (!result.parsed) return;
  std::string saved = d.SaveToString();
  FUZZ_CHECK(!saved.empty());
  auto bytes = GameEngineCrypt::encrypt(saved, kKey);
  FUZZ_CHECK(bytes.has_value());
  auto back = GameEngineCrypt::decrypt(*bytes, kKey);
  FUZZ_CHECK(back && *back == saved);
  GameEnginePropertyList again;
  FUZZ_CHECK(again.LoadSalvaging(*back).parsed);
}
