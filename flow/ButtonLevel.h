#pragma once
// One level's button on the level map, on an object named "ButtonLevel" + N (ButtonLevel7 for
// level 7). It shows the level number, the best star, and whether the level is open, the
// furthest open one, or locked (dimmed). Touching an open level starts it through the level
// selection; touching a locked one may offer to unlock it ahead of progress in a dialog.
//
// A button whose level is not in the build list hides itself, so a map may hold more buttons
// than the game ships levels.

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

class CanvasGroup;
class Image;
class MenuGameMode;
class Text;

class ButtonLevel : public Component {
 public:
  /// The request tag of the unlock's rewarded videos.
  static constexpr const char* kRewardedRequestTag = "UnlockLevel";

  /// Caption of the button: "LEVEL" and the number on a second line.
  Ref<Text> labelReadableName;
  /// The level selection (set per button).
  Ref<MenuGameMode> menuLevel;
  /// "Level_" + N, derived from the object name.
  std::string levelName;
  /// "Level N".
  std::string levelReadableName;
  /// N.
  std::int32_t levelIndex = 0;
  /// The best star, hidden without one.
  Ref<Image> star;
  std::shared_ptr<::Sprite> spriteStarGold;
  std::shared_ptr<::Sprite> spriteStarSilver;
  std::shared_ptr<::Sprite> spriteStarBronze;
  /// Template of the unlock offer's dialog (set per button).
  TemplateRef templateDialog;
  /// Rewarded videos needed to unlock this level ahead of progress (set per button).
  std::int32_t requiredVideos = 0;
  /// Colour of an open level (set per button).
  Color colorDefault = Color::White();
  /// Colour of the furthest open level (set per button).
  Color colorCurrent = Color::White();
  std::int32_t lockedLevelCount = 0;
  Ref<CanvasGroup> canvasGroup;

  /// What the button shows for a level: its colour and its star (0 none, 1 gold, 2 silver,
  /// 3 bronze).
  struct Look {
    Color color;
    int star = 0;
  };
  /// A locked level is dimmed to alpha 0.3 and shows no star; an open one shows its stored
  /// star and `colorDefault` once the next level is open, `colorCurrent` until then.
  static Look Appearance(bool unlocked, int storedStars, bool nextUnlocked, const Color& colorDefault,
                         const Color& colorCurrent);

  /// Shows the level's state as the profile has it.
  void UpdateAppearance();
  /// Stores `count`, refreshes and fades the whole button by 0.2 per count.
  void SetLockedLevelCount(std::int32_t count);
  /// Starts an open level; a locked one may offer the unlock dialog.
  void OnClicked();
  /// Unlocks the level at once (the store's feature).
  void OnUnlockImmediately();
  /// Counts a watched video toward this level and unlocks it once enough were watched.
  void OnVideoWatched();
  /// The unlock dialog's video button: asks the ads for a rewarded video; one watched to the
  /// end counts (OnVideoWatched).
  void OnWatchVideo();

  /// Whether the level is in the build list (the button is hidden otherwise).
  bool InBuild() const;

  void Awake() override;

 private:
  void DeriveLevel();
  void ShowUnlockDialog(bool amazon);
};
