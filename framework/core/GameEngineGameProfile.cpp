/*
 * Gives framework code access to the development profile and decides whether it counts as a debug
 * build. Current asks the registered provider first and searches the scenes only when there is
 * none. Awake can raise the debug flag from the build configuration's define list, which
 * DefinesContain splits into words.
 */
#include "framework/core/GameEngineGameProfile.h"

#include "framework/core/GameEngine.h"

namespace {
std::function<GameEngineGameProfileBase*()>& Provider() {
  // Built on first call, so a provider can be registered during static initialisation, whatever
  // order the files are initialised in.
  static std::function<GameEngineGameProfileBase*()> provider;
  return provider;
}
}  // namespace

REGISTER_COMPONENT(GameEngineGameProfileBase) {
  using P = GameEngineGameProfileBase;
  t.Field("isDebugBuild", &P::isDebugBuild);
  t.Field("showInGameDebugPanel", &P::showInGameDebugPanel);
  t.Field("isExperimentalBuild", &P::isExperimentalBuild);
  t.Field("debugChatIgnoreDevStatus", &P::debugChatIgnoreDevStatus);
  t.Field("debugSeasons", &P::debugSeasons);
  t.Field("debugAIPath", &P::debugAIPath);
  t.Field("limitFPSInEditor", &P::limitFPSInEditor);
  t.Field("debugIncomingRPC", &P::debugIncomingRPC);
  t.Field("debugIncomingRPCLocal", &P::debugIncomingRPCLocal);
  t.Field("debugOutgoingRPC", &P::debugOutgoingRPC);
  t.Field("debugSendSerialize", &P::debugSendSerialize);
  t.Field("debugPropertiesChange", &P::debugPropertiesChange);
  t.Field("disableAnalytics", &P::disableAnalytics);
  t.Field("debugAnalytics", &P::debugAnalytics);
  t.Field("sendAnalyticsInEditorMode", &P::sendAnalyticsInEditorMode);
  t.Field("disableAttribution", &P::disableAttribution);
  t.Field("debugAds", &P::debugAds);
  t.Field("showTestAds", &P::showTestAds);
  t.Field("simulateAndroidTV", &P::simulateAndroidTV);
  t.Field("simulateOfflineMode", &P::simulateOfflineMode);
  t.Field("simulatePlayfabError", &P::simulatePlayfabError);
  t.Field("presentationMode", &P::presentationMode);
}

GameEngineGameProfileBase* GameEngineGameProfileBase::Current() {
  // Checked before the provider, so without a running engine the answer is null even when one is
  // registered.
  if (!Engine::HasCurrent()) return nullptr;
  // The provider's answer is final: if it returns null, the scenes are not searched.
  if (auto& p = Provider()) return p();
  return FindObjectOfType<GameEngineGameProfileBase>();
}

void GameEngineGameProfileBase::SetProvider(std::function<GameEngineGameProfileBase*()> provider) {
  Provider() = std::move(provider);
}

// Compares whole words, with case. For "NDEBUG; DEBUG" and "DEBUG", the first word ends at 6 and
// differs; the blank at 7 gives an empty word, which is skipped; the last word starts at 8 and
// matches. An empty list gives false.
bool GameEngineGameProfileBase::DefinesContain(const std::string& buildDefines, std::string_view define) {
  size_t i = 0;
  while (i < buildDefines.size()) {
    const size_t end = buildDefines.find_first_of(";, \t", i);
    // Without a further separator the length is npos, which makes substr take the rest of the
    // string.
    const std::string_view word = std::string_view(buildDefines).substr(i, end == std::string::npos ? end : end - i);
    if (!word.empty() && word == define) return true;
    if (end == std::string::npos) break;
    i = end + 1;
  }
  return false;
}

void GameEngineGameProfileBase::Awake() {
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  // The define can only switch the flag on; a true value set on the template stays true without
  // it.
  if (config && DefinesContain(config->buildDefines, kDebugDefine)) isDebugBuild = true;
}
