/*
 * Injects pointer, finger and key events and checks what Input reports in the frames that follow.
 * Injected events wait in a queue until env.Step applies them. Edges such as Began or GetKeyDown
 * last one frame, held state lasts until a release is applied, so the tests step once for each
 * state they expect.
 */
#include "platform/input/Input.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

class InputTest : public EngineTest {};

TEST_F(InputTest, AnInjectedPointerPressIsATouchThatBeganOnlyInItsFirstFrame) {
  Input::InjectPointer(true, 100, 50);
  env.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 50));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // Nothing is injected before this step: the passing of a frame alone turns Began into
  // Stationary.
  env.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::InjectPointerMove(110, 60);
  env.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // Measured from the position in the frame before: (110, 60) - (100, 50).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 10));
  Input::InjectPointer(false, 110, 60);
  env.Step();
  // An ended touch stays listed for one frame, so that its last phase can be read.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  env.Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, APressAndReleaseQueuedTogetherLandInTwoFrames) {
  // A click injected between two frames must not be lost: down in one frame, up in the next.
  Input::InjectPointer(true, 10, 10);
  Input::InjectPointer(false, 10, 10);
  env.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  env.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, AKeyTapIsDownThenUpAndNamesIgnoreCase) {
  Input::InjectKey("Space");
  env.Step();
  EXPECT_TRUE(Input::GetKeyDown("space"));
  EXPECT_TRUE(Input::GetKey("SPACE"));
  EXPECT_TRUE(Input::anyKeyDown());
  env.Step();
  EXPECT_FALSE(Input::GetKey("space"));
  EXPECT_TRUE(Input::GetKeyUp("space"));
  Input::InjectKeyDown("enter");
  env.Step();
  EXPECT_TRUE(Input::GetKey("return")) << "enter and return are one key";
}

TEST_F(InputTest, FingersAreTouchesOfTheirOwnBesideTheMouse) {
  Input::InjectFinger(3, TouchPhase::Began, 5, 6);
  Input::InjectPointer(true, 50, 60);
  env.Step();
  ASSERT_EQ(Input::touchCount(), 2);
  // The finger keeps the id it was injected with; the mouse's touch carries id 0.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  Input::InjectFinger(3, TouchPhase::Ended, 5, 6);
  env.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, TheRecorderSeesEveryEventWithTheFrameItWasAppliedIn) {
  std::vector<std::pair<std::uint64_t, InputEvent::Kind>> seen;
  Input::SetRecorder([&](std::uint64_t frame, const InputEvent& e) { seen.emplace_back(frame, e.kind); });
  env.Step();
  Input::InjectPointer(true, 1, 1);
  Input::InjectPointer(false, 1, 1);
  // Two frames, because a press and its release are never applied in the same one.
  env.Step(2);
  // The recorder refers to the local `seen`, so it is taken out before that vector goes away.
  Input::SetRecorder(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].second, InputEvent::Kind::PointerDown);
  EXPECT_EQ(seen[1].second, InputEvent::Kind::PointerUp);
  EXPECT_EQ(seen[1].first, seen[0].first + 1);
}

}  // namespace
