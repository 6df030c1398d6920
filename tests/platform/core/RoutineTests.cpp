/*
 * Runs coroutines on a component and checks when each kind of wait lets them go on and what ends
 * them. StartRoutine runs the body up to its first wait; after that the engine's frames resume it,
 * and each step leaves an entry in the Runner's log. A test therefore starts a routine, runs
 * frames or seconds, and compares the log or the engine's count of routines.
 */
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

class Runner : public Component {
 public:
  std::vector<std::string> log;

  // Waits after every entry, the last included, so "done" comes n frames after the start:
  // Frames(2) logs "frame 0" at once, "frame 1" in the next frame and "done" in the one after.
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      log.push_back("frame " + std::to_string(Time::frameCount()));
      co_await NextFrame();
    }
    log.push_back("done");
  }
  Routine Seconds(float s, bool real) {
    log.push_back("start");
    if (real)
      co_await WaitForSecondsRealtime(s);
    else
      co_await WaitForSeconds(s);
    log.push_back("after");
  }
  // Keeps only the pointer, so the flag has to outlive the routine.
  Routine Until(bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    log.push_back("flag");
  }
  Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    log.push_back("eof");
  }
  Routine Child() {
    log.push_back("child start");
    co_await WaitForSeconds(0.1f);
    log.push_back("child end");
  }
  Routine Parent() {
    log.push_back("parent start");
    co_await Child();
    log.push_back("parent end");
  }
  // Waits first so that the exception is thrown while the engine runs a frame and not inside
  // StartRoutine.
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("routine broke");
  }
  bool logLate = false;
  void LateUpdate() override {
    if (logLate) log.push_back("late");
  }
};

REGISTER_COMPONENT(Runner) {}

class RoutineTest : public EngineTest {
 protected:
  // Base classes are constructed before members, so the engine fixture is in place when this
  // object is made.
  Runner* r = Widget::Create("r")->AddComponent<Runner>();
};

}  // namespace

TEST_F(RoutineTest, ARoutineRunsAtOnceToItsFirstWaitThenOncePerFrame) {
  r->StartRoutine(r->Frames(2));
  EXPECT_EQ(r->log, (std::vector<std::string>{"frame 0"}));
  r->SetEnabled(false);  // disabling the component does not stop its routines
  engine().RunFrames(3);
  EXPECT_EQ(r->log, (std::vector<std::string>{"frame 0", "frame 1", "done"}));
}

TEST_F(RoutineTest, WaitsForGameTimeOrRealTime) {
  Time::SetTimeScale(0);
  r->StartRoutine(r->Seconds(0.5f, false));
  engine().RunSeconds(1);
  EXPECT_EQ(r->log.size(), 1u);  // game time does not pass while paused
  Time::SetTimeScale(1);
  engine().RunSeconds(0.51);
  EXPECT_EQ(r->log.back(), "after");

  // Without this the "after" of the first routine would satisfy the check below.
  r->log.clear();
  Time::SetTimeScale(0);
  r->StartRoutine(r->Seconds(0.5f, true));
  engine().RunSeconds(0.51);
  EXPECT_EQ(r->log.back(), "after");
}

TEST_F(RoutineTest, WaitUntilResumesInTheFrameTheConditionHolds) {
  bool flag = false;
  r->StartRoutine(r->Until(&flag));
  engine().RunFrames(3);
  EXPECT_TRUE(r->log.empty());
  flag = true;
  engine().RunFrames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"flag"}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdate) {
  r->logLate = true;
  r->StartRoutine(r->EndOfFrame());
  engine().RunFrames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"late", "eof"}));
}

TEST_F(RoutineTest, AnAwaitedRoutineRunsToItsEndBeforeTheParentGoesOn) {
  r->StartRoutine(r->Parent());
  EXPECT_EQ(r->log, (std::vector<std::string>{"parent start", "child start"}));
  r->log.clear();
  // 0.2 s is well past the child's wait of 0.1 s. The parent has no wait of its own after the
  // child, so both ends appear.
  engine().RunSeconds(0.2);
  EXPECT_EQ(r->log, (std::vector<std::string>{"child end", "parent end"}));
}

TEST_F(RoutineTest, StoppingOneOrAllAndDeactivationEndRoutines) {
  RoutineHandle a = r->StartRoutine(r->Frames(10));
  r->StartRoutine(r->Frames(10));
  EXPECT_EQ(engine().routineCount(), 2u);
  // The handle picks out one of two identical routines; the other must still be counted after the
  // next frame.
  r->StopRoutine(a);
  engine().RunFrames(1);
  EXPECT_EQ(engine().routineCount(), 1u);
  r->StopAllRoutines();
  engine().RunFrames(1);
  EXPECT_EQ(engine().routineCount(), 0u);

  r->StartRoutine(r->Frames(10));
  // Deactivating the object ends its routines, unlike disabling the component, which lets them run
  // on.
  r->widget()->SetActive(false);
  engine().RunFrames(1);
  EXPECT_EQ(engine().routineCount(), 0u);
  r->widget()->SetActive(true);

  r->StartRoutine(r->Frames(10));
  Destroy(r->widget());
  engine().RunFrames(2);
  EXPECT_EQ(engine().routineCount(), 0u);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
  LogCapture log;
  r->StartRoutine(r->Throws());
  engine().RunFrames(2);
  EXPECT_TRUE(log.Contains("routine broke"));
  EXPECT_EQ(engine().routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineCanWaitForAnAsyncOperation) {
  struct Op : AsyncOperation {
    bool done = false;
    bool isDone() const override { return done; }
  };
  auto op = std::make_shared<Op>();
  bool resumed = false;
  // The operation and the flag are parameters and not captures: a coroutine copies its parameters
  // into its own frame, while captures stay in the lambda object and are lost with it.
  auto wait = [](std::shared_ptr<Op> o, bool* flag) -> Routine {
    co_await WaitFor(o);
    *flag = true;
  };
  r->StartRoutine(wait(op, &resumed));
  engine().RunFrames(2);
  EXPECT_FALSE(resumed);
  op->done = true;
  engine().RunFrames(1);
  EXPECT_TRUE(resumed);
}
