// A list or grid container writing the focus neighbours of its nodes.

#include "framework/input/GameEngineFocusable.h"
#include "framework/input/GameEngineFocusableSelect.h"
#include "framework/input/GameEngineNavigatableContent.h"
#include "framework/ui/GameEngineFlowLayoutGroup.h"
#include "tests/framework/input/FocusFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a container with its nodes and translates the focus lists back into node indices, so that
// the tests can state links as plain numbers.
class NavigatableContentTest : public FocusTest {
 protected:
  /// A content with `n` nodes, each a button with a focusable; a grid of `columns` when
  /// that is positive.
  void MakeContent(int n, int columns) {
    Widget* holder = Make("Holder", nullptr, {800, 600});
    // The holder stays inactive until the content is assigned and the nodes exist, so activation
    // finds a complete container.
    holder->SetActive(false);
    list = Add<GameEngineNavigatableContent>(holder);
    Widget* c = Make("Content", holder, {800, 600});
    if (columns > 0) Add<GameEngineFlowLayoutGroup>(c);
    list->content = RT(c);
    for (int i = 0; i < n; ++i) {
      Widget* node = MakeButton("Node" + std::to_string(i), {0, 0}, c);
      nodes.push_back(node);
      focusables.push_back(Focusable(node));
    }
    holder->SetActive(true);
    if (columns > 0) c->GetComponent<GameEngineFlowLayoutGroup>()->columnCount = columns;
  }
  /// The node index a list leads to, or -1 for none, or -2 for more than one.
  int Target(const std::vector<Ref<Selectable>>& l) const {
    if (l.empty()) return -1;
    if (l.size() > 1) return -2;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (l[0].Get() == ButtonOf(nodes[i])) return static_cast<int>(i);
    // One entry that is none of the nodes, such as a button outside the content; a value of its
    // own keeps it apart from an empty list.
    return -3;
  }

  GameEngineNavigatableContent* list = nullptr;
  std::vector<Widget*> nodes;
  std::vector<GameEngineFocusable*> focusables;
};

TEST_F(NavigatableContentTest, AGridOfSevenInThreeColumnsLinksEveryNodeByTheGridRule) {
  MakeContent(7, 3);
  list->RebuildNavigation();
  struct Case {
    int node, up, down, left, right;  // -1: nothing written
  };
  // Up is the index minus 3 and down the index plus 3, held to 0..6: node 1 goes up to 0, and node
  // 4 goes down to 7, held to 6. Left and right are the index minus or plus 1. Right writes
  // nothing in the last column (2 and 5), left nothing at the start of the later rows (3 and 6),
  // while node 0 leads to itself. Node 6 is in the first column, so its right is 7, held to 6.
  const Case cases[] = {
      {0, 0, 3, 0, 1}, {1, 0, 4, 0, 2},  {2, 0, 5, 1, -1}, {3, 0, 6, -1, 4},
      {4, 1, 6, 3, 5}, {5, 2, 6, 4, -1}, {6, 3, 6, -1, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("node " + std::to_string(k.node));
    const GameEngineFocusable& f = *focusables[static_cast<size_t>(k.node)];
    EXPECT_EQ(Target(f.up), k.up);
    EXPECT_EQ(Target(f.down), k.down);
    EXPECT_EQ(Target(f.left), k.left);
    EXPECT_EQ(Target(f.right), k.right);
  }
}

TEST_F(NavigatableContentTest, AListLinksNeighboursAndLeavesTheEndsAsTheyWere) {
  MakeContent(4, 0);
  Widget* outside = MakeButton("Back", {0, 300});
  // The outer links are set before the rebuild, which must leave them in place at both ends.
  focusables[3]->SetNavigationDown(ButtonOf(outside));
  focusables[0]->SetNavigationUp(ButtonOf(outside));
  nodes[2]->SetActive(false);  // an inactive node is no node
  list->RebuildNavigation();
  // Nodes 0, 1 and 3 remain, so 1 and 3 become direct neighbours across the gap.
  EXPECT_EQ(list->focusableNodes.size(), 3u);
  EXPECT_EQ(Target(focusables[0]->down), 1);
  EXPECT_EQ(Target(focusables[1]->down), 3);
  EXPECT_EQ(Target(focusables[3]->up), 1);
  EXPECT_EQ(focusables[3]->down.size(), 1u);
  EXPECT_EQ(focusables[3]->down[0].Get(), ButtonOf(outside)) << "the last node keeps its down list";
  EXPECT_EQ(focusables[0]->up[0].Get(), ButtonOf(outside)) << "the first node keeps its up list";
}

TEST_F(NavigatableContentTest, IndexLinksOutsideTheListDoNothingAndAMarkerNamesTheNodesControl) {
  MakeContent(3, 0);
  // Collects the nodes without linking them: the index calls need the list, and the down lists
  // must still be empty for the checks below.
  list->RebuildFocusableNodesList();
  Widget* outside = MakeButton("Back", {0, 300});
  auto* back = Focusable(outside);
  // Valid indices are 0 to 2. Each call has one bad side: a target past the end, a negative
  // source, then a target past the end for a control outside the list.
  list->SetNavigationDown(0, 7);
  list->SetNavigationDown(-1, ButtonOf(outside));
  list->SetNavigationDown(ButtonOf(outside), 5);
  EXPECT_TRUE(focusables[0]->down.empty());
  EXPECT_TRUE(back->down.empty());
  // The same call with a valid index does write, so the index was what stopped the earlier one.
  list->SetNavigationDown(ButtonOf(outside), 2);
  EXPECT_EQ(Target(back->down), 2);
  // A node with a marker stands for the control the marker names (here its own).
  nodes[1]->AddComponent<GameEngineFocusableSelect>();
  EXPECT_EQ(list->GetFocusable(RT(nodes[1])), ButtonOf(nodes[1]));
  EXPECT_EQ(list->GetFocusable(RT(nodes[0])), ButtonOf(nodes[0]));
}

TEST_F(NavigatableContentTest, AMissingContentIsReportedAndWritesNothing) {
  Widget* holder = Make("Holder");
  auto* l = Add<GameEngineNavigatableContent>(holder);
  // No content was assigned, so the rebuild must end with an empty list instead of reading through
  // the missing reference.
  l->RebuildNavigation();
  EXPECT_TRUE(l->focusableNodes.empty());
}

}  // namespace
