#pragma once
// Loads the sprite a UI image shows from the game's resources in the background and turns
// the image like a busy indicator while it loads:
//
//   resource->spritePath("Newsfeed/Banner");   // sprites/Newsfeed/Banner.png, shown two frames later
//   resource->onCompleted = [](bool loaded) { ... };
//
// Setting `sprite` directly shows that sprite at once and drops a load still under way, so
// an older request can never overwrite a newer choice. A load that finds no sprite keeps the
// current one, warns, is not counted as loaded, and tells onCompleted that it failed. When
// the component goes, the image gets its first sprite back.

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <string>

class GameEngineSpriteResource : public Component {
 public:
  /// The load under way: the sprite asset at `path` ("sprites/<path>.png", .jpg or .json).
  class SpriteRequest : public AsyncOperation {
   public:
    std::string path;
    bool isDone() const override { return done; }
    /// The frame in which it was asked for; it loads two frames later.
    std::uint64_t frame = 0;
    bool done = false;
    std::shared_ptr<Sprite> asset;
  };

  // Fields in declared order.
  /// The UI image on this object.
  Ref<Image> image;
  /// The image's sprite when the component was made.
  std::shared_ptr<Sprite> originalSprite;
  /// Resource path of the sprite asked for (read and written through spritePath()).
  std::string _spritePath;
  /// The load under way; null when none.
  std::shared_ptr<SpriteRequest> resourceRequest;
  /// Turn the image while loading (one clockwise turn per second).
  bool animatedRotate = true;
  bool isLoading = false;
  /// Not read.
  float debugTime = 2;
  /// Called when a load has finished: true when the sprite was found and is shown.
  std::function<void(bool loaded)> onCompleted;
  /// Path of the sprite shown; empty after a direct `sprite` change or before any load.
  std::string loadedSpriteName;

  const std::string& spritePath() const { return _spritePath; }
  /// Stores the path and loads it.
  void spritePath(std::string path);
  /// Starts the load of spritePath unless that sprite is shown already.
  void LoadSprite();

  /// The image's sprite (none without an image).
  std::shared_ptr<Sprite> sprite() const;
  /// Shows `s` at once, forgets loadedSpriteName and drops any load under way.
  void sprite(std::shared_ptr<Sprite> s);

  /// Finishes a load: ignored unless it is the current request.
  void Completed(const AsyncOperation& operation);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StopLoading();
  void Show(std::shared_ptr<Sprite> s);
};
