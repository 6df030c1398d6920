/*
 * Runs one tile of the list of other games: Start picks the store button's picture for the
 * platform, and the two click operations lead to the store page or the trailer. The clicks read
 * `gameName`, `link` and `trailerLink` as they are at that moment, so these must be set before the
 * player can press. Both addresses go through GameEngineExternalLink::Open, which can refuse them.
 */
#include "framework/monetization/GameEngineMoreGamesEntry.h"

#include "framework/core/GameEngineMenuManager.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "framework/monetization/GameEngineExternalLink.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineDevice.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(GameEngineMoreGamesEntry) {
  t.Field("labelDescription", &GameEngineMoreGamesEntry::labelDescription);
  t.Field("gameName", &GameEngineMoreGamesEntry::gameName);
  t.Field("imagePreview", &GameEngineMoreGamesEntry::imagePreview);
  t.Field("imageGet", &GameEngineMoreGamesEntry::imageGet);
  t.Field("link", &GameEngineMoreGamesEntry::link);
  t.Field("trailerLink", &GameEngineMoreGamesEntry::trailerLink);
  t.Field("imagePlayVideo", &GameEngineMoreGamesEntry::imagePlayVideo);
  t.Operation("OnClick", &GameEngineMoreGamesEntry::OnClick);
  t.Operation("OnPlayVideoClicked", &GameEngineMoreGamesEntry::OnPlayVideoClicked);
}

namespace {
void EntryClick() {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}
}  // namespace

void GameEngineMoreGamesEntry::Start() {
  menuManager_ = GameEngineMenuManager::menuManager();
  if (!imageGet) return;
  GameEngineDevice* device = GameEngineDevice::Instance();
  // Without a device object the platform counts as not Amazon, so the Android picture is the
  // fallback.
  const bool amazon = device && device->platform == Platform::Amazon;
  if (auto sprite = Resources::Get().Load<Sprite>(amazon ? kGetAmazonSprite : kGetAndroidSprite))
    imageGet->SetSprite(std::move(sprite));
}

void GameEngineMoreGamesEntry::OnClick() {
  EntryClick();
  // The event goes out before the address is checked, so a click counts even when Open refuses the
  // link.
  if (GameEngineAnalytics* analytics = GameEngineAnalytics::Instance())
    analytics->DesignEvent(GameEngineAnalyticsEvents::MoregamesClick(gameName));
  Log::Info("open url: {}", link);
  GameEngineExternalLink::Open(link, "GameEngineMoreGamesEntry");
}

void GameEngineMoreGamesEntry::OnPlayVideoClicked() {
  // Returns before the sound, so a tile without a trailer stays silent.
  if (trailerLink.empty()) return;
  EntryClick();
  GameEngineExternalLink::Open(trailerLink, "GameEngineMoreGamesEntry");
}
