/*
 * Loads PNG files written by the fixture through a GameEngineSpriteResource that sits beside an
 * Image, and checks the result frame by frame. Setting a path starts a request, stepped frames
 * carry it to its end, and the callback appends the outcome to `completions`. The tests read that
 * list together with the pixels on show, so both a wrong picture and a surplus or absent report
 * are caught.
 */
#include "framework/services/GameEngineSpriteResource.h"
#include "platform/core/Widget.h"
#include "platform/image/PictureCodec.h"
#include "platform/image/PictureTexture.h"
#include "platform/ui/Image.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

class GameEngineSpriteResourceTest : public EngineTest {
 protected:
  void SetUp() override {
    // A sprite path is the file's place under "sprites/" without the extension, so "Newsfeed/B"
    // finds this second file.
    WritePicture("sprites/A.png", a);
    WritePicture("sprites/Newsfeed/B.png", b);
    // Exists but cannot be decoded, which makes it fail differently from a path with no file.
    env.WriteContent("sprites/Broken.png", "not a picture");
    Widget* w = Widget::Create("image");
    image = w->AddComponent<Image>();
    // Set before the resource component is added, so that `first` is the sprite it keeps as
    // `originalSprite`.
    image->sprite = first;
    resource = w->AddComponent<GameEngineSpriteResource>();
    resource->onCompleted = [this](bool loaded) { completions.push_back(loaded); };
  }
  void WritePicture(const std::string& path, const Picture& p) {
    auto png = PictureCodec::EncodePng(p);
    env.WriteContent(path, std::string(png.begin(), png.end()));
  }
  /// The pixels of the sprite the image shows now.
  Picture Shown() const {
    return image->sprite && image->sprite->texture ? PictureTexture::ToPicture(*image->sprite->texture) : Picture();
  }
  // The two pictures differ in size as well as colour, and neither matches the 1 x 1 `first`.
  Picture a{2, 2, {255, 0, 0, 255}};
  Picture b{3, 1, {0, 0, 255, 255}};
  std::shared_ptr<Sprite> first = Sprite::Create(std::make_shared<Texture>(1, 1));
  Image* image = nullptr;
  GameEngineSpriteResource* resource = nullptr;
  std::vector<bool> completions;
};

TEST_F(GameEngineSpriteResourceTest, APathLoadsInTheBackgroundWhileTheImageTurns) {
  resource->spritePath("A");
  EXPECT_TRUE(resource->isLoading);
  env.Step();
  EXPECT_TRUE(resource->isLoading);
  EXPECT_NE(resource->transform()->localRotation(), Math::Identity());  // the busy indicator
  EXPECT_EQ(resource->image.Get(), image);
  EXPECT_EQ(resource->originalSprite, first);
  env.Step();
  EXPECT_FALSE(resource->isLoading);
  EXPECT_EQ(Shown(), a);
  EXPECT_EQ(resource->loadedSpriteName, "A");
  EXPECT_EQ(resource->transform()->localRotation(), Math::Identity());
  EXPECT_EQ(completions, std::vector<bool>{true});

  // The same path again: already shown, nothing to do.
  resource->LoadSprite();
  EXPECT_FALSE(resource->isLoading);
  resource->spritePath("Newsfeed/B");
  env.Step(2);
  EXPECT_EQ(Shown(), b);
  // Two entries, not three: the repeated LoadSprite() in between reported nothing.
  EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(GameEngineSpriteResourceTest, SettingTheSpriteDropsALoadUnderWay) {
  resource->spritePath("A");
  env.Step();
  auto chosen = Sprite::Create(std::make_shared<Texture>(4, 4));
  resource->sprite(chosen);
  EXPECT_FALSE(resource->isLoading);
  EXPECT_EQ(resource->resourceRequest, nullptr);
  // A load takes two frames here, so three would reveal a dropped request that still finished.
  env.Step(3);
  EXPECT_EQ(resource->sprite(), chosen);
  EXPECT_EQ(image->sprite, chosen);
  EXPECT_EQ(resource->loadedSpriteName, "");
  EXPECT_TRUE(completions.empty());
  EXPECT_EQ(resource->transform()->localRotation(), Math::Identity());
}

TEST_F(GameEngineSpriteResourceTest, ANewerPathWinsOverAnOlderPendingOne) {
  resource->spritePath("A");
  resource->spritePath("Newsfeed/B");
  env.Step(3);
  EXPECT_EQ(Shown(), b);
  // One report for two paths: the replaced request stays silent.
  EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(GameEngineSpriteResourceTest, AFailedLoadKeepsTheSpriteWarnsAndReportsFailure) {
  resource->spritePath("A");
  // A must be showing first, so that the failures below have a sprite and a name to preserve.
  env.Step(2);
  LogCapture log;
  for (const char* path : {"Missing", "Broken"}) {
    resource->spritePath(path);
    env.Step(2);
    EXPECT_FALSE(resource->isLoading) << path;
    EXPECT_EQ(Shown(), a) << path;
    EXPECT_EQ(resource->loadedSpriteName, "A") << path;
  }
  EXPECT_EQ(completions, (std::vector<bool>{true, false, false}));
  // One warning for each of the two failing paths.
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineSpriteResource: no sprite at"), 2);
  // Not counted as loaded: asking again tries again.
  resource->LoadSprite();
  EXPECT_TRUE(resource->isLoading);
}

TEST_F(GameEngineSpriteResourceTest, TheImageGetsItsFirstSpriteBackWhenTheComponentGoes) {
  resource->spritePath("A");
  env.Step(2);
  EXPECT_NE(image->sprite, first);
  Destroy(resource);
  env.Step();
  EXPECT_EQ(image->sprite, first);
}

}  // namespace
