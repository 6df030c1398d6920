// Property-list text, as the app configuration arrives and as the save game reads after
// decryption: LoadFromString (the strict load), LoadSalvaging (the save game's), the getters
// on every entry, and a document that loaded must save to text that loads again.
#include "framework/data/GameEnginePropertyList.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void ReadEveryEntry(const GameEnginePropertyList& d) {
  for (const auto& e : d.entries()) {
    try {
      (void)d.getString(e.key, "");
      (void)d.getInt(e.key, 0);
      (void)d.getDouble(e.key, 0);
      (void)d.getBool(e.key, false);
      (void)d.getDate(e.key, DateTime::MinValue());
    } catch (const PropertyListConversionError&) {
      // A value of another kind: the caller's to handle.
    }
    if (auto nested = d.getPropertyList(e.key)) (void)nested->Count();
  }
}

}  // namespace

FUZZ_TARGET(property_list) {
  QuietFuzzLog();
  std::string_view text = AsText(data, size);
  GameEnginePropertyList strict;
  const bool loaded = strict.LoadFromString(text);
  ReadEveryEntry(strict);
  if (loaded) {
    std::string saved = strict.SaveToString();
    FUZZ_CHECK(!saved.empty());
    GameEnginePropertyList again;
    FUZZ_CHECK(again.LoadFromString(saved));
    FUZZ_CHECK(again.Count() == strict.Count());
  }
  // Text the writer cannot have written (bytes that are no UTF-8, say) may be taken entry by
  // entry even where it parses.
  GameEnginePropertyList salvaged;
  (void)salvaged.LoadSalvaging(text);
  ReadEveryEntry(salvaged);
}
