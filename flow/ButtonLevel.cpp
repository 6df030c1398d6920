/*
 * Turns an object's name into a level and draws that level's state from the player's profile.
 * Awake derives the number and the names first, then hides the button or draws it through
 * UpdateAppearance, which reads the profile and leaves the choice of star and colour to
 * Appearance. A touch starts an open level or builds a Dialog whose right button leads back here,
 * straight to the unlock or by way of a rewarded video. Both ways end in OnUnlockImmediately. A
 * levelIndex of 0 marks a button without a level.
 */
#include "flow/ButtonLevel.h"

#include "flow/Dialog.h"
#include "flow/LevelMap.h"
#include "flow/MenuGameMode.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineLocalization.h"
#include "framework/data/TextLocalizationExtension.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineDevice.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Widget.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfile.h"

#include <stdexcept>

REGISTER_COMPONENT(ButtonLevel) {
  t.Field("labelReadableName", &ButtonLevel::labelReadableName);
  t.Field("menuLevel", &ButtonLevel::menuLevel);
  t.Field("levelName", &ButtonLevel::levelName);
  t.Field("levelReadableName", &ButtonLevel::levelReadableName);
  t.Field("levelIndex", &ButtonLevel::levelIndex);
  t.Field("star", &ButtonLevel::star);
  t.Field("spriteStarGold", &ButtonLevel::spriteStarGold);
  t.Field("spriteStarSilver", &ButtonLevel::spriteStarSilver);
  t.Field("spriteStarBronze", &ButtonLevel::spriteStarBronze);
  t.Field("templateDialog", &ButtonLevel::templateDialog);
  t.Field("requiredVideos", &ButtonLevel::requiredVideos);
  t.Field("colorDefault", &ButtonLevel::colorDefault);
  t.Field("colorCurrent", &ButtonLevel::colorCurrent);
  t.Field("lockedLevelCount", &ButtonLevel::lockedLevelCount);
  t.Field("canvasGroup", &ButtonLevel::canvasGroup);
  t.Operation("OnClicked", &ButtonLevel::OnClicked);
  t.Operation("OnUnlockImmediately", &ButtonLevel::OnUnlockImmediately);
  t.Operation("OnVideoWatched", &ButtonLevel::OnVideoWatched);
  t.Operation("OnWatchVideo", &ButtonLevel::OnWatchVideo);
  t.Operation("UpdateAppearance", &ButtonLevel::UpdateAppearance);
  t.Operation("SetLockedLevelCount", &ButtonLevel::SetLockedLevelCount);
}

namespace {

constexpr std::string_view kButtonPrefix = "ButtonLevel";

/// The object name with every `from` replaced by `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again. "ButtonLevel7" becomes "Level_7" with "Level_" as `to`, and "7" with an empty one.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

void ClickSound() {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}

}  // namespace

ButtonLevel::Look ButtonLevel::Appearance(bool unlocked, int storedStars, bool nextUnlocked, const Color& colorDefault,
                                          const Color& colorCurrent) {
  Look look;
  // A locked level leaves before the stars are looked at, so its star stays 0 whatever was stored.
  if (!unlocked) {
    look.color = Color(colorDefault.r, colorDefault.g, colorDefault.b, 0.3f);
    return look;
  }
  // A stored value outside 1 to 3 counts as no star, which keeps the result usable as an index
  // into the four sprites of UpdateAppearance.
  look.star = storedStars >= 1 && storedStars <= 3 ? storedStars : 0;
  look.color = nextUnlocked ? colorDefault : colorCurrent;
  // The alpha set on the button is overridden, so an open level is opaque even if its configured
  // colour is not.
  look.color.a = 1;
  return look;
}

void ButtonLevel::Awake() {
  // Must come before InBuild, which reads the index and name derived here. A name that gives no
  // level leaves the index at 0, so that button is hidden too.
  DeriveLevel();
  if (!InBuild()) {
    // A map may carry buttons for levels this build does not ship.
    widget()->SetActive(false);
    return;
  }
  UpdateAppearance();
}

void ButtonLevel::DeriveLevel() {
  // 1. The level from the object name.
  const std::string& name = widget()->name;
  levelName = Replaced(name, kButtonPrefix, "Level_");
  levelReadableName = PlayerProfile::ReadableLevelName(levelName);
  try {
    // LevelNumber throws when the name holds no number. The handler then resets index and name
    // together, so that no half-derived level remains, and returns before the caption is touched.
    levelIndex = PlayerProfile::LevelNumber(levelName);
  } catch (const std::invalid_argument&) {
    Log::Warning("ButtonLevel: the object \"{}\" is no level button (\"ButtonLevel\" and a number)", widget()->Path());
    levelIndex = 0;
    levelName.clear();
    return;
  }
  // 2. The caption: the number on a second line.
  TextLocalizationExtension::SetLocalizedText(labelReadableName, "LEVEL\n{0}", {Replaced(name, kButtonPrefix, "")});
}

// The index is tested first, so a cleared name is never looked up. Build index 0 is a valid place
// in the list; only a negative one means absent.
bool ButtonLevel::InBuild() const { return levelIndex > 0 && SceneManager::Get().BuildIndexOf(levelName) >= 0; }

// Safe to repeat: it sets star and colour afresh from the profile each time, and does nothing
// without a level or a profile.
void ButtonLevel::UpdateAppearance() {
  if (levelIndex <= 0) return;
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) return;
  const bool unlocked = profile->IsLevelUnlocked(levelName);
  // The stars are read only for an unlocked level. The next level's state picks the colour: level
  // 7 asks for "Level_8" and keeps `colorCurrent` while that one is locked.
  const Look look =
      Appearance(unlocked, unlocked ? profile->GetLevelStars(levelName) : 0,
                 profile->IsLevelUnlocked("Level_" + std::to_string(levelIndex + 1)), colorDefault, colorCurrent);
  // 1. Without a star, 2. dimmed when locked, 3. the stored star, 4. the colour.
  if (Image* image = star.Get()) {
    // Indexed by the star number. Slot 0 is null and must not be dereferenced, hence the test for
    // a star before the sprite is set.
    const std::shared_ptr<::Sprite>* sprites[] = {nullptr, &spriteStarGold, &spriteStarSilver, &spriteStarBronze};
    image->widget()->SetActive(look.star != 0);
    if (look.star != 0) image->SetSprite(*sprites[look.star]);
  }
  if (Image* image = GetComponent<Image>()) image->color = look.color;
}

void ButtonLevel::SetLockedLevelCount(std::int32_t count) {
  Log::Info("ButtonLevel: set count {}", count);
  lockedLevelCount = count;
  UpdateAppearance();
  // The fade lies on the group, apart from the image colour that UpdateAppearance sets, so a later
  // refresh does not undo it. A count of 2 gives alpha 0.6, a count of 5 gives 0.
  if (CanvasGroup* group = canvasGroup.Get()) group->alpha = 1.0f - 0.2f * static_cast<float>(count);
}

void ButtonLevel::OnClicked() {
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile || levelIndex <= 0) return;
  // 1. An open level starts.
  if (profile->IsLevelUnlocked(levelName)) {
    ClickSound();
    if (MenuGameMode* menu = menuLevel.Get()) menu->LoadLevel(levelName, levelReadableName, levelIndex);
    return;
  }
  // 2. and 3. A locked level offers to unlock once the first levels are behind the player.
  if (!profile->IsLevelUnlocked("Level_2") || !profile->IsLevelUnlocked("Level_3")) return;
  // Amazon devices get the immediate unlock without a look at the configuration. Elsewhere the
  // offer needs a configuration, whose switch counts as on when the key is absent; with no
  // configuration there is no offer.
  const GameEngineDevice* device = GameEngineDevice::Instance();
  if (device && device->platform == Platform::Amazon) {
    ShowUnlockDialog(true);
    return;
  }
  const GameEngineAppConfig* config = GameEngineAppConfig::Instance();
  if (config && config->appConfig->getBool("Game/AllowLevelUnlock", true)) ShowUnlockDialog(false);
}

void ButtonLevel::OnUnlockImmediately() {
  // The unlock is stored before the level selection is told and the button redrawn, so that both
  // find the new state in the profile.
  if (PlayerProfile* profile = PlayerProfile::Instance()) profile->LevelUnlock(levelName, true);
  if (MenuGameMode* menu = menuLevel.Get()) menu->OnLevelUnlocked();
  UpdateAppearance();
}

void ButtonLevel::OnVideoWatched() {
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) return;
  // The count returned includes the video just watched. With `requiredVideos` at 3, the first two
  // only refresh the button and the third unlocks the level; a count already past the limit
  // unlocks as well.
  if (profile->IncVideoWatchCountForLevel(levelName) >= requiredVideos) {
    OnUnlockImmediately();
    return;
  }
  UpdateAppearance();
}

void ButtonLevel::OnWatchVideo() {
  // One video toward the unlock, counted only when it was watched to the end.
  GameEngineAds* ads = GameEngineAds::Instance();
  if (!ads) return;
  ads->ShowRewardedVideo(
      menuLevel.Get(), kRewardedRequestTag,
      [self = Ref<ButtonLevel>(this)] {
        if (self) self->OnVideoWatched();
      },
      nullptr);
}

// Fills a fresh dialog for one of two offers and pushes it last, because the captions decide at
// opening which buttons show. The left button gets no callback, so Cancel merely closes; the
// middle one gets no caption and stays hidden.
void ButtonLevel::ShowUnlockDialog(bool amazon) {
  Dialog* dialog = Dialog::Make(templateDialog);
  if (!dialog) return;
  using Localized = TextLocalizationExtension;
  Localized::SetLocalizedText(dialog->labelTitle, "This level will unlock once the previous level is completed.");
  Localized::SetLocalizedText(dialog->labelButtonLeft, "Cancel");
  if (amazon) {
    Localized::SetLocalizedText(dialog->labelHeader, "SPECIAL UNDERGROUND FEATURE");
    Localized::SetLocalizedText(dialog->labelButtonRight, "Unlock");
    Localized::SetLocalizedText(dialog->labelText, "As a sepcial Amazon Underground feature you can unlock it now!");
    dialog->onRightButton = [self = Ref<ButtonLevel>(this)] {
      if (self) self->OnUnlockImmediately();
    };
  } else {
    // The videos still to watch; one at least.
    const PlayerProfile* profile = PlayerProfile::Instance();
    // With 3 required and 1 watched, 2 are left and the button reads "Watch 2 Videos". At 1 or
    // below it reads "Watch 1 Video". Without a profile nothing counts as watched.
    const int left = requiredVideos - (profile ? profile->VideoWatchCountForLevel(levelName) : 0);
    const int shown = left > 1 ? left : 1;
    Localized::SetLocalizedText(dialog->labelHeader, "UNLOCK LEVEL NOW?");
    Localized::SetLocalizedText(dialog->labelButtonRight, left > 1 ? "Watch {0} Videos" : "Watch {0} Video",
                                {std::to_string(shown)});
    Localized::SetLocalizedText(dialog->labelText,
                                "If you want to play it right now you can unlock it by watching videos");
    dialog->onRightButton = [self = Ref<ButtonLevel>(this)] {
      if (self) self->OnWatchVideo();
    };
  }
  // The dialog's own menu manager is preferred; the lookup serves a dialog whose reference is not
  // set.
  if (GameEngineMenuManager* manager = dialog->menuManager ? dialog->menuManager.Get() : GameEngineMenuManager::Find())
    manager->PushMenu(dialog);
}
