/*
 * Runs the overlay for one newsfeed entry, from taking over the screen to giving it back. Awake
 * turns menu navigation off, reads the close button's times and side from the app configuration
 * and picks the button. Start, which needs `feed` set, puts up the picture, hides the banner and
 * listens for screen changes, and Update counts unscaled time until the button and the back key
 * work. A close runs through OnCloseClicked and CloseAfterSound to Restore, which undoes what
 * Awake and Start took; OnDestroy calls Restore too, so `restored_` keeps it to one run.
 */
#include "framework/monetization/GameEngineNewsfeedMenu.h"

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/input/GameEngineInput.h"
#include "framework/input/GameEngineInputActionID.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "framework/monetization/GameEngineExternalLink.h"
#include "framework/monetization/GameEngineNewsfeed.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cctype>
#include <string>

// `feed` is not registered here, so it has to be set from code before Start runs.
REGISTER_COMPONENT(GameEngineNewsfeedMenu) {
  t.Field("audioSource", &GameEngineNewsfeedMenu::audioSource);
  t.Field("newsFeedImage", &GameEngineNewsfeedMenu::newsFeedImage);
  t.Field("canvasGroupCloseButtonLeftLandscape", &GameEngineNewsfeedMenu::canvasGroupCloseButtonLeftLandscape);
  t.Field("buttonCloseButtonLeftLandscape", &GameEngineNewsfeedMenu::buttonCloseButtonLeftLandscape);
  t.Field("canvasGroupCloseButtonRightLandscape", &GameEngineNewsfeedMenu::canvasGroupCloseButtonRightLandscape);
  t.Field("buttonCloseButtonRightLandscape", &GameEngineNewsfeedMenu::buttonCloseButtonRightLandscape);
  t.Field("canvasGroupCloseButtonLeftPortrait", &GameEngineNewsfeedMenu::canvasGroupCloseButtonLeftPortrait);
  t.Field("buttonCloseButtonLeftPortrait", &GameEngineNewsfeedMenu::buttonCloseButtonLeftPortrait);
  t.Field("canvasGroupCloseButtonRightPortrait", &GameEngineNewsfeedMenu::canvasGroupCloseButtonRightPortrait);
  t.Field("buttonCloseButtonRightPortrait", &GameEngineNewsfeedMenu::buttonCloseButtonRightPortrait);
  t.Field("canvasGroupCloseButton", &GameEngineNewsfeedMenu::canvasGroupCloseButton);
  t.Field("buttonCloseButton", &GameEngineNewsfeedMenu::buttonCloseButton);
  t.Field("time", &GameEngineNewsfeedMenu::time);
  t.Field("timeCloseButtonDelay", &GameEngineNewsfeedMenu::timeCloseButtonDelay);
  t.Field("timeCloseButtonFadeIn", &GameEngineNewsfeedMenu::timeCloseButtonFadeIn);
  t.Operation("OnCloseClicked", &GameEngineNewsfeedMenu::OnCloseClicked);
  t.Operation("OnImageClicked", &GameEngineNewsfeedMenu::OnImageClicked);
}

namespace {

// Any orientation other than the two portrait ones counts as landscape.
bool PortraitScreen() {
  const ScreenOrientation o = Screen::orientation();
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

void ShowCloseButton(CanvasGroup* group, Button* button, bool shown) {
  if (group) group->widget()->SetActive(shown);
  if (button) button->widget()->SetActive(shown);
}

void HideCloseButton(CanvasGroup* group, Button* button) {
  if (group) group->alpha = 0;
  if (button) button->SetInteractable(false);
}

/// A configured time in milliseconds as seconds; `current` seconds when missing or unreadable.
float ConfiguredSeconds(const GameEnginePropertyList& config, const char* path, float current) {
  try {
    // The fallback goes in as milliseconds because the result is divided by 1000: a missing key
    // with `current` 2 asks with 2000 and comes back as 2, while a configured 1500 gives 1.5.
    return static_cast<float>(config.getDouble(path, current * 1000.0)) / 1000.0f;
  } catch (const PropertyListConversionError& e) {
    Log::Warning("GameEngineNewsfeedMenu: {} does not convert ({}); the current value stays", path, e.what());
    return current;
  }
}

/// The ads service, when it is up (never made from here, least of all while the app quits).
GameEngineAds* NewsfeedAds() { return GameEngineAds::IsAwake() ? GameEngineAds::Instance() : nullptr; }

/// "UICancel" of any player; before the input service is up, the keys it maps.
bool BackPressed() {
  GameEngineInput* input = GameEngineInput::IsAwake() ? GameEngineInput::Instance() : nullptr;
  if (input && input->IsReady()) return input->GetButtonDown(GameEngineInputActionID::UICancel, -1);
  return Input::GetKeyDown("escape") || Input::GetKeyDown("button b");
}

std::string OverlayLower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, and a plain char beyond ASCII can be negative.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The overlay's life

void GameEngineNewsfeedMenu::Awake() {
  // 1. The menus below take no navigation; the close button waits.
  if (EventSystem* events = EventSystem::current()) events->SetSendNavigationEvents(false);
  time = 0;
  // 2. The close button's times.
  std::string position;
  // Without a loaded configuration the two times keep the values they had and the side is drawn at
  // random.
  if (GameEngineAppConfig* service = GameEngineAppConfig::Instance(); service && service->appConfig) {
    const GameEnginePropertyList& config = *service->appConfig;
    timeCloseButtonDelay = ConfiguredSeconds(config, "Newsfeed/CloseButtonDelay", timeCloseButtonDelay);
    timeCloseButtonFadeIn = ConfiguredSeconds(config, "Newsfeed/CloseButtonFade", timeCloseButtonFadeIn);
    // A separate try, so a position that does not convert leaves the times already read in place
    // and counts as not configured.
    try {
      position = OverlayLower(config.getString("Newsfeed/CloseButtonPosition", ""));
    } catch (const PropertyListConversionError&) {
      position.clear();
    }
  }
  // 3. Its side: configured, else at random.
  float side = Random::value();
  // Only these two words, compared in lower case, override the draw: "left" gives 0 and "right"
  // gives 1 against the 0.5 threshold below. Any other text, such as "center", keeps the random
  // side, and exactly 0.5 goes left.
  if (position == "left") side = 0;
  if (position == "right") side = 1;
  // 4. The pair of the screen's orientation.
  ChooseCloseButton(side > 0.5f);
  if (canvasGroupCloseButton) canvasGroupCloseButton->alpha = 0;
}

// Both buttons of the matching pair become active, but both are also made transparent and not
// interactable. Update later changes only `canvasGroupCloseButton` and `buttonCloseButton`, so the
// one not chosen stays invisible and inert.
void GameEngineNewsfeedMenu::ChooseCloseButton(bool right) {
  const bool portrait = PortraitScreen();
  ShowCloseButton(canvasGroupCloseButtonLeftPortrait.Get(), buttonCloseButtonLeftPortrait.Get(), portrait);
  ShowCloseButton(canvasGroupCloseButtonRightPortrait.Get(), buttonCloseButtonRightPortrait.Get(), portrait);
  ShowCloseButton(canvasGroupCloseButtonLeftLandscape.Get(), buttonCloseButtonLeftLandscape.Get(), !portrait);
  ShowCloseButton(canvasGroupCloseButtonRightLandscape.Get(), buttonCloseButtonRightLandscape.Get(), !portrait);
  if (portrait) {
    canvasGroupCloseButton = right ? canvasGroupCloseButtonRightPortrait : canvasGroupCloseButtonLeftPortrait;
    buttonCloseButton = right ? buttonCloseButtonRightPortrait : buttonCloseButtonLeftPortrait;
    HideCloseButton(canvasGroupCloseButtonLeftPortrait.Get(), buttonCloseButtonLeftPortrait.Get());
    HideCloseButton(canvasGroupCloseButtonRightPortrait.Get(), buttonCloseButtonRightPortrait.Get());
  } else {
    canvasGroupCloseButton = right ? canvasGroupCloseButtonRightLandscape : canvasGroupCloseButtonLeftLandscape;
    buttonCloseButton = right ? buttonCloseButtonRightLandscape : buttonCloseButtonLeftLandscape;
    HideCloseButton(canvasGroupCloseButtonLeftLandscape.Get(), buttonCloseButtonLeftLandscape.Get());
    HideCloseButton(canvasGroupCloseButtonRightLandscape.Get(), buttonCloseButtonRightLandscape.Get());
  }
}

void GameEngineNewsfeedMenu::Start() {
  // Set first, because Restore uses it to tell whether the banner, the ads state and the
  // subscription were taken. An overlay destroyed between Awake and Start gives back none of
  // these, only the navigation, and starts the pause.
  started_ = true;
  if (!audioSource) audioSource = GetComponent<AudioSource>();
  SetImage();
  transform()->SetAsLastSibling();
  if (GameEngineAnalytics* analytics = GameEngineAnalytics::Instance())
    analytics->DesignEvent(GameEngineAnalyticsEvents::NewsfeedShow(feed ? feed->name : "Unknown"));
  if (GameEngineAds* ads = NewsfeedAds()) ads->ForceHideBanner(true);
  // The callback captures `this`, so it must not outlive the component; the owner argument lets
  // Restore remove it with UnsubscribeOwner.
  GameEngine::screenPropertiesChanged.Subscribe([this] { SetImage(); }, this);
  if (GameEngineAds* ads = NewsfeedAds()) ads->WillShowInterstitial();
  if (buttonCloseButton) buttonCloseButton->SetInteractable(false);
}

void GameEngineNewsfeedMenu::Update() {
  time += Time::unscaledDeltaTime();
  // Until the delay has passed nothing below runs, so the back key is ignored for as long as the
  // button is inert. Once `closing_` is set, both are left alone again.
  if (time <= timeCloseButtonDelay || closing_) return;
  if (buttonCloseButton) buttonCloseButton->SetInteractable(true);
  // With the default delay 2 and fade 1, alpha is 1 - (3 - time): 0.5 at 2.5 seconds and 1 at 3
  // seconds, after which std::min caps it.
  if (canvasGroupCloseButton)
    canvasGroupCloseButton->alpha = std::min(1.0f, 1.0f - (timeCloseButtonFadeIn + timeCloseButtonDelay - time));
  // Without a touch screen (a TV remote, a controller) the back action is the close button.
  if (BackPressed()) OnCloseClicked();
}

// The landscape picture is also the fallback on a portrait screen without a portrait one. With no
// picture to use, the image keeps the sprite it has, so a screen change cannot blank it.
void GameEngineNewsfeedMenu::SetImage() {
  if (!feed || !newsFeedImage) return;
  std::shared_ptr<Texture> picture = feed->imageTextureLandscape;
  if (PortraitScreen() && feed->imageTexturePortrait) picture = feed->imageTexturePortrait;
  if (!picture) return;
  std::shared_ptr<Sprite> sprite = Sprite::Create(picture);
  sprite->pivot = {0.5f, 0.5f};
  newsFeedImage->SetSprite(std::move(sprite));
}

// ---------------------------------------------------------------------------------------
// Buttons

void GameEngineNewsfeedMenu::OnCloseClicked() {
  // A second press during the half-second wait would otherwise start another CloseAfterSound.
  if (closing_) return;
  closing_ = true;
  if (audioSource) audioSource->Play();
  StartRoutine(CloseAfterSound());
}

// Waits on real time, so it ends even while game time is paused: a press at 10.0 closes in the
// first frame at 10.5 or later. Restore runs before Destroy, so nothing taken waits for the
// destroy step, whose own Restore call then returns at once.
Routine GameEngineNewsfeedMenu::CloseAfterSound() {
  const double until = Time::realtimeSinceStartup() + 0.5;
  while (Time::realtimeSinceStartup() < until) co_await NextFrame();
  Restore();
  Destroy(widget());
}

void GameEngineNewsfeedMenu::OnImageClicked() {
  if (audioSource) audioSource->Play();
  if (!feed) return;
  // The analytics address is only requested (its answer is ignored), and only over https.
  if (feed->linkAnalyticsUrl && !feed->linkAnalyticsUrl->empty()) {
    if (GameEngineExternalLink::IsRequestable(*feed->linkAnalyticsUrl))
      WebRequest::Get(*feed->linkAnalyticsUrl);
    else
      Log::Warning("GameEngineNewsfeedMenu: not requesting '{}': only https addresses are requested",
                   *feed->linkAnalyticsUrl);
  }
  if (GameEngineAnalytics* analytics = GameEngineAnalytics::Instance())
    analytics->DesignEvent(GameEngineAnalyticsEvents::NewsfeedClick(feed->name));
  GameEngineExternalLink::Open(feed->linkUrl, "GameEngineNewsfeedMenu");
}

// ---------------------------------------------------------------------------------------
// Giving back

void GameEngineNewsfeedMenu::Restore() {
  if (restored_) return;
  // Set before the work rather than after it, so a call that comes back here from one of the
  // services below returns at once.
  restored_ = true;
  // 1. What the first run took: the full-screen state and the banner.
  if (started_) {
    if (GameEngineAds* ads = NewsfeedAds()) ads->WillHideInterstitial();
    GameEngine::screenPropertiesChanged.UnsubscribeOwner(this);
  }
  // 2. The pause starts and the newsfeed may show again later.
  if (GameEngineNewsfeed::IsAwake()) {
    GameEngineNewsfeed* newsfeed = GameEngineNewsfeed::Instance();
    // Skipped when the newsfeed no longer counts as showing, so a pause already begun is not
    // started anew.
    if (newsfeed->isShowing) newsfeed->OnCloseNewsfeed();
  }
  if (GameEngineAds* ads = NewsfeedAds(); ads && started_) ads->ForceHideBanner(false);
  // 3. The menus below navigate again.
  if (EventSystem* events = EventSystem::current()) events->SetSendNavigationEvents(true);
}

// Covers endings that do not pass through CloseAfterSound, such as a destroy during its wait;
// after a normal close it does nothing.
void GameEngineNewsfeedMenu::OnDestroy() { Restore(); }
