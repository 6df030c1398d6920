#include "framework/services/GameEngineSpriteResource.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/files/Files.h"
#include "platform/image/PictureCodec.h"

REGISTER_COMPONENT(GameEngineSpriteResource) {
  t.Field("spritePath", &GameEngineSpriteResource::_spritePath);
  t.Field("animatedRotate", &GameEngineSpriteResource::animatedRotate);
  t.Field("debugTime", &GameEngineSpriteResource::debugTime);
  t.Operation("LoadSprite", &GameEngineSpriteResource::LoadSprite);
}

namespace {

std::shared_ptr<const Picture> LoadPicture(const std::string& path) {
  auto file = Resources::Get().FindAsset("sprites", path, {".png", ".jpg", ".jpeg"});
  if (!file) return nullptr;
  std::vector<std::uint8_t> bytes;
  if (!Files::ReadBytes(*file, bytes)) return nullptr;
  auto picture = PictureCodec::Decode(bytes);
  if (!picture) return nullptr;
  return std::make_shared<const Picture>(std::move(*picture));
}

}  // namespace

void GameEngineSpriteResource::Awake() { originalSprite = sprite_; }

void GameEngineSpriteResource::spritePath(std::string path) {
  _spritePath = std::move(path);
  LoadSprite();
}

void GameEngineSpriteResource::LoadSprite() {
  if (!loadedSpriteName.empty() && loadedSpriteName == _spritePath) return;
  isLoading = true;
  resourceRequest = std::make_shared<SpriteRequest>();
  resourceRequest->path = _spritePath;
  resourceRequest->frame = Time::frameCount();
}

void GameEngineSpriteResource::sprite(std::shared_ptr<const Picture> s) {
  sprite_ = std::move(s);
  loadedSpriteName.clear();
  if (isLoading) StopLoading();
  resourceRequest.reset();
}

void GameEngineSpriteResource::Update() {
  if (!isLoading || !resourceRequest) return;
  if (animatedRotate) transform()->Rotate({0, 0, -360.0f * Time::deltaTime()});
  // The load finishes in the second frame after it was asked for, like a background load:
  // the busy indicator turns for a frame at least.
  SpriteRequest& r = *resourceRequest;
  if (!r.done && Time::frameCount() > r.frame + 1) {
    r.asset = LoadPicture(r.path);
    r.done = true;
    Completed(r);
  }
}

void GameEngineSpriteResource::Completed(const AsyncOperation& operation) {
  if (IsDestroyed() || !resourceRequest || resourceRequest.get() != &operation) return;
  std::shared_ptr<const Picture> asset = resourceRequest->asset;
  const std::string path = resourceRequest->path;
  StopLoading();
  resourceRequest.reset();
  const bool loaded = asset != nullptr;
  if (loaded) {
    sprite_ = std::move(asset);
    loadedSpriteName = path;
  } else {
    Log::Warning("GameEngineSpriteResource: no sprite at '" + path + "'; keeping the current one");
  }
  if (onCompleted) onCompleted(loaded);
}

void GameEngineSpriteResource::StopLoading() {
  isLoading = false;
  transform()->SetLocalRotation(Math::Identity());
}

void GameEngineSpriteResource::OnDestroy() { sprite_ = originalSprite; }
