#pragma once
// The list of the maker's other games: a scrolling grid of tiles (GameEngineMoreGamesEntry),
// a horizontal strip of two rows on a landscape screen and a vertical list of two columns on
// a portrait one. The tiles are built once, when the menu first runs, from the definitions of
// `templateGameEngineMoreGames`; a game without a store address for the running platform
// gets no visible tile.
//
// The banner is hidden from the moment the menu has opened until it has closed, however it
// closes (its close button, the back key, a menu shown over it): the closed step gives the
// banner back.
//
// It derives from the framework's menu (the game's own menu base adds nothing to it).

#include "framework/core/GameEngineMenu.h"
#include "platform/core/FieldCodec.h"

#include <string>

class AudioSource;
class GameEngineMoreGames;
class GameEngineMoreGamesEntry;
class GridLayoutGroup;
class RectTransform;
class ScrollRect;

class GameEngineMoreGamesMenu : public GameEngineMenu {
 public:
  /// The maker's trailer playlist and social page (the fixed addresses of the two buttons).
  static constexpr const char* kTrailersUrl = "https://video.brightforge-games.example/critters-trailers";
  static constexpr const char* kFacebookUrl = "https://social.brightforge-games.example/brightforge";

  // Fields in declared order.
  /// The scroll area (with a snap scroll view on the same object, when there is one).
  Ref<ScrollRect> scrollRect;
  /// Receives the tiles.
  Ref<RectTransform> entriesList;
  /// The template whose GameEngineMoreGames lists the games; unset: the service's list.
  TemplateRef templateGameEngineMoreGames;
  /// The tile copied for every game (the first child of the scroll area's content).
  Ref<GameEngineMoreGamesEntry> sourceEntry;
  Ref<GridLayoutGroup> gridLayoutGroup;

  void OnCloseClicked();
  /// The menu's sound, then `url` in the system browser (https or a store address only).
  void OnGetItClicked(const std::string& url);
  void OnTrailersClicked();
  void OnFacebookClicked();
  /// Scrolls the tile of `entry` into view.
  void EnsureVisible(GameEngineMoreGamesEntry* entry);
  /// Lays out again and scrolls to the top.
  void FixupScroll();
  /// The grid for the screen's shape.
  void OnScreenPropertiesChanged();
  /// Builds the tiles (once).
  void BuildEntries();
  /// The tiles built (visible or not), in definition order.
  const std::vector<Ref<GameEngineMoreGamesEntry>>& entries() const { return entries_; }

  void Awake() override;
  void Start() override;
  void OnMenuOpening() override;
  void OnMenuOpened() override;
  void OnMenuClosed() override;
  /// The back action (Escape, the controller's B) closes the list like its Back button.
  void Update() override;

 private:
  void PlaySound();
  const GameEngineMoreGames* Definitions() const;

  Ref<AudioSource> audioSource_;
  std::vector<Ref<GameEngineMoreGamesEntry>> entries_;
  bool built_ = false;
};
