/*
 * Replaces an image's sprite with one loaded by path and restores the original on destruction.
 * LoadSprite only records a request; Update performs the load in a later frame and passes it to
 * Completed, which shows the result and reports it. A newer request, or a sprite set directly,
 * takes the place of a pending one.
 */
#include "framework/services/GameEngineSpriteResource.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

REGISTER_COMPONENT(GameEngineSpriteResource) {
  t.Field("image", &GameEngineSpriteResource::image);
  t.Field("spritePath", &GameEngineSpriteResource::_spritePath);
  t.Field("animatedRotate", &GameEngineSpriteResource::animatedRotate);
  t.Field("debugTime", &GameEngineSpriteResource::debugTime);
  t.Operation("LoadSprite", &GameEngineSpriteResource::LoadSprite);
}

void GameEngineSpriteResource::Awake() {
  image = GetComponent<Image>();
  originalSprite = image ? image->sprite : nullptr;
}

void GameEngineSpriteResource::spritePath(std::string path) {
  _spritePath = std::move(path);
  LoadSprite();
}

void GameEngineSpriteResource::LoadSprite() {
  // Skips a path that is already shown. The name is set only on success, so a failed path can be
  // tried again; an empty path never counts as loaded.
  if (!loadedSpriteName.empty() && loadedSpriteName == _spritePath) return;
  isLoading = true;
  resourceRequest = std::make_shared<SpriteRequest>();
  resourceRequest->path = _spritePath;
  resourceRequest->frame = Time::frameCount();
}

std::shared_ptr<Sprite> GameEngineSpriteResource::sprite() const { return image ? image->sprite : nullptr; }

void GameEngineSpriteResource::sprite(std::shared_ptr<Sprite> s) {
  Show(std::move(s));
  // Forgets the loaded path, since its sprite is no longer shown; otherwise LoadSprite would
  // return early when asked for it again.
  loadedSpriteName.clear();
  if (isLoading) StopLoading();
  resourceRequest.reset();
}

void GameEngineSpriteResource::Show(std::shared_ptr<Sprite> s) {
  if (image) image->SetSprite(std::move(s));
}

void GameEngineSpriteResource::Update() {
  if (!isLoading || !resourceRequest) return;
  // One full turn per second, whatever the frame rate.
  if (animatedRotate && image) image->transform()->Rotate({0, 0, -360.0f * Time::deltaTime()});
  // The load finishes in the second frame after it was asked for, like a background load:
  // the busy indicator turns for a frame at least.
  SpriteRequest& r = *resourceRequest;
  // A request made in frame 10 is still pending in frame 11 and loads in frame 12.
  if (!r.done && Time::frameCount() > r.frame + 1) {
    r.asset = r.path.empty() ? nullptr : Resources::Get().Load<Sprite>(r.path);
    r.done = true;
    Completed(r);
  }
}

void GameEngineSpriteResource::Completed(const AsyncOperation& operation) {
  // Ignores a request that has since been replaced or dropped.
  if (IsDestroyed() || !resourceRequest || resourceRequest.get() != &operation) return;
  // Asset and path are copied out because the reset below may free the request that `operation`
  // refers to.
  std::shared_ptr<Sprite> asset = resourceRequest->asset;
  const std::string path = resourceRequest->path;
  StopLoading();
  resourceRequest.reset();
  const bool loaded = asset != nullptr;
  if (loaded) {
    Show(std::move(asset));
    loadedSpriteName = path;
  } else {
    Log::Warning("GameEngineSpriteResource: no sprite at '{}'; keeping the current one", path);
  }
  // Called last, when the loading state is already cleared, so the callback can start another load
  // without having it undone here.
  if (onCompleted) onCompleted(loaded);
}

void GameEngineSpriteResource::StopLoading() {
  isLoading = false;
  // Undoes the turn left by the busy animation, so the sprite is shown upright.
  if (image) image->transform()->SetLocalRotation(Math::Identity());
}

void GameEngineSpriteResource::OnDestroy() { Show(originalSprite); }
