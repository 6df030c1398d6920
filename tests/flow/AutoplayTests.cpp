/*
 * Checks who may switch automatic play on and what it then does to menus and dialogs. Two inputs
 * decide it: a build configuration, written as a template file before the engine starts, and the
 * static GameEngineAutoplay::commandLineArgs. Both have to be in place when GameEngine::Initialize
 * runs, so each test that runs an engine sets them first. The argument list outlives a single
 * engine, which is why it is cleared again after use.
 */
#include "flow/Autoplay.h"
#include "flow/Dialog.h"
#include "flow/Menu.h"
#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineGameProfile.h"
#include "platform/ui/Text.h"
#include "tests/flow/FlowFixture.h"

#include <gtest/gtest.h>

namespace {

/// Counts the frames automatic play drove it.
class DrivenMenu : public Menu {
 public:
  int driven = 0;
  void UpdateAutoplay() override { ++driven; }
};

}  // namespace

// Lets the scene text name DrivenMenu as a component type, so MenuScene can build menus that count
// their frames.
REGISTER_COMPONENT(DrivenMenu) { t.Base<Menu>(); }

namespace {

class AutoplayTest : public FlowTest {
 protected:
  void TearDown() override { GameEngineAutoplay::commandLineArgs.clear(); }

  /// The build settings' active configuration, with or without the debug define.
  void Build(bool debug) {
    // In nlohmann's brace syntax a list of key and value pairs becomes an object, and one more
    // pair of braces around it makes an array holding that object. Both names are "Test", so the
    // defines written here belong to the active configuration.
    nlohmann::json settings = {
        {"name", "GameEngineBuildSettings"},
        {"components",
         {{{"type", "GameEngineBuildSettings"},
           {"activeConfigurationName", "Test"},
           {"configurations", {{{"configurationName", "Test"}, {"buildDefines", debug ? "FAST;DEBUG" : "FAST"}}}}}}}};
    env.WriteContent("templates/GameEngineBuildSettings.json", settings.dump());
  }
};

}  // namespace

// Each case runs its own engine, one after the other.
TEST(AutoplayBuildTest, OnlyADebugBuildStartedWithAutoPlayPlaysByItself) {
  // This test does not derive from FlowTest, whose constructor sets the storage key, so it sets
  // the key itself and removes it at the end.
  setenv("CRITTERS_STORAGE_KEY", "0123456789abcdef0123456789abcdef", 1);
  struct Case {
    bool debug;
    bool argument;
    bool active;
  };
  for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "debug " << c.debug << " argument " << c.argument);
    TestEngine run;
    run.WriteContent(
        "templates/GameEngineBuildSettings.json",
        nlohmann::json{
            {"name", "GameEngineBuildSettings"},
            {"components",
             {{{"type", "GameEngineBuildSettings"},
               {"activeConfigurationName", "Test"},
               {"configurations", {{{"configurationName", "Test"}, {"buildDefines", c.debug ? "DEBUG" : ""}}}}}}}}
            .dump());
    // The first case passes AutoPlay and the second does not; without this clear the second would
    // still see the first one's argument.
    GameEngineAutoplay::commandLineArgs.clear();
    if (c.argument) GameEngineAutoplay::commandLineArgs = {"--headless", "AutoPlay"};
    run.LoadSceneText("Menu", R"({"objects": []})");
    GameEngine::Initialize();
    GameEngineAutoplay* autoplay = GameEngineAutoplay::Current();
    ASSERT_NE(autoplay, nullptr);
    // The debug define alone gives the permission, while being active from the start takes the
    // argument too.
    EXPECT_EQ(autoplay->canAutoplayBeEnabled, c.debug);
    EXPECT_EQ(autoplay->isAutoplayActive, c.active);
    // This call changes the state, so it comes after the check of isAutoplayActive. With debug and
    // no argument, play starts off and is on after the call; without debug the call returns false
    // and play stays off.
    EXPECT_EQ(autoplay->EnableAutoplay(), c.debug);
    EXPECT_EQ(GameEngineAutoplay::IsActive(), c.debug);
  }
  GameEngineAutoplay::commandLineArgs.clear();
  unsetenv("CRITTERS_STORAGE_KEY");
}

TEST_F(AutoplayTest, ABuildDefineListNamesTheDebugDefineAsAWholeWord) {
  struct Case {
    const char* defines;
    bool debug;
  };
  // Semicolons and commas both separate, and blanks around a name are ignored. DEBUGGER and
  // NODEBUG contain the word but are other names, and an empty list holds none.
  for (const Case& c : {Case{"DEBUG", true}, Case{"FAST;DEBUG", true}, Case{"A, DEBUG ,B", true},
                        Case{"DEBUGGER", false}, Case{"NODEBUG;X", false}, Case{"", false}})
    EXPECT_EQ(GameEngineGameProfileBase::DefinesContain(c.defines, "DEBUG"), c.debug) << c.defines;
}

TEST_F(AutoplayTest, MenusAreDrivenOnlyWhileOpenAndTakingInput) {
  Build(true);
  GameEngineAutoplay::commandLineArgs = {"AutoPlay"};
  MenuScene("Menu", {"A"}, nlohmann::json::object(), "DrivenMenu");
  GameEngine::Initialize();
  ASSERT_TRUE(GameEngineAutoplay::IsActive());
  auto* a = static_cast<DrivenMenu*>(MenuNamed("A"));
  manager().ShowMenu(a);
  engine().RunFrames(3);  // still moving in: no input yet
  EXPECT_EQ(a->driven, 0);
  // While automatic play is on, the second argument has no say: a menu that takes no input gives
  // false even when true is passed, and an open one gives true when false is passed.
  EXPECT_FALSE(GameEngineAutoplay::IsMenuInteractable(a, true));
  Seconds(0.5);
  EXPECT_TRUE(GameEngineAutoplay::IsMenuInteractable(a, false));
  const int opened = a->driven;
  EXPECT_GT(opened, 0);
  a->ShowSpinner("Wait", 0);
  engine().RunFrames(5);
  EXPECT_EQ(a->driven, opened);
  EXPECT_FALSE(GameEngineAutoplay::IsMenuInteractable(a, true));
  a->HideSpinner();
  engine().RunFrames(5);
  // The spinner added nothing in its five frames, and the five after it add exactly one call each.
  EXPECT_EQ(a->driven, opened + 5);
  EXPECT_FALSE(GameEngineAutoplay::IsMenuInteractable(nullptr, true));
}

TEST_F(AutoplayTest, WithoutAutomaticPlayTheCallerDecides) {
  Build(true);
  MenuScene("Menu", {"A"}, nlohmann::json::object(), "DrivenMenu");
  GameEngine::Initialize();
  ASSERT_FALSE(GameEngineAutoplay::IsActive());
  auto* a = static_cast<DrivenMenu*>(MenuNamed("A"));
  manager().ShowMenu(a);
  Seconds(0.5);
  EXPECT_EQ(a->driven, 0);
  // With automatic play off the second argument comes back unchanged, whatever the menu, even for
  // null.
  EXPECT_TRUE(GameEngineAutoplay::IsMenuInteractable(nullptr, true));
  EXPECT_FALSE(GameEngineAutoplay::IsMenuInteractable(a, false));
}

TEST_F(AutoplayTest, ADialogPressesTheButtonAScriptWould) {
  // Dialogs answer with the right button, else the only one shown.
  Build(true);
  GameEngineAutoplay::commandLineArgs = {"AutoPlay"};
  MenuScene("Menu", {"A"});
  GameEngine::Initialize();
  manager().ShowMenu(MenuNamed("A"));
  Seconds(0.5);
  struct Case {
    std::string left, middle, right;
    std::string pressed;
  };
  for (const Case& c : {Case{"QUIT", "", "ABORT", "right"}, Case{"", "OK", "", "middle"}, Case{"GO", "", "", "left"},
                        Case{"", "", "", ""}}) {
    SCOPED_TRACE(c.pressed);
    Dialog* d = Dialog::Make(TemplateRef("Dialog"));
    d->labelButtonLeft->SetText(c.left);
    d->labelButtonMiddle->SetText(c.middle);
    d->labelButtonRight->SetText(c.right);
    // The callbacks append instead of assigning, so a button pressed twice would show up as
    // "rightright" and fail the comparison.
    std::string pressed;
    d->onLeftButton = [&] { pressed += "left"; };
    d->onMiddleButton = [&] { pressed += "middle"; };
    d->onRightButton = [&] { pressed += "right"; };
    manager().PushMenu(d);
    Seconds(1);
    EXPECT_EQ(pressed, c.pressed);
    if (c.pressed.empty()) {
      EXPECT_EQ(manager().CurrentMenu.Get(), d);  // nothing to press: it waits for its caller
      d->PopMenu();
      Seconds(0.5);
    }
  }
}
