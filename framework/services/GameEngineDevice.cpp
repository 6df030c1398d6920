/*
 * Works out in Awake what the game runs on and publishes it as fields and as two hooks that the
 * application core can call; OnDestroy takes the hooks away. It also keeps a simulated notch in
 * step with the window: Awake copies the insets from the engine options, and Update reapplies them
 * when the size differs from the one last used. The static conversions keep no state and read the
 * screen afresh at each call.
 */
#include "framework/services/GameEngineDevice.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineBuildConfiguration.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"

#include <cmath>

REGISTER_COMPONENT(GameEngineDevice) {
  t.Field("platform", &GameEngineDevice::platform);
  t.Field("platformName", &GameEngineDevice::platformName);
  t.Field("platformReadableName", &GameEngineDevice::platformReadableName);
  t.Field("didCheckAndroidTV", &GameEngineDevice::didCheckAndroidTV);
  t.Field("isAndroidTV", &GameEngineDevice::isAndroidTV);
  t.Field("nativeResolution", &GameEngineDevice::nativeResolution);
}

// The initialiser is run for its side effect: it registers the callback while the program's
// statics are set up, before any engine has to exist.
[[maybe_unused]] static const int kDeviceBringUp =
    GameEngine::RegisterService(GameEngine::Service::DeviceInformation, [] { GameEngineDevice::Initialize(); });

namespace {
constexpr float kReferenceWidth = 1136;
}

void GameEngineDevice::Awake() {
  const Resolution display = Screen::currentResolution();
  nativeResolution = Vector2(static_cast<float>(display.width), static_cast<float>(display.height));
  // This first call fills the cache, so the names below and later calls through the hook share one
  // answer.
  const bool tv = IsAndroidTV();
  // A build for Amazon's store reports the Amazon platform (no rating prompt, Amazon's store
  // pictures); every other build runs on the desktop.
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  // Without a configuration the platform falls back to Linux. The two names depend on the TV
  // answer alone, so an Amazon build still reads "linux".
  platform = config && config->buildTarget == BrightforgeBuildTarget::Amazon ? Platform::Amazon : Platform::Linux;
  platformName = tv ? "linuxtv" : "linux";
  platformReadableName = tv ? "LinuxTV" : "Linux";

  // The application core's hooks: its TV-dependent features and the rating prompt's check.
  GameEngineBuildConfiguration::isAndroidTV = [] {
    // The hook can outlive an engine, so it answers false before asking for the instance.
    if (!Engine::HasCurrent()) return false;
    GameEngineDevice* d = Instance();
    return d && d->IsAndroidTV();
  };
  GameEngine::isAmazonPlatform = [] {
    if (!Engine::HasCurrent()) return false;
    GameEngineDevice* d = Instance();
    return d && d->platform == Platform::Amazon;
  };

  // A simulated notch.
  if (const std::optional<SafeAreaInsets>& insets = Engine::Current().options().safeArea) {
    hasSafeArea_ = true;
    safeArea_ = *insets;
  }
  ApplySafeArea();
}

void GameEngineDevice::OnDestroy() {
  // Cleared hooks are null, so a caller has to test them before calling.
  GameEngineBuildConfiguration::isAndroidTV = nullptr;
  GameEngine::isAmazonPlatform = nullptr;
}

void GameEngineDevice::Update() {
  if (hasSafeArea_ && (Screen::width() != appliedWidth_ || Screen::height() != appliedHeight_)) ApplySafeArea();
}

void GameEngineDevice::ApplySafeArea() {
  if (!hasSafeArea_) return;
  const int w = Screen::width(), h = Screen::height();
  // Must be worked out before the applied size is overwritten. A width of -1 means nothing was
  // applied yet and counts as fitting, so the first misfit warns, while further resizes that still
  // do not fit stay quiet.
  const bool wasFitting = appliedWidth_ < 0 || DeviceOptions::Fits(safeArea_, appliedWidth_, appliedHeight_);
  appliedWidth_ = w;
  appliedHeight_ = h;
  if (!DeviceOptions::Fits(safeArea_, w, h)) {
    if (wasFitting)
      Log::Warning("GameEngineDevice: the safe area does not fit the {}x{} screen; using the whole screen", w, h);
    Screen::SetSafeArea({});
    return;
  }
  Screen::SetSafeArea(DeviceOptions::SafeAreaRect(safeArea_, w, h));
}

bool GameEngineDevice::IsAndroidTV() {
  // 1. Asked once.
  if (didCheckAndroidTV) return isAndroidTV;
  // Set before the answer is known, so the early return for Amazon is cached too.
  didCheckAndroidTV = true;
  isAndroidTV = false;
  // 2. An Amazon build never is a TV.
  if (const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration())
    if (config->buildTarget == BrightforgeBuildTarget::Amazon) return isAndroidTV;
  // 3. Couch mode.
  isAndroidTV = DeviceOptions::TelevisionMode(Engine::Current().options());
  return isAndroidTV;
}

// A screen 2272 pixels wide gives 0.5.
float GameEngineDevice::screenScaleFactor() { return kReferenceWidth / static_cast<float>(Screen::width()); }

float GameEngineDevice::GetDiagonalSizeInInches() {
  const float dpi = Screen::dpi();
  // The negated comparison also catches NaN, which a plain dpi <= 0 would let through.
  if (!(dpi > 0) || !std::isfinite(dpi)) {
    Log::Warning("GameEngineDevice: the screen's dots per inch are unknown, no diagonal size");
    return 0;
  }
  const float w = static_cast<float>(Screen::width()) / dpi, h = static_cast<float>(Screen::height()) / dpi;
  // 1920 x 1080 at 96 dots per inch is 20 x 11.25 inches, a diagonal of about 22.9.
  return std::sqrt(w * w + h * h);
}

void GameEngineDevice::ScreenToReference(Vector2& screen) {
  // Each axis has its own scale, so a screen that is not 16:9 is stretched to the reference.
  screen.x = screen.x * 1920.0f / static_cast<float>(Screen::width());
  screen.y = screen.y * 1080.0f / static_cast<float>(Screen::height());
}
