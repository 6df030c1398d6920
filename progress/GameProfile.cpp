#include "progress/GameProfile.h"

#include "framework/core/GameEngine.h"

REGISTER_COMPONENT(GameProfile) { t.Base<GameEngineGameProfileBase>(); }

namespace {
// The framework reaches the profile through its base; the core brings it up first.
[[maybe_unused]] const int kProvider = [] {
  GameEngineGameProfileBase::SetProvider([]() -> GameEngineGameProfileBase* { return GameProfile::Instance(); });
  return 0;
}();
[[maybe_unused]] const int kStartUp =
    GameEngine::RegisterService(GameEngine::Service::DevelopmentProfile, [] { GameProfile::Initialize(); });
}  // namespace
