#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Hears cancel events.
class CancelCounter : public Component, public ICancelHandler {
 public:
  int cancels = 0;
  void OnCancel(BaseEventData&) override { ++cancels; }
};
REGISTER_COMPONENT(CancelCounter) {}

class NavigationTest : public UiCanvasTest {
 protected:
  /// A 3 x 3 grid of 100 x 50 buttons, 20 apart, numbered row by row from the top left.
  void MakeGrid() {
    Widget* g = Make("Grid", nullptr, {340, 190});
    auto* grid = Add<GridLayoutGroup>(g);
    grid->cellSize = {100, 50};
    grid->spacing = {20, 20};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 3;
    for (int i = 0; i < 9; ++i) buttons.push_back(MakeButton(g, i));
    env.Step();
  }
  /// One row of four 100 x 50 buttons, 150 apart.
  Widget* MakeRow() {
    Widget* row = Make("Row", nullptr, {600, 60});
    for (int i = 0; i < 4; ++i) {
      Button* b = MakeButton(row, i);
      b->rectTransform()->anchoredPosition = {-225 + 150.0f * static_cast<float>(i), 0};
      buttons.push_back(b);
    }
    env.Step();
    return row;
  }
  Button* MakeButton(Widget* parent, int i) {
    Widget* w = Make("B" + std::to_string(i), parent, {100, 50});
    Add<Image>(w);
    auto* b = Add<Button>(w);
    b->onClick.AddListener([this, i] { clicked.push_back(i); });
    return b;
  }
  int Selected() const {
    Widget* s = events->currentSelectedGameObject();
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->widget() == s) return static_cast<int>(i);
    return -1;
  }
  void Select(int i) {
    events->SetSelectedGameObject(buttons[static_cast<size_t>(i)]->widget());
    env.Step();
  }
  std::vector<Button*> buttons;
  std::vector<int> clicked;
};

struct MoveCase {
  int from;
  const char* key;
  int to;
};

TEST_F(NavigationTest, KeysMoveTheSelectionToTheNeighbourInTheGrid) {
  MakeGrid();
  const MoveCase cases[] = {
      {4, "right", 5}, {4, "left", 3},       {4, "up", 1},      {4, "down", 7},
      {0, "right", 1}, {8, "up", 5},         {2, "right", 2},  // nothing further right: the selection stays
      {6, "down", 6},  {4, "dpad right", 5}, {4, "dpad up", 1}, {4, "stick left", 3},
  };
  for (const auto& c : cases) {
    Select(c.from);
    Key(c.key);
    EXPECT_EQ(Selected(), c.to) << c.from << " " << c.key;
  }
  // The newly selected button shows its selected look.
  Select(4);
  Key("right");
  EXPECT_EQ(buttons[5]->currentSelectionState(), SelectionState::Selected);
  EXPECT_EQ(buttons[4]->currentSelectionState(), SelectionState::Normal);
}

TEST_F(NavigationTest, ExplicitLinksWinOverTheSearch) {
  MakeGrid();
  Navigation& n = buttons[4]->navigation;
  n.mode = NavigationMode::Explicit;
  n.selectOnRight = buttons[0];
  n.selectOnUp = buttons[8];
  Select(4);
  Key("right");
  EXPECT_EQ(Selected(), 0);
  Select(4);
  Key("up");
  EXPECT_EQ(Selected(), 8);
  // No link for down: the selection stays.
  Select(4);
  Key("down");
  EXPECT_EQ(Selected(), 4);
  // Horizontal mode moves only sideways; None not at all.
  n.mode = NavigationMode::Horizontal;
  Key("up");
  EXPECT_EQ(Selected(), 4);
  Key("left");
  EXPECT_EQ(Selected(), 3);
  buttons[3]->navigation.mode = NavigationMode::None;
  Key("right");
  EXPECT_EQ(Selected(), 3);
}

TEST_F(NavigationTest, DisabledAndUnnavigableButtonsAreSkipped) {
  Widget* row = MakeRow();
  buttons[1]->interactable = false;
  env.Step();
  Select(0);
  Key("right");
  EXPECT_EQ(Selected(), 2);
  buttons[3]->navigation.mode = NavigationMode::None;
  Key("right");
  EXPECT_EQ(Selected(), 2);
  // Buttons under a canvas group that forbids interaction are skipped as well.
  buttons[3]->navigation.mode = NavigationMode::Automatic;
  buttons[3]->widget()->AddComponent<CanvasGroup>()->interactable = false;
  env.Step();
  Key("right");
  EXPECT_EQ(Selected(), 2);
  Key("left");
  EXPECT_EQ(Selected(), 0);
  // In the grid, with the one below disabled and the next one unnavigable, a move down
  // goes to the nearest one on the bottom row beside them.
  row->SetActive(false);
  buttons.clear();
  MakeGrid();
  buttons[4]->interactable = false;
  buttons[7]->navigation.mode = NavigationMode::None;
  env.Step();
  Select(1);
  Key("down");
  EXPECT_TRUE(Selected() == 6 || Selected() == 8) << Selected();
}

TEST_F(NavigationTest, WrapAroundGoesToTheFarEnd) {
  MakeRow();
  for (Button* b : buttons) {
    b->navigation.mode = NavigationMode::Horizontal;
    b->navigation.wrapAround = true;
  }
  Select(3);
  Key("right");
  EXPECT_EQ(Selected(), 0);
  Key("left");
  EXPECT_EQ(Selected(), 3);
  // Without wrapping the end is the end.
  buttons[3]->navigation.wrapAround = false;
  Key("right");
  EXPECT_EQ(Selected(), 3);
}

TEST_F(NavigationTest, SubmitClicksTheSelectedButtonAndCancelGoesToItToo) {
  MakeGrid();
  auto* cancel = buttons[2]->widget()->AddComponent<CancelCounter>();
  Select(2);
  Key("return");
  Key("button a");
  Key("keypad enter");
  EXPECT_EQ(clicked, (std::vector<int>{2, 2, 2}));
  Key("escape");
  Key("button b");
  EXPECT_EQ(cancel->cancels, 2);
  // A disabled button is not clicked by a submit.
  buttons[2]->interactable = false;
  Key("return");
  EXPECT_EQ(clicked.size(), 3u);
  // Navigation events switched off: no moves, no submits.
  buttons[2]->interactable = true;
  events->sendNavigationEvents = false;
  Key("return");
  Key("left");
  EXPECT_EQ(clicked.size(), 3u);
  EXPECT_EQ(Selected(), 2);
}

TEST_F(NavigationTest, AHeldDirectionRepeatsAfterADelay) {
  Widget* column = Make("Column", nullptr, {100, 700});
  for (int i = 0; i < 8; ++i) {
    Button* b = MakeButton(column, i);
    RectTransform* rt = b->rectTransform();
    rt->anchoredPosition = {0, 300 - 80.0f * static_cast<float>(i)};
    buttons.push_back(b);
  }
  env.Step();
  Select(0);
  Input::InjectKeyDown("down");
  env.Step();
  EXPECT_EQ(Selected(), 1);
  // Held for 2/3 s: the second move after half a second, then ten a second.
  env.Step(39);
  EXPECT_EQ(Selected(), 3);
  Input::InjectKeyUp("down");
  env.Step(30);
  EXPECT_EQ(Selected(), 3);
}

TEST_F(NavigationTest, AMoveWithNothingSelectedSelectsTheFirstSelection) {
  MakeGrid();
  events->SetSelectedGameObject(nullptr);
  events->firstSelectedGameObject = buttons[6]->widget();
  Key("up");
  EXPECT_EQ(Selected(), 6);
  Key("up");
  EXPECT_EQ(Selected(), 3);
}

TEST_F(NavigationTest, FindSelectableLooksAheadInADirection) {
  MakeGrid();
  EXPECT_EQ(buttons[4]->FindSelectable({1, 0, 0}), buttons[5]);
  EXPECT_EQ(buttons[4]->FindSelectable({0, -1, 0}), buttons[7]);
  // Diagonally the nearest one straight in that direction.
  EXPECT_EQ(buttons[4]->FindSelectable({1, 1, 0}), buttons[2]);
  EXPECT_EQ(buttons[0]->FindSelectable({-1, 0, 0}), nullptr);
  EXPECT_EQ(buttons[4]->FindSelectableOnLeft(), buttons[3]);
}

}  // namespace
