/*
 * Fills the summary from the level's stored result and leads on to the next scene. Opening runs
 * ShowResult, which sets the offer, the texts, the star and the buttons for a win or a loss, then
 * reports the totals. Retry and continue differ in backToMain: both go through Leave, which asks
 * the menu manager to close the summary, and OnMenuClosed reads that flag to choose the scene. The
 * video offer stays apart from this path and only adds to the profile's time bonus.
 */
#include "flow/MenuSummary.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/TextLocalizationExtension.h"
#include "framework/input/BackKey.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineGameCenter.h"
#include "framework/services/GameEngineAudio.h"
#include "level/Game.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfile.h"

#include <string>

REGISTER_COMPONENT(MenuSummary) {
  t.Base<Menu>();
  t.Field("game", &MenuSummary::game);
  t.Field("labelCritters", &MenuSummary::labelCritters);
  t.Field("labelLevel", &MenuSummary::labelLevel);
  t.Field("labelText", &MenuSummary::labelText);
  t.Field("imageStar", &MenuSummary::imageStar);
  t.Field("spriteStarGold", &MenuSummary::spriteStarGold);
  t.Field("spriteStarSilver", &MenuSummary::spriteStarSilver);
  t.Field("spriteStarBronze", &MenuSummary::spriteStarBronze);
  t.Field("buttonContinue", &MenuSummary::buttonContinue);
  t.Field("labelScores", &MenuSummary::labelScores);
  t.Field("audioClipStars", &MenuSummary::audioClipStars);
  t.Field("labelWatchVideo", &MenuSummary::labelWatchVideo);
  t.Field("secondsOnVideoWatch", &MenuSummary::secondsOnVideoWatch);
  t.Field("buttonPlus", &MenuSummary::buttonPlus);
  t.Field("buttonScores", &MenuSummary::buttonScores);
  t.Field("backToMain", &MenuSummary::backToMain);
  t.Operation("OnRetryClicked", &MenuSummary::OnRetryClicked);
  t.Operation("OnContinueClicked", &MenuSummary::OnContinueClicked);
  t.Operation("OnScoresClicked", &MenuSummary::OnScoresClicked);
  t.Operation("OnVideoClicked", &MenuSummary::OnVideoClicked);
  t.Operation("PlayLevelEnd", &MenuSummary::PlayLevelEnd);
}

namespace {

void Show(Widget* w, bool show) {
  if (w) w->SetActive(show);
}

void Click() {
  if (auto* audio = GameEngineAudio::Instance()) audio->Click(false);
}

// Empty when no scene is active; OnMenuClosed then loads nothing on the way back to the level.
std::string SceneName() {
  Scene* scene = SceneManager::Get().activeScene();
  return scene ? scene->name() : std::string();
}

/// "Level 12" for the scene "Level_12" (in the player's language); other names with their
/// "_" as blanks.
void SetLevelName(Text* label, const std::string& scene) {
  if (!label) return;
  constexpr std::string_view kPrefix = "Level_";
  // rfind from position 0 tests the start of the name only. "Level_12" gives the number "12",
  // while a bare "Level_" fails the size test and is shown as plain text below.
  if (scene.rfind(kPrefix, 0) == 0 && scene.size() > kPrefix.size()) {
    TextLocalizationExtension::SetLocalizedText(label, "Level {0}", {scene.substr(kPrefix.size())});
    return;
  }
  std::string readable = scene;
  for (char& c : readable)
    if (c == '_') c = ' ';
  label->SetText(readable);
}

}  // namespace

void MenuSummary::Awake() {
  Menu::Awake();
  if (!game)
    if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
}

// ---------------------------------------------------------------------------------------
// Opening

void MenuSummary::OnMenuOpen() {
  // The base's work without its interstitial: the summary is no place for one.
  if (CanvasGroup* group = _canvasGroup.Get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
    group->alpha = initialCanvasAlpha;
  }
  ShowResult();
}

// The order matters: the offer and the empty star are set first, and the win branch may then
// override both. Both branches set the two buttons and the headline, so nothing from an earlier
// opening remains. Without a level the summary reads "0 / 0" and counts as a loss.
void MenuSummary::ShowResult() {
  // 1. The extra-time offer: seconds from the configuration, a build with videos, and an ads
  // service to play them.
  secondsOnVideoWatch = kDefaultSecondsReward;
  // Replaces whatever the scene stored in this field: 30 without a configuration, otherwise the
  // configured number.
  if (auto* config = GameEngineAppConfig::Instance(); config && config->appConfig)
    secondsOnVideoWatch = config->appConfig->getInt(kSecondsRewardKey, kDefaultSecondsReward);
  const GameEngineBuildConfiguration* build = GameEngine::buildConfiguration();
  Show(buttonPlus.Get(), secondsOnVideoWatch != 0 && build && build->videosSupported() && RewardedVideosAvailable());
  // 2. Its caption.
  TextLocalizationExtension::SetLocalizedText(labelWatchVideo.Get(), "+{0}sec", {std::to_string(secondsOnVideoWatch)});
  Game* level = game.Get();
  const int saved = level ? level->crittersSaved : 0;
  const int required = level ? level->crittersRequired : 0;
  // 3. The critters saved.
  if (Text* label = labelCritters.Get()) label->SetText(std::to_string(saved) + " / " + std::to_string(required));
  // 4. No star until one is shown.
  ShowStar(LevelResult::kNone);
  if (!level || !level->IsWon()) {
    // 5. A loss: why, and the way to the menu.
    const bool timeOut = level && level->timeLeft <= 0 && !level->timeDisabled;
    // "TIME'S UP!" needs a clock that counts: with timeDisabled set, a timeLeft of 0 still reads
    // "INCOMPLETE".
    TextLocalizationExtension::SetLocalizedText(labelText.Get(), timeOut ? "TIME'S UP!" : "INCOMPLETE");
    Show(buttonScores.Get(), true);
    TextLocalizationExtension::SetLocalizedText(labelScores.Get(), "MENU");
    if (Button* b = buttonContinue.Get()) Show(b->widget(), false);
  } else {
    // 6. A win: the level stored its completion and, when earned, its star; the summary
    // shows that star.
    ShowStar(level->recordedStar);
    // Tests what ShowStar has just stored, so a win without a recorded star stays silent.
    if (shownStar_ != LevelResult::kNone) {
      if (Camera* cam = Camera::main(); cam && audioClipStars)
        if (auto* audio = GameEngineAudio::Instance())
          audio->PlayOneShot(audioClipStars, cam->transform()->position(), 1);
    }
    if (shownStar_ == LevelResult::kGold) {
      // Takes back the offer made in step 1, so it has to stay after it.
      Show(buttonPlus.Get(), false);
      if (auto* center = GameEngineGameCenter::Instance()) center->UnlockAchievement(kAchievementGold);
    }
    TextLocalizationExtension::SetLocalizedText(labelText.Get(), "WELL DONE!");
    if (Button* b = buttonContinue.Get()) Show(b->widget(), true);
    TextLocalizationExtension::SetLocalizedText(labelScores.Get(), "SCORES");
    Show(buttonScores.Get(), false);
  }
  // 7. The level's name.
  SetLevelName(labelLevel.Get(), SceneName());
  // 8. Totals for the achievements and the leaderboards.
  CountTotals();
  // 9. A chance to rate the game.
  if (GameEngine* core = GameEngine::Instance()) core->AskToRateApp(false);
}

// The star is stored before the image is looked up, so shownStar() is right even in a scene
// without a star image.
void MenuSummary::ShowStar(LevelResult::Star star) {
  shownStar_ = star;
  Image* image = imageStar.Get();
  if (!image) return;
  std::shared_ptr<Sprite> sprite;
  switch (star) {
    case LevelResult::kGold:
      sprite = spriteStarGold;
      break;
    case LevelResult::kSilver:
      sprite = spriteStarSilver;
      break;
    case LevelResult::kBronze:
      sprite = spriteStarBronze;
      break;
    case LevelResult::kNone:
      break;
  }
  if (sprite) image->SetSprite(sprite);
  // kNone and a star whose sprite is not set both hide the image; its old sprite stays on it,
  // unseen.
  image->widget()->SetActive(sprite != nullptr);
}

// Needs both the profile and the game centre, and otherwise reports nothing. The scores sent are
// the full counts over all levels, not what this run added.
void MenuSummary::CountTotals() {
  auto* profile = PlayerProfile::Instance();
  if (!profile) return;
  int gold = 0, silver = 0, bronze = 0, completed = 0;
  profile->GetAllLevelStars(gold, silver, bronze, completed);
  const int levels = profile->GetLevelCount();
  auto* center = GameEngineGameCenter::Instance();
  if (!center) return;
  // The test for more than 0 levels keeps an empty level list from unlocking both achievements, as
  // 0 equals 0. With 40 levels, 40 completed and 39 gold, this one unlocks and the all-gold one
  // does not.
  if (levels > 0 && completed == levels) center->UnlockAchievement(kAchievementAllCompleted);
  if (levels > 0 && gold == levels) center->UnlockAchievement(kAchievementAllGold);
  center->SubmitScore(gold, kLeaderboardGold);
  center->SubmitScore(silver, kLeaderboardSilver);
  center->SubmitScore(bronze, kLeaderboardBronze);
}

// ---------------------------------------------------------------------------------------
// Buttons

void MenuSummary::OnRetryClicked() {
  Click();
  // backToMain is not touched here; at its default of false, the closed hook loads the active
  // scene again.
  Leave();
}

void MenuSummary::OnContinueClicked() {
  // Must be set before Leave, since OnMenuClosed chooses the scene by it.
  backToMain = true;
  Click();
  if (auto* profile = PlayerProfile::Instance()) {
    // Stored while the level is still the active scene, as the name comes from there.
    profile->lastPlayedLevel = SceneName();
    profile->returnToMenuAfterGame = kMenuLevel;
    profile->returnedFromGame = true;
  }
  Leave();
}

void MenuSummary::Leave() {
  // The summary closes; once it has, the closed hook loads the next scene.
  if (GameEngineMenuManager* manager = GameEngineMenuManager::Find()) manager->ShowMenu(nullptr);
  // The name is that of the operation registered above, so a rename has to change both.
  Invoke("PlayLevelEnd", kLevelEndDelay);
}

void MenuSummary::OnScoresClicked() {
  // This button reads "MENU" after a loss, so it acts as continue then, and also when there is no
  // level. OnContinueClicked plays the click itself, which is why Click comes only after this
  // branch.
  if (!game || !game->IsWon()) {
    OnContinueClicked();
    return;
  }
  Click();
  if (auto* center = GameEngineGameCenter::Instance()) center->ShowLeaderboards();
}

bool MenuSummary::RewardedVideosAvailable() {
  GameEngineAds* ads = GameEngineAds::Instance();
  return ads && ads->adapter != nullptr;
}

void MenuSummary::OnVideoClicked() {
  Click();
  // More time only for a video watched to the end; otherwise the ads say why on this menu.
  GameEngineAds* ads = GameEngineAds::Instance();
  if (!ads) return;
  // The callback holds a Ref and tests it, because the menu may be gone by the time the video
  // ends.
  ads->ShowRewardedVideo(
      this, kRewardedRequestTag,
      [self = Ref<MenuSummary>(this)] {
        if (self) self->OnVideoWatched();
      },
      nullptr);
}

void MenuSummary::OnVideoWatched() {
  auto* profile = PlayerProfile::Instance();
  if (!profile) return;
  // Bonuses add up over several videos: two at 30 seconds give the next try 60.
  profile->timeBonus += secondsOnVideoWatch;
  // The caption now counts one more video on top of the bonus. Starting from no bonus, the first
  // video of 30 seconds makes timeBonus 30 and the caption "+60sec".
  TextLocalizationExtension::SetLocalizedText(labelWatchVideo.Get(), "+{0}sec",
                                              {std::to_string(profile->timeBonus + secondsOnVideoWatch)});
}

// A scene whose camera has no animator, or no "LevelEnd" state on layer 0, goes without the
// animation. Otherwise it plays from its start.
void MenuSummary::PlayLevelEnd() {
  if (Camera* cam = Camera::main())
    if (Animator* a = cam->GetComponent<Animator>(); a && a->HasState(0, "LevelEnd")) a->Play("LevelEnd", 0, 0);
}

// ---------------------------------------------------------------------------------------
// Closing

void MenuSummary::OnMenuClosed() {
  Menu::OnMenuClosed();
  // SceneName() is asked only now, at the moment of loading, so retry reloads whichever scene is
  // active then.
  const std::string scene = backToMain ? std::string(kMenuScene) : SceneName();
  if (!scene.empty()) SceneManager::Get().LoadScene(scene);
}

void MenuSummary::Update() {
  Menu::Update();
  // A closing summary ignores the key, so a second press cannot start continue again. Take follows
  // only when this menu is on top, which leaves the press to a menu above it.
  if (!BackKey::Down() || IsClosing || !IsInteractable()) return;
  if (GameEngineMenuManager* manager = GameEngineMenuManager::Find(); manager && manager->IsTopLevelAndOpen(this))
    if (BackKey::Take()) OnContinueClicked();
}

void MenuSummary::UpdateAutoplay() {
  // Only a summary in front and still open goes on (not one already on its way out).
  if (IsClosing || !IsOpen()) return;
  OnContinueClicked();
}
