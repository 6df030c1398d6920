#include "flow/Autoplay.h"

#include "framework/core/GameEngine.h"

REGISTER_COMPONENT(Autoplay) { t.Base<GameEngineAutoplay>(); }

namespace {
// The framework reaches the switch through its base; the core brings it up last.
[[maybe_unused]] const int kAutoplayProvider = [] {
  GameEngineAutoplay::SetProvider([]() -> GameEngineAutoplay* { return Autoplay::Instance(); });
  return 0;
}();
[[maybe_unused]] const int kAutoplayStartUp =
    GameEngine::RegisterService(GameEngine::Service::Autoplay, [] { Autoplay::Initialize(); });
}  // namespace
