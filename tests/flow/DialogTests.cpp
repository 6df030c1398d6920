/*
 * Tests dialogs on top of an open menu: which buttons show, when a dialog leaves the menu stack,
 * and when its object goes away. SetUp opens MenuMain, and the tests push dialogs over it through
 * the menu manager. A click that closes changes the stack at once, before its callback, while the
 * object is destroyed only after later frames. So the stack is checked right after a click, and
 * destruction after Seconds has let the closing finish.
 */
#include "flow/Dialog.h"
#include "flow/DialogImageAndText.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/flow/FlowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Captions {
  std::string left, middle, right;
};

// Holds the menu below the dialogs and builds dialogs with chosen captions. Make does not push the
// dialog, so a test can set callbacks and flags before it opens.
class DialogTest : public FlowTest {
 protected:
  void SetUp() override {
    MenuScene("Menu", {"MenuMain"});
    below_ = MenuNamed("MenuMain");
    manager().ShowMenu(below_);
    // Lets the menu finish opening, so that each test starts from a settled stack.
    Seconds(0.5);
  }

  /// A dialog from the shipped template with the given captions.
  Dialog* Make(const Captions& c) {
    Dialog* d = Dialog::Make(TemplateRef("Dialog"));
    EXPECT_NE(d, nullptr);
    d->labelTitle->SetText("Exit Figurine Critters?");
    d->labelButtonLeft->SetText(c.left);
    d->labelButtonMiddle->SetText(c.middle);
    d->labelButtonRight->SetText(c.right);
    return d;
  }
  // An empty reference counts as not shown, the same as an inactive panel.
  static bool Shown(const Ref<Widget>& panel) { return panel && panel->activeSelf(); }

  GameEngineMenu* below_ = nullptr;
};

}  // namespace

TEST_F(DialogTest, OnlyTheButtonsWithACaptionAreShown) {
  struct Case {
    Captions captions;
    bool left, middle, right;
  };
  for (const Case& c : {Case{{"QUIT", "", "ABORT"}, true, false, true}, Case{{"", "OK", ""}, false, true, false},
                        Case{{"", "", ""}, false, false, false}}) {
    SCOPED_TRACE(c.captions.left + "|" + c.captions.middle + "|" + c.captions.right);
    Dialog* d = Make(c.captions);
    // Holds for the "OK" case too: setting a caption does not show its panel, which appears only
    // once the dialog has been pushed.
    EXPECT_FALSE(Shown(d->panelButtonMiddle));  // hidden from the start
    manager().PushMenu(d);
    Seconds(0.5);
    EXPECT_EQ(d->menuState, MenuState::Opened);
    EXPECT_EQ(Shown(d->panelButtonLeft), c.left);
    EXPECT_EQ(Shown(d->panelButtonMiddle), c.middle);
    EXPECT_EQ(Shown(d->panelButtonRight), c.right);
    d->PopMenu();  // a dialog without buttons is closed by its caller
    // Lets this dialog finish closing before the next case pushes its own.
    Seconds(0.5);
  }
}

TEST_F(DialogTest, ATemplateCopyStartsWithoutCaptions) {
  Dialog* d = Dialog::Make(TemplateRef("Dialog"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->labelButtonLeft->text, "");
  EXPECT_EQ(d->labelButtonRight->text, "");
  // The copy stays inactive until it is pushed, yet it already knows its menu manager.
  EXPECT_FALSE(d->widget()->activeSelf());
  EXPECT_EQ(d->menuManager.Get(), &manager());
}

TEST_F(DialogTest, AButtonClosesTheDialogBeforeItsCallbackRunsAndTheDialogIsDestroyed) {
  Dialog* d = Make({"QUIT", "", "ABORT"});
  bool offTheStackInCallback = false;
  GameEngineMenu* frontInCallback = nullptr;
  int calls = 0;
  // The callback only records what it sees; the checks follow after the click. By then the dialog
  // is closing and MenuMain is already the front menu.
  d->onLeftButton = [&] {
    ++calls;
    offTheStackInCallback = d->IsClosing || d->requestClosing;
    frontInCallback = manager().CurrentMenu.Get();
  };
  manager().PushMenu(d);
  Seconds(0.5);
  // Taken while the dialog still exists. The Ref reads as null once the widget is destroyed,
  // whereas the raw pointer d must not be used after the wait below.
  Ref<Widget> object = d->widget();
  // Pressed as a player would: the button's click runs the bound operation.
  d->panelButtonLeft->GetComponentInChildren<Button>()->onClick.Invoke();
  // No frame has run since the click, so the callback ran inside Invoke itself.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(offTheStackInCallback);
  EXPECT_EQ(frontInCallback, below_);
  // popMenus holds the menus beneath the front one. With MenuMain in front again, nothing is left
  // in it.
  EXPECT_TRUE(manager().popMenus.empty());
  Seconds(0.5);
  EXPECT_EQ(object.Get(), nullptr);  // destroyed once closed
  EXPECT_TRUE(below_->_canvasGroup->interactable);
}

TEST_F(DialogTest, ADialogThatStaysOpenOnClickOnlyRunsTheCallback) {
  Dialog* d = Make({"", "OK", ""});
  d->dontCloseOnButtonClick = true;
  int calls = 0;
  d->onMiddleButton = [&] { ++calls; };
  manager().PushMenu(d);
  Seconds(0.5);
  d->OnMiddleButtonClicked();
  // Gives a close time to finish, so a dialog that wrongly began to leave would be noticed here.
  Seconds(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(manager().CurrentMenu.Get(), d);
  EXPECT_EQ(d->menuState, MenuState::Opened);
}

TEST_F(DialogTest, TwoDialogsGiveTheFrontBackOneAfterTheOther) {
  Dialog* lower = Make({"YES", "", "NO"});
  manager().PushMenu(lower);
  Seconds(0.5);
  Dialog* upper = Make({"YES", "", "NO"});
  manager().PushMenu(upper);
  Seconds(0.5);
  // Only the front dialog takes input; the lower one gets it back as soon as the upper one is
  // clicked away, before any frame runs.
  EXPECT_FALSE(lower->_canvasGroup->interactable);
  upper->OnRightButtonClicked();
  EXPECT_EQ(manager().CurrentMenu.Get(), lower);
  EXPECT_TRUE(lower->_canvasGroup->interactable);
  Seconds(0.5);
  lower->OnLeftButtonClicked();
  EXPECT_EQ(manager().CurrentMenu.Get(), below_);
  Seconds(0.5);
  // Being open as well as in front is checked only after the wait, unlike CurrentMenu, which
  // changes with the click.
  EXPECT_TRUE(manager().IsTopLevelAndOpen(below_));
  EXPECT_TRUE(manager().popMenus.empty());
}

TEST_F(DialogTest, ACallbackThatOpensAnotherDialogFindsTheFirstOffTheStack) {
  Dialog* first = Make({"MORE", "", "NO"});
  Dialog* second = nullptr;
  first->onLeftButton = [&] {
    second = Make({"", "OK", ""});
    manager().PushMenu(second);
  };
  manager().PushMenu(first);
  Seconds(0.5);
  first->OnLeftButtonClicked();
  // The pointer is set only inside the callback, so this shows that it ran during the click, and
  // it guards the uses below.
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(manager().popMenus.size(), 1u);  // only the menu below: the first dialog has left
  EXPECT_EQ(manager().popMenus[0].Get(), below_);
  Seconds(0.5);
  EXPECT_TRUE(manager().IsTopLevelAndOpen(second));
  second->OnMiddleButtonClicked();
  Seconds(0.5);
  EXPECT_TRUE(manager().IsTopLevelAndOpen(below_));
}

TEST_F(DialogTest, AnImageDialogClosesOnTheButtonsThatSaySo) {
  // The captions "x" and "y" are there so that the check for empty text proves they were cleared.
  // Only the right button is told not to close; the left one keeps the component's default, which
  // closes.
  env.WriteContent("templates/Offer.json", R"({"name": "Offer", "components": [
      {"type": "Canvas"}, {"type": "CanvasGroup"},
      {"type": "Animator", "runtimeAnimatorController": "DialogPanel", "updateMode": "UnscaledTime"},
      {"type": "DialogImageAndText", "labelButtonLeft": {"ref": "Left"}, "labelButtonRight": {"ref": "Right"},
       "bigImage": {"ref": "Big"}, "closeOnRightButtonClicked": false}],
    "children": [{"name": "Panel"}, {"name": "Left", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "x"}]},
                 {"name": "Right", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "y"}]},
                 {"name": "Big", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})");
  GameEngineMenu* main = below_;
  Widget* made = Instantiate(TemplateRef("Offer").Root());
  auto* offer = made->GetComponent<DialogImageAndText>();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->labelButtonLeft->text, "");  // captions cleared, big picture off
  EXPECT_FALSE(offer->bigImage->widget()->activeSelf());
  int left = 0, right = 0;
  offer->onLeftButton = [&] { ++left; };
  offer->onRightButton = [&] { ++right; };
  manager().PushMenu(offer);
  Seconds(0.5);
  // The right button comes first because the dialog survives it: its callback runs and the dialog
  // stays in front. The left click then takes it off the stack.
  offer->OnRightButtonClicked();
  EXPECT_EQ(manager().CurrentMenu.Get(), offer);
  offer->OnLeftButtonClicked();
  EXPECT_EQ(manager().CurrentMenu.Get(), main);
  Ref<Widget> object = made;
  Seconds(0.5);
  // The counters live in the test, so they can still be read after the dialog is gone. One call
  // each shows that neither click ran the other button's callback.
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(object.Get(), nullptr);
}
