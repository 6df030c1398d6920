// The localization table ("csvFile"): split into languages and rows, then every key of the
// first rows looked up in every language.
#include "framework/data/GameEngineLocalization.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(localization) {
  QuietFuzzLog();
  static GameEngineLocalization* service = [] {
    FuzzEngine();
    return new GameEngineLocalization();
  }();
  GameEngineLocalization& l = *service;
  l.ParseTable(AsText(data, size), l.localizedLanguages, l.localizationMap);
  FUZZ_CHECK(l.localizationMap.size() == l.localizedLanguages.size());
  for (const auto& column : l.localizationMap) FUZZ_CHECK(column.size() == l.localizationMap.front().size());
  l.ResetCache();
  if (l.localizationMap.empty()) return;
  const auto& keys = l.localizationMap.front();
  for (std::size_t row = 0; row < keys.size() && row < 8; ++row)
    for (const auto& language : l.localizedLanguages) (void)l.TranslateToLanguage(keys[row], language);
}
