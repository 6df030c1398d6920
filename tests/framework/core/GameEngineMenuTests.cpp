/*
 * Drives menus through the menu manager and checks their states, hooks, callbacks, input and back
 * links. Scene builds a canvas with the wanted menus, Menu fetches them, and the tests then give
 * the manager orders and let engine time run so that animators, delays and spinners advance.
 * JournalMenu and the Note callbacks append to one shared journal, which makes the order between
 * hooks and callbacks, and between two menus, comparable as a list of strings. The usual wait of
 * half a second is chosen against the open clip of 0.3 s.
 */
#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuAnimationBehaviour.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/core/GameEnginePanelSpinner.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using nlohmann::json;

namespace {

/// Every hook and callback of the menus of a test, in the order they ran ("Open A", "onMenuOpen A").
std::vector<std::string> gJournal;

/// A menu that writes its hooks into the journal.
class JournalMenu : public GameEngineMenu {
 public:
  // The base hook runs first here, so its work is done by the time the entry is written.
  void OnMenuOpening() override {
    GameEngineMenu::OnMenuOpening();
    Note("Opening");
  }
  void OnMenuOpen() override {
    GameEngineMenu::OnMenuOpen();
    Note("Open");
  }
  // Here the entry is written before the base hook, so that anything the base hook sets off lands
  // after "Opened" in the journal.
  void OnMenuOpened() override {
    Note("Opened");
    GameEngineMenu::OnMenuOpened();
  }
  void OnMenuClosing() override {
    GameEngineMenu::OnMenuClosing();
    Note("Closing");
  }
  void OnMenuClose() override {
    GameEngineMenu::OnMenuClose();
    Note("Close");
  }
  void OnMenuClosed() override {
    GameEngineMenu::OnMenuClosed();
    Note("Closed");
  }
  // The entry names the popped menu first and the menu that receives the hook last: D1 hearing
  // that D2 went gives "Poped D2 D1". JournalOf therefore counts it for D1, as "Poped D2".
  void OnMenuPoped(GameEngineMenu* popped) override { Note("Poped " + popped->widget()->name); }
  void OnMenuPushed() override { Note("Pushed"); }

 private:
  // The menu's name must stay at the end of the entry, after one space, because JournalOf picks
  // entries by that ending.
  void Note(const std::string& what) { gJournal.push_back(what + " " + widget()->name); }
};

}  // namespace

// Lets scene text create the class by its type name and set the fields of GameEngineMenu on it,
// such as openDelayTime.
REGISTER_COMPONENT(JournalMenu) { t.Base<GameEngineMenu>(); }

namespace {

struct PlacedMenu {
  std::string name;
  // Extra keys for the menu component, merged into its JSON by Scene.
  json fields = json::object();
  /// The animator controller; empty: no animator at all.
  std::string controller = "MenuPanel";
};

class MenuTest : public EngineTest {
 protected:
  // The journal is a global and outlives a test, so entries of the previous one would otherwise
  // spoil the comparisons.
  void SetUp() override { gJournal.clear(); }

  /// A scene with the menu manager and the given menus below a canvas.
  void Scene(const std::vector<PlacedMenu>& menus, json managerFields = json::object()) {
    json children = json::array();
    for (const PlacedMenu& m : menus) {
      json components = json::array({{{"type", "RectTransform"}}, {{"type", "CanvasGroup"}}});
      // An empty controller leaves the Animator out altogether, which is one of the cases of a
      // menu that cannot animate. UnscaledTime keeps the clips running at time scale 0, which the
      // pause test depends on.
      if (!m.controller.empty())
        components.push_back(
            {{"type", "Animator"}, {"runtimeAnimatorController", m.controller}, {"updateMode", "UnscaledTime"}});
      json menu = {{"type", "JournalMenu"}};
      // update adds the test's fields and replaces a key that is already there, so a field given
      // by a test wins over the default.
      menu.update(m.fields);
      components.push_back(menu);
      children.push_back({{"name", m.name}, {"components", components}});
    }
    json manager = {{"type", "GameEngineMenuManager"}};
    manager.update(managerFields);
    json scene = {{"objects",
                   {{{"name", "MenuManager"}, {"components", {manager}}},
                    {{"name", "Loading"}},
                    {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}}}}};
    env.LoadSceneText("Menus", scene.dump());
    // Looked up anew after each load: a test may call Scene several times, and the manager of the
    // earlier scene goes with that scene.
    manager_ = GameEngineMenuManager::Find();
    // ASSERT macros compile only in functions that return void, so Scene has to stay one and hands
    // the manager on through manager_.
    ASSERT_NE(manager_, nullptr);
  }

  // Walks the canvas's children instead of using Widget::Find for the menu, since closed menus are
  // inactive and Find would miss them. Only direct children are looked at, and an unknown name
  // gives null.
  GameEngineMenu* Menu(const std::string& name) {
    for (Transform* t : Widget::Find("Canvas")->transform().children())
      if (t->widget()->name == name) return t->widget()->GetComponent<GameEngineMenu>();
    return nullptr;
  }
  GameEngineMenuManager& manager() { return *manager_; }
  void Seconds(double s) { engine().RunSeconds(s); }
  /// The journal entries about `menu`, without the name.
  std::vector<std::string> JournalOf(const std::string& menu) const {
    std::vector<std::string> out;
    // The leading space keeps a menu "A" from matching a name that merely ends in A. "Opening A"
    // with the suffix " A" yields "Opening", while callback entries such as "onMenuOpen" carry no
    // name and are left out. The length test comes first because the subtraction of the sizes is
    // unsigned and would wrap for a shorter entry.
    const std::string suffix = " " + menu;
    for (const std::string& e : gJournal)
      if (e.size() > suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(e.substr(0, e.size() - suffix.size()));
    return out;
  }
  /// Callbacks that write into the journal like the hooks.
  static GameEngineMenu::Callback Note(std::string what) {
    // Captures the text by value, because the callback may run many frames after the argument has
    // gone.
    return [what] { gJournal.push_back(what); };
  }

  GameEngineMenuManager* manager_ = nullptr;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(MenuTest, AMenuIsHiddenTransparentAndDeafUntilShown) {
  Scene({{"A"}});
  GameEngineMenu* a = Menu("A");
  EXPECT_FALSE(a->widget()->activeSelf());
  EXPECT_EQ(a->menuState, MenuState::Closed);
  EXPECT_FLOAT_EQ(a->_canvasGroup->alpha, 0);
  EXPECT_FALSE(a->_canvasGroup->interactable);
  auto* rect = a->GetComponent<RectTransform>();
  // Anchors in opposite corners and a zero sizeDelta stretch the menu over its whole parent.
  EXPECT_EQ(rect->anchorMin, Vector2(0, 0));
  EXPECT_EQ(rect->anchorMax, Vector2(1, 1));
  EXPECT_EQ(rect->sizeDelta, Vector2(0, 0));
  EXPECT_FALSE(a->IsOpen());
}

TEST_F(MenuTest, TheAnimatorWalksAMenuThroughItsSixStatesWithHooksThenCallbacks) {
  Scene({{"A"}, {"B"}});
  GameEngineMenu* a = Menu("A");
  // All four callbacks are given, so each can be checked against the hook it belongs to. Only the
  // state Opening is reached inside the call; the rest needs frames.
  manager().ShowMenu(a, true, -1, Note("onMenuOpen"), Note("onMenuOpened"), Note("onMenuClose"), Note("onMenuClosed"));
  EXPECT_EQ(a->menuState, MenuState::Opening);
  EXPECT_TRUE(a->widget()->activeSelf());
  EXPECT_TRUE(a->IsOpen());
  // Two frames are enough for the animator to enter its open state, but not for the clip to
  // finish, so the menu is Open and not yet Opened.
  engine().RunFrames(2);
  EXPECT_EQ(a->menuState, MenuState::Open);
  EXPECT_FALSE(a->_canvasGroup->interactable);  // no input while it moves in
  Seconds(0.5);
  EXPECT_EQ(a->menuState, MenuState::Opened);
  EXPECT_TRUE(a->_canvasGroup->interactable);
  EXPECT_FLOAT_EQ(a->_canvasGroup->alpha, 1);
  EXPECT_FALSE(a->_animator->enabled());  // an opened menu runs no animation
  EXPECT_TRUE(a->_animator->GetBool("DidOpen"));
  EXPECT_TRUE(manager().IsTopLevelAndOpen(a));

  // Showing B starts A's closing within the same call. A stops being top level at once, although
  // its close animation still has to play.
  manager().ShowMenu(Menu("B"));
  EXPECT_EQ(a->menuState, MenuState::Closing);
  EXPECT_TRUE(a->IsClosing);
  EXPECT_FALSE(manager().IsTopLevelAndOpen(a));
  Seconds(0.5);
  EXPECT_EQ(a->menuState, MenuState::Closed);
  EXPECT_FALSE(a->IsClosing);
  EXPECT_FALSE(a->widget()->activeSelf());
  // Each hook comes directly before the caller's callback of the same step. Closing A and opening
  // B overlap: B's Opening comes before A's Close, and B is already Open before A is Closed. B was
  // shown without callbacks, so only its hooks appear.
  EXPECT_EQ(gJournal,
            (Strings{"Opening A", "Open A", "onMenuOpen", "Opened A", "onMenuOpened", "Closing A", "Opening B",
                     "Close A", "onMenuClose", "Open B", "Closed A", "onMenuClosed", "Opened B"}))
      << ::testing::PrintToString(gJournal);
}

TEST_F(MenuTest, TheOpenClipFadesTheCanvasAndSlidesThePanelIn) {
  Scene({{"A"}});
  GameEngineMenu* a = Menu("A");
  auto* rect = a->GetComponent<RectTransform>();
  manager().ShowMenu(a);
  engine().RunFrames(6);  // a tenth of a second into the 0.3 s clip
  // The bounds are wide on purpose of the check: the canvas must be visibly between transparent
  // and opaque, without fixing the exact curve of the clip.
  EXPECT_GT(a->_canvasGroup->alpha, 0.05f);
  EXPECT_LT(a->_canvasGroup->alpha, 0.9f);
  EXPECT_LT(rect->anchoredPosition.y, -1);  // still below its place
  Seconds(0.5);
  EXPECT_FLOAT_EQ(a->_canvasGroup->alpha, 1);
  EXPECT_EQ(rect->anchoredPosition, Vector2(0, 0));
}

TEST_F(MenuTest, BackGoesAlongTheBackLinksAndNeverLoopsBetweenTwoMenus) {
  Scene({{"A"}, {"B"}});
  GameEngineMenu* a = Menu("A");
  GameEngineMenu* b = Menu("B");
  manager().ShowMenu(a);
  Seconds(0.5);
  manager().ShowMenu(b);
  Seconds(0.5);
  // Showing B from A stores A as B's back link. The first menu shown has nothing before it, so its
  // own link is null.
  EXPECT_EQ(b->previousMenu.Get(), a);
  EXPECT_EQ(a->previousMenu.Get(), nullptr);  // A was first
  // Going back shows A without linking it to B, which is why the second BackMenu below ends with
  // no menu instead of returning to B.
  manager().BackMenu();
  EXPECT_EQ(manager().CurrentMenu.Get(), a);
  Seconds(0.5);
  EXPECT_TRUE(manager().IsTopLevelAndOpen(a));
  EXPECT_FALSE(b->widget()->activeSelf());
  manager().BackMenu();  // what was before A: nothing
  EXPECT_EQ(manager().CurrentMenu.Get(), nullptr);
  Seconds(0.5);
  EXPECT_FALSE(a->widget()->activeSelf());

  // B (back link A) shown from A again: A must not point back to B.
  manager().ShowMenu(a);
  Seconds(0.5);
  manager().ShowMenu(b);
  Seconds(0.5);
  manager().ShowMenu(a);
  Seconds(0.5);
  EXPECT_EQ(a->previousMenu.Get(), nullptr);
  // The chain from B is B, then A, then its end. The null that ends it does not count as a member,
  // so asking for null answers false.
  EXPECT_FALSE(GameEngineMenuManager::MenuChainContains(b, nullptr));
  EXPECT_TRUE(GameEngineMenuManager::MenuChainContains(b, a));
}

TEST_F(MenuTest, BackWithoutACurrentMenuLogsAndChangesNothing) {
  Scene({{"A"}});
  {
    // The block ends this capture before the second one starts, so each count covers a single
    // request.
    LogCapture log;
    manager().BackMenu();
    EXPECT_EQ(log.Count(LogLevel::Error, "GameEngineMenuManager: BackMenu requested with no CurrentMenu"), 1);
  }
  manager().ShowMenu(Menu("A"));
  // Clears the current menu but not the memory of the last one shown. The second message can
  // therefore name A, together with the scene, Menus.
  manager().ShowMenu(nullptr);
  LogCapture log;
  manager().BackMenu();
  EXPECT_EQ(log.Count(LogLevel::Error, "BackMenu requested with no CurrentMenu (last: A, Menus)"), 1);
}

TEST_F(MenuTest, DialogsOverDialogsGiveTheFrontBackOneByOne) {
  Scene({{"A"}, {"D1"}, {"D2"}});
  GameEngineMenu* a = Menu("A");
  GameEngineMenu* d1 = Menu("D1");
  GameEngineMenu* d2 = Menu("D2");
  manager().ShowMenu(a);
  Seconds(0.5);
  manager().PushMenu(d1);
  Seconds(0.5);
  manager().PushMenu(d2);
  Seconds(0.5);
  EXPECT_EQ(manager().CurrentMenu.Get(), d2);
  // popMenus holds the covered menus with the oldest first, without the one in front: A, then D1,
  // while D2 is current. The size is asserted because the next lines index the list.
  ASSERT_EQ(manager().popMenus.size(), 2u);
  EXPECT_EQ(manager().popMenus[0].Get(), a);
  EXPECT_EQ(manager().popMenus[1].Get(), d1);
  // Covered menus stay open and visible but take no input; a pushed menu has no back link.
  EXPECT_TRUE(a->widget()->activeSelf());
  EXPECT_TRUE(a->IsOpen());
  EXPECT_FALSE(a->_canvasGroup->interactable);
  EXPECT_FALSE(d1->_canvasGroup->interactable);
  EXPECT_EQ(d2->previousMenu.Get(), nullptr);

  // The menu below gets the front and its input back within the call, before the popped dialog has
  // finished its close animation.
  manager().PopMenu(d2);
  EXPECT_EQ(manager().CurrentMenu.Get(), d1);
  EXPECT_TRUE(d1->_canvasGroup->interactable);
  Seconds(0.5);
  EXPECT_FALSE(d2->widget()->activeSelf());
  manager().PopMenu(d1);
  EXPECT_EQ(manager().CurrentMenu.Get(), a);
  EXPECT_TRUE(a->_canvasGroup->interactable);
  EXPECT_TRUE(manager().popMenus.empty());
  Seconds(0.5);
  EXPECT_TRUE(manager().IsTopLevelAndOpen(a));
  const Strings journalA = JournalOf("A");
  // A hears of being covered once although two dialogs were pushed, because D2 covered D1 and not
  // A. In the same way each pop is told to the menu that comes to the front.
  EXPECT_EQ(std::count(journalA.begin(), journalA.end(), "Pushed"), 1);
  EXPECT_NE(std::find(gJournal.begin(), gJournal.end(), "Poped D2 D1"), gJournal.end());
  EXPECT_NE(std::find(gJournal.begin(), gJournal.end(), "Poped D1 A"), gJournal.end());
  EXPECT_EQ(JournalOf("D1").back(), "Closed");
}

TEST_F(MenuTest, PushingTheCurrentMenuOrNoneDoesNothing) {
  Scene({{"A"}});
  GameEngineMenu* a = Menu("A");
  manager().ShowMenu(a);
  // No engine time runs in this test, so a journal holding just "Opening" proves that none of the
  // repeated calls started A a second time or covered it.
  manager().PushMenu(a);
  manager().PushMenu(nullptr);
  manager().ShowMenu(a);
  EXPECT_TRUE(manager().popMenus.empty());
  EXPECT_EQ(manager().CurrentMenu.Get(), a);
  EXPECT_EQ(JournalOf("A"), (Strings{"Opening"}));
}

TEST_F(MenuTest, ADialogPoppedWhileOpeningFinishesOpeningThenClosesAtOnce) {
  Scene({{"A"}, {"D"}});
  GameEngineMenu* d = Menu("D");
  manager().ShowMenu(Menu("A"));
  Seconds(0.5);
  manager().PushMenu(d);
  engine().RunFrames(2);
  ASSERT_EQ(d->menuState, MenuState::Open);
  // D is in its open animation, so the pop only records the wish to close in requestClosing, and
  // the closing steps follow once D is Opened. The front returns to A straight away.
  manager().PopMenu(d);
  EXPECT_TRUE(d->requestClosing);
  EXPECT_EQ(manager().CurrentMenu.Get(), Menu("A"));
  // Long enough for the rest of the opening and the whole closing that follows it.
  Seconds(1);
  EXPECT_EQ(JournalOf("D"), (Strings{"Opening", "Open", "Opened", "Closing", "Close", "Closed"}));
  EXPECT_FALSE(d->widget()->activeSelf());
}

TEST_F(MenuTest, ShowingAMenuStillClosingRunsItsOutstandingCloseHooksOnce) {
  Scene({{"A"}, {"B"}});
  GameEngineMenu* a = Menu("A");
  manager().ShowMenu(a);
  Seconds(0.5);
  manager().ShowMenu(Menu("B"));
  engine().RunFrames(2);  // A is in its close animation
  ASSERT_EQ(a->menuState, MenuState::Close);
  // A has already run Closing and Close, so only Closed is outstanding. Showing it again runs that
  // one first and then begins a fresh opening, which leaves each hook of the first round in the
  // journal exactly once.
  manager().ShowMenu(a);
  Seconds(1);
  EXPECT_EQ(JournalOf("A"),
            (Strings{"Opening", "Open", "Opened", "Closing", "Close", "Closed", "Opening", "Open", "Opened"}));
  EXPECT_TRUE(manager().IsTopLevelAndOpen(a));
  EXPECT_TRUE(a->widget()->activeSelf());
}

TEST_F(MenuTest, AMenuShownAndReplacedInOneFrameClosesWithoutWaiting) {
  Scene({{"A"}, {"B"}});
  GameEngineMenu* a = Menu("A");
  manager().ShowMenu(a);
  // With no frame between the two calls A never leaves Opening. Its journal thus lacks Open and
  // Opened, yet the three closing hooks still run, so that code which sets up in Opening can rely
  // on being closed.
  manager().ShowMenu(Menu("B"));
  Seconds(1);
  EXPECT_EQ(JournalOf("A"), (Strings{"Opening", "Closing", "Close", "Closed"}));
  EXPECT_FALSE(a->IsClosing);
  EXPECT_FALSE(a->widget()->activeSelf());
}

TEST_F(MenuTest, AnImmediateMenuSkipsTheCallersOpenCallbacksAndFinishesClosing) {
  Scene({{"I", {{"openImmediateAndSkipAnimation", true}}}, {"B"}});
  GameEngineMenu* i = Menu("I");
  // Opening and closing of this menu finish inside the ShowMenu calls, so the checks need no
  // engine time. Its hooks run in full, but of the caller's callbacks only the two for closing are
  // run.
  manager().ShowMenu(i, true, -1, Note("onMenuOpen"), Note("onMenuOpened"), Note("onMenuClose"), Note("onMenuClosed"));
  EXPECT_EQ(i->menuState, MenuState::Opened);
  EXPECT_TRUE(i->IsOpen());
  EXPECT_FLOAT_EQ(i->_canvasGroup->alpha, 1);
  EXPECT_TRUE(manager().IsTopLevelAndOpen(i));
  manager().ShowMenu(Menu("B"));
  EXPECT_EQ(i->menuState, MenuState::Closed);
  EXPECT_FALSE(i->IsClosing);
  EXPECT_FALSE(i->IsOpen());
  EXPECT_FALSE(i->widget()->activeSelf());
  EXPECT_EQ(JournalOf("I"), (Strings{"Opening", "Open", "Opened", "Closing", "Close", "Closed"}));
  const Strings callbacks = {gJournal.begin(), gJournal.end()};
  EXPECT_EQ(std::count(callbacks.begin(), callbacks.end(), "onMenuOpen"), 0);
  EXPECT_EQ(std::count(callbacks.begin(), callbacks.end(), "onMenuOpened"), 0);
  EXPECT_EQ(std::count(callbacks.begin(), callbacks.end(), "onMenuClose"), 1);
  EXPECT_EQ(std::count(callbacks.begin(), callbacks.end(), "onMenuClosed"), 1);

  // A second cycle closes again.
  manager().ShowMenu(i);
  manager().ShowMenu(nullptr);
  EXPECT_EQ(i->menuState, MenuState::Closed);
  EXPECT_FALSE(i->widget()->activeSelf());
}

TEST_F(MenuTest, AnImmediateDialogPoppedIsClosedAndGivesTheFrontBack) {
  Scene({{"A"}, {"D", {{"openImmediateAndSkipAnimation", true}}}});
  GameEngineMenu* a = Menu("A");
  GameEngineMenu* d = Menu("D");
  manager().ShowMenu(a);
  Seconds(0.5);
  manager().PushMenu(d);
  ASSERT_EQ(d->menuState, MenuState::Opened);
  // Neither PushMenu nor PopMenu needs a frame for D, so its closed state and A's regained input
  // can be checked right after the call.
  manager().PopMenu(d);
  EXPECT_EQ(d->menuState, MenuState::Closed);
  EXPECT_FALSE(d->IsClosing);
  EXPECT_FALSE(d->widget()->activeSelf());
  EXPECT_TRUE(manager().IsTopLevelAndOpen(a));
  EXPECT_TRUE(a->_canvasGroup->interactable);
}

TEST_F(MenuTest, MenusWithoutTheAnimatorContractOpenAndCloseAtOnceWithOneWarning) {
  // Each lacks a part of what the animation needs.
  env.WriteContent("animators/NoDidOpen.json", R"({"parameters": [{"name": "IsOpen", "type": "bool"}],
      "layers": [{"name": "Base Layer", "entry": "Closed", "states": [
        {"name": "Closed", "transitions": [{"to": "Open", "conditions": [{"parameter": "IsOpen", "mode": "If"}]}]},
        {"name": "Open", "behaviours": ["GameEngineMenuAnimationBehaviourOpen"]}]}]})");
  // Both parameters and the transition are there, but the Open state has no behaviour attached
  // that could report to the menu.
  env.WriteContent("animators/NoBehaviours.json", R"({"parameters": [{"name": "IsOpen", "type": "bool"},
      {"name": "DidOpen", "type": "bool"}],
      "layers": [{"name": "Base Layer", "entry": "Closed", "states": [
        {"name": "Closed", "transitions": [{"to": "Open", "conditions": [{"parameter": "IsOpen", "mode": "If"}]}]},
        {"name": "Open"}]}]})");
  // Goes one step further: the behaviours exist and Close can be entered, but no transition leads
  // out of it.
  env.WriteContent("animators/NoWayOut.json", R"({"parameters": [{"name": "IsOpen", "type": "bool"},
      {"name": "DidOpen", "type": "bool"}],
      "layers": [{"name": "Base Layer", "entry": "Closed", "states": [
        {"name": "Closed", "transitions": [{"to": "Open", "conditions": [{"parameter": "IsOpen", "mode": "If"}]}]},
        {"name": "Open", "behaviours": ["GameEngineMenuAnimationBehaviourOpen"],
         "transitions": [{"to": "Close", "conditions": [{"parameter": "IsOpen", "mode": "IfNot"}]}]},
        {"name": "Close", "behaviours": ["GameEngineMenuAnimationBehaviourClose"]}]}]})");
  // `missing` is a piece of the warning that names what the controller lacks.
  struct Case {
    std::string controller;
    std::string missing;
  };
  for (const Case& c :
       {Case{"", "no animator"}, Case{"NoDidOpen", "\"DidOpen\""},
        Case{"NoBehaviours", "GameEngineMenuAnimationBehaviourOpen"}, Case{"NoWayOut", "a way from its close state"}}) {
    SCOPED_TRACE(c.controller);
    gJournal.clear();
    // Must exist before Scene runs, because the warning is given while the scene loads.
    LogCapture log;
    Scene({{"M", json::object(), c.controller}, {"B"}});
    EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineMenu: Canvas/M has"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, c.missing), 1);
    GameEngineMenu* m = Menu("M");
    EXPECT_FALSE(m->IsAnimated());
    int opened = 0, closed = 0;
    manager().ShowMenu(
        m, true, -1, {}, [&] { ++opened; }, {}, [&] { ++closed; });
    // Shorter than the 0.3 s open clip, so reaching Opened here shows that no animation was waited
    // for.
    Seconds(0.2);
    EXPECT_EQ(m->menuState, MenuState::Opened);
    EXPECT_TRUE(m->IsOpen());
    EXPECT_EQ(opened, 1);  // no animation, but the caller still hears of it
    manager().ShowMenu(Menu("B"));
    Seconds(0.2);
    EXPECT_EQ(m->menuState, MenuState::Closed);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(m->widget()->activeSelf());
    // Counted again at the end: showing and closing the menu must not repeat the warning from the
    // load.
    EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineMenu:"), 1);
  }
}

TEST_F(MenuTest, ADelayedOpenOpensOnlyTheMenuItWasStartedFor) {
  Scene({{"A"}, {"B"}, {"D", {{"openDelayTime", 0.5}}}});
  GameEngineMenu* a = Menu("A");
  GameEngineMenu* b = Menu("B");
  GameEngineMenu* d = Menu("D");

  // Shown with a delay and then nothing: A never opens and is closed again.
  manager().ShowMenu(a, true, 0.5f);
  manager().ShowMenu(nullptr);
  // Runs well past the 0.5 s delay, so a delayed open that was still alive would show up as "Open"
  // in the journal.
  Seconds(1);
  EXPECT_EQ(JournalOf("A"), (Strings{"Opening", "Closing", "Close", "Closed"}));
  EXPECT_FALSE(a->widget()->activeSelf());

  // A delayed A replaced by B: the delay ends without touching B, which opened by itself.
  gJournal.clear();
  manager().ShowMenu(a, true, 0.5f);
  manager().ShowMenu(b, true, 0.0f);
  Seconds(1);
  EXPECT_EQ(JournalOf("A"), (Strings{"Opening", "Closing", "Close", "Closed"}));
  EXPECT_TRUE(manager().IsTopLevelAndOpen(b));

  // A dialog popped before its delay ended is closed, not left half-open.
  gJournal.clear();
  manager().PushMenu(d);
  // D takes its 0.5 s from its own openDelayTime and is popped before any time passes. It goes
  // through the closing hooks without ever being Open, and B comes back to the front.
  manager().PopMenu(d);
  Seconds(1);
  EXPECT_EQ(JournalOf("D"), (Strings{"Opening", "Closing", "Close", "Closed"}));
  EXPECT_FALSE(d->widget()->activeSelf());
  EXPECT_EQ(manager().CurrentMenu.Get(), b);
  EXPECT_TRUE(b->IsOpen());
}

TEST_F(MenuTest, ADelayedOpenCountsUnscaledTimeSoItOpensWhileThePlayIsPaused) {
  Scene({{"Pause", {{"openDelayTime", 0.3}}}});
  GameEngineMenu* pause = Menu("Pause");
  // At scale 0 scaled time stands still, so both the delay and the animation must count unscaled
  // time to get anywhere.
  Time::SetTimeScale(0);
  manager().ShowMenu(pause);
  Seconds(0.2);
  EXPECT_EQ(pause->menuState, MenuState::Opening);
  // 0.8 s in all, which covers the 0.3 s delay and the 0.3 s clip.
  Seconds(0.6);
  // The time scale is global, so it is restored as soon as the waiting is done.
  Time::SetTimeScale(1);
  EXPECT_EQ(pause->menuState, MenuState::Opened);
  EXPECT_TRUE(pause->_canvasGroup->interactable);
}

TEST_F(MenuTest, TheFirstMenuOpensWhenTheManagerFirstRuns) {
  // The keys are spelled as the manager's fields are, "intialMenu" and "initalMenuOpenDelayTime",
  // and must match them letter for letter.
  Scene({{"A"}}, {{"intialMenu", {{"ref", "Canvas/A"}}}, {"initalMenuOpenDelayTime", 0.2}});
  engine().RunFrames(1);
  GameEngineMenu* a = Menu("A");
  EXPECT_EQ(manager().CurrentMenu.Get(), a);
  EXPECT_EQ(a->menuState, MenuState::Opening);
  // Covers the 0.2 s delay and the 0.3 s clip, 0.5 s together, with time to spare.
  Seconds(0.8);
  EXPECT_EQ(a->menuState, MenuState::Opened);
  EXPECT_EQ(manager().lastShownMenu, "A");
}

TEST_F(MenuTest, ShowingByNameFindsTheSceneMenuEvenWhileItIsSwitchedOff) {
  Scene({{"MenuSummary"}});
  EXPECT_TRUE(manager().ShowMenu("MenuSummary", 1.0f));
  EXPECT_EQ(manager().CurrentMenu.Get(), Menu("MenuSummary"));
  // No time has passed of the 1 s delay, so the menu is already current while its opening is still
  // waiting.
  EXPECT_EQ(manager().DelayedMenu(), Menu("MenuSummary"));
  LogCapture log;
  EXPECT_FALSE(manager().ShowMenu("Nowhere", 0));
  EXPECT_FALSE(manager().ShowMenu("Nowhere", 0));  // asked every frame: one warning
  EXPECT_EQ(log.Count(LogLevel::Warning, "Nowhere"), 1);
  // A name that is not found leaves the current menu as it was.
  EXPECT_EQ(manager().CurrentMenu.Get(), Menu("MenuSummary"));
}

TEST_F(MenuTest, ASpinnerWithATimeoutHidesItselfAndTheMenuTakesInputAgain) {
  Scene({{"A"}});
  GameEngineMenu* a = Menu("A");
  manager().ShowMenu(a);
  Seconds(0.5);
  a->ShowSpinner("Loading", 3);
  ASSERT_TRUE(a->IsSpinnerActive());
  EXPECT_TRUE(a->panelSpinner->canvas->overrideSorting);  // drawn over the menus
  EXPECT_EQ(a->panelSpinner->canvas->sortingOrder, 200);
  // Asked of the class and not of this menu: it answers whether a spinner is up on any menu.
  EXPECT_TRUE(GameEngineMenu::IsAnySpinnerActive());
  EXPECT_EQ(a->panelSpinner->labelText->text, "Loading");
  EXPECT_FALSE(a->_canvasGroup->interactable);
  EXPECT_FALSE(a->IsInteractable());
  a->ShowSpinner("Still loading", 3);  // a second one only changes the label
  // `true` includes inactive children, so a second panel could not hide from the count by being
  // switched off.
  EXPECT_EQ(a->widget()->GetComponentsInChildren<GameEnginePanelSpinner>(true).size(), 1u);
  EXPECT_EQ(a->panelSpinner->labelText->text, "Still loading");
  // 2.9 s falls just short of the 3 s time-out and the further 0.2 s passes it. No time runs
  // between the two ShowSpinner calls, so the count is the same from either.
  Seconds(2.9);
  EXPECT_TRUE(a->IsSpinnerActive());
  Seconds(0.2);
  EXPECT_FALSE(a->IsSpinnerActive());
  EXPECT_FALSE(GameEngineMenu::IsAnySpinnerActive());
  EXPECT_TRUE(a->_canvasGroup->interactable);
  EXPECT_TRUE(a->IsInteractable());
}

TEST_F(MenuTest, ASpinnerWithoutATimeoutStaysUntilHidden) {
  Scene({{"A"}});
  GameEngineMenu* a = Menu("A");
  manager().ShowMenu(a);
  Seconds(0.5);
  // A time-out of 0 means none: the spinner is still up after the 5 s below, until UpdateSpinner
  // gives it a time-out of 1 s.
  a->ShowSpinner({}, 0);
  a->UpdateSpinner("Almost", -1);  // -1 keeps the timeout
  Seconds(5);
  ASSERT_TRUE(a->IsSpinnerActive());
  EXPECT_EQ(a->panelSpinner->labelText->text, "Almost");
  a->UpdateSpinner({}, 1);
  Seconds(1.1);
  EXPECT_FALSE(a->IsSpinnerActive());
}

TEST_F(MenuTest, ASpinnerTurnsItsPictureOnceASecond) {
  Scene({{"A"}});
  GameEngineMenu* a = Menu("A");
  manager().ShowMenu(a);
  Seconds(0.5);
  a->ShowSpinner();
  Seconds(0.25);
  // A quarter of a second at one turn a second is a quarter turn. The picture turns in the
  // negative direction, and -90 degrees reads as 270. The tolerance allows for time advancing in
  // whole frames.
  EXPECT_NEAR(a->panelSpinner->image->transform()->localEulerAngles().z, 270, 3);  // -90 degrees
}

TEST_F(MenuTest, ACoveredMenuKeepsItsControlsOutOfReachUntilItIsInFrontAgain) {
  Scene({{"A"}, {"D"}});
  GameEngineMenu* a = Menu("A");
  // Two buttons on A, one of them selected.
  Widget* play = Widget::Create("Play");
  play->transform().SetParent(&a->widget()->transform());
  auto* playButton = play->AddComponent<Button>();
  Widget* quit = Widget::Create("Quit");
  quit->transform().SetParent(&a->widget()->transform());
  auto* quitButton = quit->AddComponent<Button>();
  // Differs from the default mode of the other button, so the test can tell restoring each
  // button's own mode from setting them all to Automatic.
  quitButton->navigation.mode = NavigationMode::Vertical;
  Widget::Create("EventSystem")->AddComponent<EventSystem>();
  manager().ShowMenu(a);
  Seconds(0.5);
  EventSystem::current()->SetSelectedGameObject(quit);

  manager().PushMenu(Menu("D"));
  EXPECT_EQ(playButton->navigation.mode, NavigationMode::None);
  EXPECT_EQ(quitButton->navigation.mode, NavigationMode::None);
  EXPECT_EQ(a->lastSelectedWidget.Get(), quit);
  Seconds(0.5);
  // Clears the selection, so that finding Quit selected after the pop can only be the work of the
  // menu that remembered it.
  EventSystem::current()->SetSelectedGameObject(nullptr);

  manager().PopMenu(Menu("D"));
  EXPECT_EQ(playButton->navigation.mode, NavigationMode::Automatic);
  EXPECT_EQ(quitButton->navigation.mode, NavigationMode::Vertical);
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), quit);
  EXPECT_TRUE(a->navigationJustEnabled);  // key handlers skip the rest of this frame
  engine().RunFrames(1);
  EXPECT_FALSE(a->navigationJustEnabled);
}

TEST_F(MenuTest, AnOpenedMenuReportsItsLocationAndAsksTheServices) {
  Scene({{"A", {{"location", "MenuLevel"}}}, {"B", {{"dontShowNewsFeed", true}}}});
  std::vector<std::string> asked, shown, located;
  int newsfeed = 0;
  // Has to come before the hooks below are set, or the services would replace them with their own
  // when they start.
  GameEngine* core = GameEngine::Instance();  // the services set their hooks when they come up
  GameEngineMenu::shouldShowInterstitial = [&](const std::string& where) {
    asked.push_back(where);
    return true;
  };
  GameEngineMenu::showInterstitial = [&](const std::string& where) { shown.push_back(where); };
  GameEngineMenu::showNewsfeed = [&] { ++newsfeed; };
  GameEngine::locationChangedEvent.Subscribe([&](const std::string& where) { located.push_back(where); }, core);
  manager().ShowMenu(Menu("A"));
  engine().RunFrames(2);
  EXPECT_EQ(asked, (Strings{"MenuLevel"}));  // when it starts to open
  EXPECT_EQ(shown, (Strings{"MenuLevel"}));
  EXPECT_TRUE(located.empty());
  Seconds(0.5);
  EXPECT_EQ(located, (Strings{"MenuLevel"}));  // once it has opened
  EXPECT_EQ(core->location(), "MenuLevel");
  EXPECT_EQ(newsfeed, 1);

  std::map<std::string, std::string> data;
  GameEngineMenuManager::AddMenuLocationData(data);
  // "CurrentMenu" is the location of the menu in front and "Location" the one the core keeps. They
  // agree while A is shown; for B, which has no location, the first key is absent and the second
  // keeps its value.
  EXPECT_EQ(data, (std::map<std::string, std::string>{{"CurrentMenu", "MenuLevel"}, {"Location", "MenuLevel"}}));

  // B has no location (the core's stays) and keeps the newsfeed away.
  manager().ShowMenu(Menu("B"));
  Seconds(0.5);
  EXPECT_EQ(core->location(), "MenuLevel");
  EXPECT_EQ(newsfeed, 1);
  // Emptied first, because a key left from the previous call would hide that none was added for B.
  data.clear();
  GameEngineMenuManager::AddMenuLocationData(data);
  EXPECT_EQ(data, (std::map<std::string, std::string>{{"Location", "MenuLevel"}}));
  // The hooks are static and refer to local variables of this test, so they must be cleared before
  // it returns.
  GameEngineMenu::shouldShowInterstitial = nullptr;
  GameEngineMenu::showInterstitial = nullptr;
  GameEngineMenu::showNewsfeed = nullptr;
}

TEST_F(MenuTest, StartGameLoadsTheSceneInTheBackgroundBehindTheLoadingCanvas) {
  // Written before StartGame, which loads the scene by this name.
  env.WriteContent("scenes/Next.json", R"({"objects": [{"name": "NextMarker"}]})");
  Scene({{"A"}}, {{"canvasLoading", {{"ref", "Loading"}}}});
  Ref<Widget> loading = manager().canvasLoading;
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->activeSelf());  // switched off when the manager was made
  manager().StartGame(Menu("A"), "Next", true);
  EXPECT_TRUE(loading->activeSelf());
  ASSERT_NE(manager().async, nullptr);
  EXPECT_EQ(manager().caller.Get(), Menu("A"));
  // A background load takes no fixed number of frames, so the loop stops as soon as the marker
  // appears and gives up after 120.
  for (int i = 0; i < 120 && !Widget::Find("NextMarker"); ++i) engine().RunFrames(1);
  EXPECT_NE(Widget::Find("NextMarker"), nullptr);
  EXPECT_EQ(GameEngineMenuManager::menuManager(), nullptr);  // it went with its scene
}

TEST_F(MenuTest, PoppingACoveredDialogClosesItAndLeavesTheFrontAlone) {
  Scene({{"A"}, {"D1"}, {"D2"}});
  GameEngineMenu* a = Menu("A");
  GameEngineMenu* d1 = Menu("D1");
  GameEngineMenu* d2 = Menu("D2");
  manager().ShowMenu(a);
  Seconds(0.5);
  manager().PushMenu(d1);
  Seconds(0.5);
  manager().PushMenu(d2);
  Seconds(0.5);
  // Pops out of order: D1 is covered by D2, so it closes without a change of the current menu.
  manager().PopMenu(d1);
  EXPECT_EQ(manager().CurrentMenu.Get(), d2);  // the menu in front stays in front
  Seconds(0.5);
  EXPECT_FALSE(d1->widget()->activeSelf());
  manager().PopMenu(d2);
  // D1 lay directly below D2 but is closed by now, so the front passes to A.
  EXPECT_EQ(manager().CurrentMenu.Get(), a);  // back past the closed one
  EXPECT_TRUE(manager().popMenus.empty());
}
