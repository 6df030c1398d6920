#pragma once
// The main menu, the first screen of the game: play (to the level selection), the audio
// switch, the other games (where the build has them) and quit, which asks first in a dialog.
// Escape asks the quit question too, and answers it with "abort" while it is asked.
//
// While it is up the backdrop `backgroundMain` shows; the other menus of the scene stand on
// `background`. It brings the application core up when it is created, so the services are
// there before any menu opens.

#include "flow/Menu.h"
#include "platform/core/FieldCodec.h"

#include <vector>

class Background;
class Button;
class Dialog;
class MenuHeader;
class Text;

class MenuMain : public Menu {
 public:
  /// The quit question's title, text and buttons (keys of the translation table).
  static constexpr const char* kQuitTitle = "Exit Figurine Critters?";
  static constexpr const char* kQuitText = "Are you sure you want to close Figurine Critters?";
  static constexpr const char* kQuitButton = "QUIT";
  static constexpr const char* kQuitCancelButton = "ABORT";
  /// The location reported while the main menu is up.
  static constexpr const char* kLocation = "MenuMain";
  /// The consent question of the first start (keys of the translation table).
  static constexpr const char* kConsentTitle = "PERSONALISED ADS?";
  static constexpr const char* kConsentText =
      "This free game shows ads. May the ad network use data about you to pick ads that suit you? You can change "
      "this in the options at any time.";
  static constexpr const char* kConsentYes = "YES";
  static constexpr const char* kConsentNo = "NO";
  /// Request tag of the test buttons.
  static constexpr const char* kTestTag = "MainMenu";

  // Fields, in declared order.
  /// Template of the quit dialog.
  TemplateRef templateDialog;
  /// Caption of the audio button.
  Ref<Text> labelAudio;
  /// The other games' list; without it the other-games button stays hidden.
  Ref<GameEngineMenu> menuMoreGames;
  /// The level selection, which play shows.
  Ref<GameEngineMenu> menuGameMode;
  Ref<MenuHeader> menuHeader;
  /// The two backdrops.
  Ref<Background> background;
  /// Menus the main menu hands over to when the profile asks to come back to one of them.
  std::vector<Ref<GameEngineMenu>> backToMenus;
  /// May be absent.
  Ref<Button> buttonMoreGames;
  /// True while the quit question is shown.
  bool quitDialogOpen = false;

  void OnPlayClicked();
  void OnAudioClicked();
  void OnMoreGamesClicked();
  void OnBackClicked();
  /// Asks whether to quit.
  void OnAskQuit();
  /// Ends the game.
  void OnQuit();
  void OnQuitCancel();
  /// Test buttons: a rewarded video (its outcome ignored) and an interstitial.
  void OnTestRewarded();
  void OnInterstitial();
  /// Asks once, on the first start of a build with ads, whether ads may be personalised; the
  /// right button (a controller's cancel) answers no.
  void AskAdsConsent();

  /// Automatic play: play.
  void UpdateAutoplay() override;
  void OnMenuOpening() override;
  void OnMenuOpen() override;
  void OnMenuOpened() override;
  void OnMenuClosed() override;

  void Awake() override;
  void Update() override;

  /// The quit dialog while it is shown; null otherwise.
  Dialog* quitDialog() const;

 private:
  void RefreshAudioCaption();
  void ShowBackdrop(bool main);

  Ref<Dialog> quitDialog_;
  Ref<Dialog> consentDialog_;
};
