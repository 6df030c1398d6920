// Asserts for programmer errors and the set-up check of references a scene must supply.

#include "platform/core/Assert.h"
#include "platform/core/RequireReference.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

/// A component with two references a scene would set.
class ReferenceHolder : public Component {
 public:
  Ref<Widget> target;
  Ref<ReferenceHolder> partner;
};
REGISTER_COMPONENT(ReferenceHolder) {}

class RequireReferenceTest : public EngineTest {};

}  // namespace

TEST(AssertTest, AFailedAssertNamesItsFileLineAndExpressionAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int two = 2;
  EXPECT_DEATH(CRITTERS_ASSERT(two + two == 5), "Assert: .*AssertTests\\.cpp:[0-9]+: two \\+ two == 5 failed");
  // A holding assert lets the program go on.
  CRITTERS_ASSERT(two + two == 4);
}

TEST_F(RequireReferenceTest, EveryMissingReferenceIsOneErrorNamingTheObjectAndTheField) {
  Widget* root = Widget::Create("Level");
  Widget* w = Widget::Create("Gate");
  w->transform().SetParent(&root->transform());
  auto* holder = w->AddComponent<ReferenceHolder>();
  LogCapture log;
  // Both missing: both reported, each once.
  EXPECT_FALSE(RequireReferences(*holder, "target", holder->target, "partner", holder->partner));
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "ReferenceHolder: object \"Level/Gate\" has no target"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "ReferenceHolder: object \"Level/Gate\" has no partner"), 1);
  // One set: only the other is reported.
  log.Clear();
  holder->target = root;
  EXPECT_FALSE(RequireReferences(*holder, "target", holder->target, "partner", holder->partner));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "has no partner"), 1);
  // All set: silent.
  log.Clear();
  holder->partner = holder;
  EXPECT_TRUE(RequireReferences(*holder, "target", holder->target, "partner", holder->partner));
  EXPECT_TRUE(log.Entries().empty());
  // A reference that was set and whose object is destroyed counts as missing.
  Widget* gone = Widget::Create("Gone");
  holder->target = gone;
  DestroyImmediate(gone);
  EXPECT_FALSE(RequireReference(*holder, "target", holder->target));
}
