#pragma once
// The newsfeed's overlay, made from its template each time the newsfeed shows: the picture
// over the whole screen and one of four close buttons (left or right, landscape or portrait),
// which shows up after `timeCloseButtonDelay` seconds and fades in over
// `timeCloseButtonFadeIn` seconds (real time: it runs during a pause too).
//
// While it is open the menus below take no controller navigation and the banner is hidden;
// once the close button has shown up, the back key (Escape) closes it as the button does.
// Whatever ends it, its close button or the scene it stands in being unloaded, its destroy
// step gives both back and starts the newsfeed's pause; that step runs once, however often
// it is asked for.

#include "framework/monetization/GameEngineNewsfeedFeed.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <memory>

class AudioSource;
class Button;
class CanvasGroup;
class Image;

class GameEngineNewsfeedMenu : public Component {
 public:
  // Fields in declared order.
  /// Plays the tap sound.
  Ref<AudioSource> audioSource;
  /// Shows the picture.
  Ref<Image> newsFeedImage;
  /// The entry shown (set by the newsfeed).
  std::shared_ptr<GameEngineNewsfeedFeed> feed;
  Ref<CanvasGroup> canvasGroupCloseButtonLeftLandscape;
  Ref<Button> buttonCloseButtonLeftLandscape;
  Ref<CanvasGroup> canvasGroupCloseButtonRightLandscape;
  Ref<Button> buttonCloseButtonRightLandscape;
  Ref<CanvasGroup> canvasGroupCloseButtonLeftPortrait;
  Ref<Button> buttonCloseButtonLeftPortrait;
  Ref<CanvasGroup> canvasGroupCloseButtonRightPortrait;
  Ref<Button> buttonCloseButtonRightPortrait;
  /// The close button in use, chosen when the overlay is made.
  Ref<CanvasGroup> canvasGroupCloseButton;
  Ref<Button> buttonCloseButton;
  /// Seconds (unscaled) since the overlay was made.
  float time = 0;
  /// Seconds before the close button shows up.
  float timeCloseButtonDelay = 2;
  /// Seconds the close button takes to fade in.
  float timeCloseButtonFadeIn = 1;

  /// The close buttons: the sound, then the overlay closes half a second (real time) later.
  void OnCloseClicked();
  /// The picture: the sound, the background request of "LinkAnalytics", the click event, and
  /// "Link" in the system browser (https or a store address only). The overlay stays open.
  void OnImageClicked();
  /// Sets the picture for the screen's orientation (also on every screen change).
  void SetImage();
  /// Gives back what the overlay took (navigation, the banner) and starts the pause; once.
  void Restore();
  /// Whether the close button has been pressed and the overlay is on its way out.
  bool closing() const { return closing_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Routine CloseAfterSound();
  /// Activates the pair of the screen's orientation and chooses the button of `right`.
  void ChooseCloseButton(bool right);

  bool started_ = false;
  bool restored_ = false;
  bool closing_ = false;
};
