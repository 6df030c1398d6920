#include "framework/services/GameEngineSpriteResource.h"

#include "platform/core/Widget.h"
#include "platform/image/PictureCodec.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

class GameEngineSpriteResourceTest : public EngineTest {
 protected:
  void SetUp() override {
    WritePicture("sprites/A.png", a);
    WritePicture("sprites/Newsfeed/B.png", b);
    env.WriteContent("sprites/Broken.png", "not a picture");
    resource = Widget::Create("image")->AddComponent<GameEngineSpriteResource>();
    resource->onCompleted = [this](bool loaded) { completions.push_back(loaded); };
  }
  void WritePicture(const std::string& path, const Picture& p) {
    auto png = PictureCodec::EncodePng(p);
    env.WriteContent(path, std::string(png.begin(), png.end()));
  }
  Picture a{2, 2, {255, 0, 0, 255}};
  Picture b{3, 1, {0, 0, 255, 255}};
  GameEngineSpriteResource* resource = nullptr;
  std::vector<bool> completions;
};

TEST_F(GameEngineSpriteResourceTest, APathLoadsInTheBackgroundWhileTheImageTurns) {
  resource->spritePath("A");
  EXPECT_TRUE(resource->isLoading);
  env.Step();
  EXPECT_TRUE(resource->isLoading);
  EXPECT_NE(resource->transform()->localRotation(), Math::Identity());  // the busy indicator
  env.Step();
  EXPECT_FALSE(resource->isLoading);
  ASSERT_TRUE(resource->sprite());
  EXPECT_EQ(*resource->sprite(), a);
  EXPECT_EQ(resource->loadedSpriteName, "A");
  EXPECT_EQ(resource->transform()->localRotation(), Math::Identity());
  EXPECT_EQ(completions, std::vector<bool>{true});

  // The same path again: already shown, nothing to do.
  resource->LoadSprite();
  EXPECT_FALSE(resource->isLoading);
  resource->spritePath("Newsfeed/B");
  env.Step(2);
  EXPECT_EQ(*resource->sprite(), b);
  EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(GameEngineSpriteResourceTest, SettingTheSpriteDropsALoadUnderWay) {
  resource->spritePath("A");
  env.Step();
  auto chosen = std::make_shared<const Picture>(Picture(1, 1, {1, 2, 3, 255}));
  resource->sprite(chosen);
  EXPECT_FALSE(resource->isLoading);
  EXPECT_EQ(resource->resourceRequest, nullptr);
  env.Step(3);
  EXPECT_EQ(resource->sprite(), chosen);
  EXPECT_EQ(resource->loadedSpriteName, "");
  EXPECT_TRUE(completions.empty());
  EXPECT_EQ(resource->transform()->localRotation(), Math::Identity());
}

TEST_F(GameEngineSpriteResourceTest, ANewerPathWinsOverAnOlderPendingOne) {
  resource->spritePath("A");
  resource->spritePath("Newsfeed/B");
  env.Step(3);
  EXPECT_EQ(*resource->sprite(), b);
  EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(GameEngineSpriteResourceTest, AFailedLoadKeepsTheSpriteWarnsAndReportsFailure) {
  resource->spritePath("A");
  env.Step(2);
  LogCapture log;
  for (const char* path : {"Missing", "Broken"}) {
    resource->spritePath(path);
    env.Step(2);
    EXPECT_FALSE(resource->isLoading) << path;
    EXPECT_EQ(*resource->sprite(), a) << path;
    EXPECT_EQ(resource->loadedSpriteName, "A") << path;
  }
  EXPECT_EQ(completions, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineSpriteResource: no sprite at"), 2);
  // Not counted as loaded: asking again tries again.
  resource->LoadSprite();
  EXPECT_TRUE(resource->isLoading);
}

}  // namespace
