/*
 * Takes the more-games list from a JSON template to the tiles a player taps. The fixture writes a
 * template and a scene, loads them and activates the menu; the tests then call BuildEntries and
 * read the tiles back through entries(). Addresses that would be opened end up in the fixture's
 * own vector, because the opener hook is replaced before each test and cleared after it. The
 * screen size is shared state as well: the grid test changes it, and SetUp puts it back to 1280 by
 * 720. The sorting test at the end needs no scene.
 */
#include "framework/monetization/GameEngineExternalLink.h"
#include "framework/monetization/GameEngineMoreGames.h"
#include "framework/monetization/GameEngineMoreGamesEntry.h"
#include "framework/monetization/GameEngineMoreGamesMenu.h"
#include "framework/services/GameEngineDevice.h"
#include "platform/core/Widget.h"
#include "platform/render/Screen.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// A missing address is written as a key with an empty string, not left out, so the tests cover the
// empty value.
json Game(const std::string& name, int priority, const std::string& store, const std::string& trailer) {
  return {{"gameName", name},
          {"priority", priority},
          {"storeLink", {{"android", store}}},
          {"trailerLink", {{"android", trailer}}},
          {"previewSprite", "MoreGamesPebblePilots"}};
}

class MoreGamesTest : public EngineTest {
 protected:
  void SetUp() override {
    Screen::SetSize(1280, 720);
    // The lambda captures this, so it must not outlive the fixture; TearDown clears it for that
    // reason.
    GameEngineExternalLink::opener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    // One game has both addresses, one lacks the store and one lacks the trailer. The priorities
    // rise from 1 to 3 while OnSort puts the highest first, so a build that sorted would put
    // Lantern Lane in front and fail the order check.
    json games = json::array({Game("Pebble Pilots", 1, "https://store.example/pebble", "https://video.example/p"),
                              Game("No Store", 2, "", "https://video.example/n"),
                              Game("Lantern Lane", 3, "https://store.example/lantern", "")});
    // The template has to be written before the menu builds its entries, since the menu knows it
    // only by the name TestGames.
    env.WriteContent(
        "templates/TestGames.json",
        json({{"name", "TestGames"}, {"components", {{{"type", "GameEngineMoreGames"}, {"definitions", games}}}}})
            .dump());
    // References are full paths from the root object, so renaming any node on the way breaks them.
    const std::string e = "Canvas/Menu/Scroll/Content/Entry";
    // The references name the children of this one template, yet every copy must end up with its
    // own: the tests expect the play button on for Pebble Pilots and off for Lantern Lane.
    json entry = {{"name", "Entry"},
                  {"components",
                   {{{"type", "RectTransform"}},
                    {{"type", "GameEngineMoreGamesEntry"},
                     {"labelDescription", {{"ref", e + "/Name"}}},
                     {"imagePreview", {{"ref", e + "/Preview"}}},
                     {"imageGet", {{"ref", e + "/Get"}}},
                     {"imagePlayVideo", {{"ref", e + "/Play"}}}}}},
                  {"children",
                   {{{"name", "Name"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}},
                    {{"name", "Preview"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}},
                    {{"name", "Get"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}},
                    {{"name", "Play"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}}}}};
    json menu = {
        {"name", "Menu"},
        {"components",
         {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
          {{"type", "CanvasGroup"}},
          {{"type", "GameEngineMoreGamesMenu"},
           {"openImmediateAndSkipAnimation", true},
           {"scrollRect", {{"ref", "Canvas/Menu/Scroll"}}},
           {"entriesList", {{"ref", "Canvas/Menu/Scroll/Content"}}},
           {"templateGameEngineMoreGames", "TestGames"},
           {"gridLayoutGroup", {{"ref", "Canvas/Menu/Scroll/Content"}}}}}},
        {"children",
         {{{"name", "Scroll"},
           {"components",
            {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-80, -120}}},
             {{"type", "ScrollRect"}, {"content", {{"ref", "Canvas/Menu/Scroll/Content"}}}}}},
           {"children",
            {{{"name", "Content"},
              {"components", {{{"type", "RectTransform"}}, {{"type", "GridLayoutGroup"}}}},
              {"children", {entry}}}}}}}}};
    json scene = {{"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {menu}}}}}};
    env.LoadSceneText("MoreGames", scene.dump());
    this->menu = Widget::Find("Canvas")->transform().Find("Menu")->widget()->GetComponent<GameEngineMoreGamesMenu>();
    this->menu->widget()->SetActive(true);
    ASSERT_NE(this->menu, nullptr);
    env.Step();
  }
  void TearDown() override { GameEngineExternalLink::opener = nullptr; }

  // Finds a tile by gameName, which BuildEntries fills in, so call it only after building. Dead
  // references are skipped, and an unknown name gives nullptr.
  GameEngineMoreGamesEntry* Tile(const std::string& game) {
    for (const auto& e : menu->entries())
      if (e && e->gameName == game) return e.Get();
    return nullptr;
  }

  // Not owned: the component belongs to the loaded scene and is gone when that scene goes.
  GameEngineMoreGamesMenu* menu = nullptr;
  std::vector<std::string> opened;
};

TEST_F(MoreGamesTest, EveryGameGetsATileInListOrderAndOnlyGamesWithAStoreAddressShow) {
  menu->BuildEntries();
  env.Step();
  ASSERT_EQ(menu->entries().size(), 3u);
  EXPECT_EQ(menu->entries()[0]->gameName, "Pebble Pilots");
  EXPECT_EQ(menu->entries()[2]->gameName, "Lantern Lane");
  // The template tile is gone; the three copies stand under the content.
  const Transform* content = menu->entriesList->transform();
  EXPECT_EQ(content->childCount(), 3);
  // A game without a store address still counts among the three entries; its tile is merely
  // switched off.
  EXPECT_FALSE(Tile("No Store")->widget()->activeSelf());
  GameEngineMoreGamesEntry* pebble = Tile("Pebble Pilots");
  EXPECT_TRUE(pebble->widget()->activeSelf());
  // Only the label is in capitals. gameName keeps its spelling, which is what Tile compares.
  EXPECT_EQ(pebble->labelDescription->text, "PEBBLE PILOTS");
  EXPECT_EQ(pebble->link, "https://store.example/pebble");
  EXPECT_TRUE(pebble->imagePreview->sprite);
  EXPECT_TRUE(pebble->imagePlayVideo->widget()->activeSelf());
  // No trailer: no play button.
  EXPECT_FALSE(Tile("Lantern Lane")->imagePlayVideo->widget()->activeSelf());
  // The store button's picture for this platform.
  ASSERT_TRUE(pebble->imageGet->sprite);
  EXPECT_EQ(pebble->imageGet->sprite->name, GameEngineMoreGamesEntry::kGetAndroidSprite);
  // Building again (a second opening) makes no more tiles.
  menu->BuildEntries();
  EXPECT_EQ(menu->entries().size(), 3u);
}

TEST_F(MoreGamesTest, OnAmazonEveryStoreButtonShowsTheAmazonPicture) {
  // Set before the tiles are built and run, because the picture depends on the platform at that
  // time.
  GameEngineDevice::Instance()->platform = Platform::Amazon;
  menu->BuildEntries();
  env.Step();
  for (const auto& e : menu->entries()) {
    if (!e->widget()->activeSelf()) continue;  // a hidden tile never runs
    ASSERT_TRUE(e->imageGet->sprite);
    EXPECT_EQ(e->imageGet->sprite->name, GameEngineMoreGamesEntry::kGetAmazonSprite);
  }
}

// Both layouts fit six cells into the visible area. A landscape area of 900 by 600 gives cells of
// 900/3 by 600/2, so 300 by 300; a portrait area of 600 by 900 gives 600/2 by 900/3, again 300 by
// 300.
TEST_F(MoreGamesTest, TheGridIsAStripOfTwoRowsInLandscapeAndTwoColumnsInPortrait) {
  menu->BuildEntries();
  struct Case {
    int w, h;
    GridConstraint constraint;
    bool horizontal;
  };
  for (const Case& c : {Case{1280, 720, GridConstraint::FixedRowCount, true},
                        Case{720, 1280, GridConstraint::FixedColumnCount, false}}) {
    Screen::SetSize(c.w, c.h);
    // The cells are measured from the scroll area, so the new screen size has to reach its rect
    // before the menu is told to lay out again.
    env.Step(2);
    menu->OnScreenPropertiesChanged();
    const Rect area = menu->scrollRect->widget()->GetComponent<RectTransform>()->rect();
    const GridLayoutGroup& grid = *menu->gridLayoutGroup;
    EXPECT_EQ(grid.constraint, c.constraint);
    EXPECT_EQ(grid.constraintCount, 2);
    EXPECT_EQ(menu->scrollRect->horizontal, c.horizontal);
    EXPECT_EQ(menu->scrollRect->vertical, !c.horizontal);
    EXPECT_FLOAT_EQ(grid.cellSize.x, c.horizontal ? area.width / 3 : area.width / 2);
    EXPECT_FLOAT_EQ(grid.cellSize.y, c.horizontal ? area.height / 2 : area.height / 3);
    // Filling runs across the scroll direction: a sideways strip fills each column of two before
    // it starts the next.
    EXPECT_EQ(grid.startAxis, c.horizontal ? GridAxis::Vertical : GridAxis::Horizontal);
  }
}

TEST_F(MoreGamesTest, TheStoreButtonOpensOnlyHttpsAddresses) {
  menu->BuildEntries();
  GameEngineMoreGamesEntry* pebble = Tile("Pebble Pilots");
  pebble->OnClick();
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/pebble"});
  for (const char* bad : {"http://store.example/pebble", "javascript:alert(1)", "file:///etc/passwd", ""}) {
    opened.clear();
    // The address is checked at the click, not when the tile is built, so replacing the link on a
    // finished tile is enough to test each bad one.
    pebble->link = bad;
    pebble->OnClick();
    EXPECT_TRUE(opened.empty()) << bad;
  }
  opened.clear();
  pebble->OnPlayVideoClicked();
  EXPECT_EQ(opened, std::vector<std::string>{"https://video.example/p"});
  opened.clear();
  // The handler is called directly although the button is hidden, so it has to cope with an empty
  // trailer itself.
  Tile("Lantern Lane")->OnPlayVideoClicked();
  EXPECT_TRUE(opened.empty());
}

TEST(MoreGamesSort, HigherPriorityFirstAndEqualOnesKeepTheirOrder) {
  GameEngineMoreGames list;
  for (auto [name, priority] : {std::pair{"a", 1}, {"b", 3}, {"c", 1}, {"d", 2}}) {
    GameEngineMoreGamesDefinition d;
    d.gameName = name;
    d.priority = priority;
    list.definitions.push_back(d);
  }
  // a1 b3 c1 d2 becomes b3 d2 a1 c1. The two entries of priority 1 show that the sort is stable,
  // as a stays ahead of c.
  list.OnSort();
  std::string order;
  for (const auto& d : list.definitions) order += d.gameName;
  EXPECT_EQ(order, "bdac");
  // -1 means the left one goes first. After sorting, the pairs compared are 3 with 2, the same two
  // swapped, and 1 with 1, which gives 0 and leaves the order to the stable sort.
  EXPECT_EQ(GameEngineMoreGames::SortArray(list.definitions[0], list.definitions[1]), -1);
  EXPECT_EQ(GameEngineMoreGames::SortArray(list.definitions[1], list.definitions[0]), 1);
  EXPECT_EQ(GameEngineMoreGames::SortArray(list.definitions[2], list.definitions[3]), 0);
}

}  // namespace
