#pragma once
// One tile of the list of other games: preview, name, a store button and a play button for
// the trailer. The menu fills it in from a GameEngineMoreGamesDefinition.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <string>

class GameEngineMenuManager;
class Image;
class Text;

class GameEngineMoreGamesEntry : public Component {
 public:
  /// Store-button pictures by platform (sprites of the content).
  static constexpr const char* kGetAmazonSprite = "GameEngineMoreGamesMenuGetAmazon";
  static constexpr const char* kGetAndroidSprite = "GameEngineMoreGamesMenuGetAndroid";

  // Fields in declared order.
  Ref<Text> labelDescription;
  std::string gameName;
  Ref<Image> imagePreview;
  /// The store button's picture.
  Ref<Image> imageGet;
  /// The store address.
  std::string link;
  std::string trailerLink;
  /// The play button's picture.
  Ref<Image> imagePlayVideo;

  /// The store button: the click sound and event, then the store page (https or a store
  /// address only).
  void OnClick();
  /// The play button: the trailer, when there is one.
  void OnPlayVideoClicked();

  void Start() override;

 private:
  Ref<GameEngineMenuManager> menuManager_;
};
