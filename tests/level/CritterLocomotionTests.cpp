// How a critter walks, climbs, turns and falls, on real physics with the game's critter.

#include "level/Critter.h"
#include "platform/physics/Rigidbody.h"
#include "tests/level/LevelFixture.h"

#include <cmath>

namespace {

class CritterLocomotionTest : public LevelTest {
 protected:
  /// A floor from x = -10 to 30 with its top at y = 0, and whatever else.
  void Floor(nlohmann::json extra = nlohmann::json::array()) {
    extra.push_back(Block("Floor", {10, -0.5f, 0}, {40, 1, 3}));
    LoadObjects(extra);
  }
};

}  // namespace

TEST_F(CritterLocomotionTest, ACritterWalksRightAtSpeedTwoOnFlatGround) {
  Floor();
  Critter* c = SpawnCritter({0, 0, 0});
  Steps(60);
  EXPECT_TRUE(c->isGrounded);
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 2);
  EXPECT_EQ(c->facingDirection, FacingDirection::Right);
  float x0 = c->transform()->position().x;
  Steps(50);
  EXPECT_NEAR(c->transform()->position().x - x0, 2.0f, 0.05f);  // 1 s at 2 units per second
  EXPECT_NEAR(c->transform()->position().y, 0, 0.02f);
  EXPECT_NEAR(c->transform()->position().z, 0, 1e-4f);  // keeps its depth
}

TEST_F(CritterLocomotionTest, AStepOfFiveHundredthsIsWalkedOverWithoutAWalkOver) {
  Floor(nlohmann::json::array({Block("Step", {5, 0.025f, 0}, {6, 0.05f, 3})}));
  Critter* c = SpawnCritter({0, 0, 0});
  bool everWalkOver = false;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    everWalkOver = everWalkOver || c->walkingOverObstacle;
    EXPECT_NE(c->moveSpeed.x, 1.0f);
  }
  EXPECT_FALSE(everWalkOver);
  EXPECT_GT(c->transform()->position().x, 3.0f);  // it is on the step
  EXPECT_NEAR(c->transform()->position().y, 0.05f, 0.03f);
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 2);
}

TEST_F(CritterLocomotionTest, AStepOfThreeTenthsIsClimbedAtHalfSpeedThenWalkedAtTwo) {
  Floor(nlohmann::json::array({Block("Step", {4.5f, 0.15f, 0}, {3, 0.3f, 3})}));
  Critter* c = SpawnCritter({0, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return c->walkingOverObstacle; }, 200));
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 1);
  EXPECT_FLOAT_EQ(c->moveSpeed.y, 5);
  ASSERT_TRUE(StepUntil([&] { return !c->walkingOverObstacle; }, 100));
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 2);
  EXPECT_FLOAT_EQ(c->moveSpeed.y, 0);
  Steps(40);
  EXPECT_GT(c->transform()->position().x, 3.2f);
  EXPECT_NEAR(c->transform()->position().y, 0.3f, 0.05f);  // walks on the step
  EXPECT_EQ(c->facingDirection, FacingDirection::Right);
}

TEST_F(CritterLocomotionTest, AWallOneHighTurnsTheCritter) {
  Floor(nlohmann::json::array({Block("Wall", {3.5f, 0.5f, 0}, {1, 1, 3})}));
  Critter* c = SpawnCritter({0, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return c->facingDirection == FacingDirection::Left; }, 200));
  EXPECT_FLOAT_EQ(c->moveSpeed.x, -2);
  EXPECT_LT(c->transform()->position().x, 3.0f);
  EXPECT_FALSE(c->walkingOverObstacle);
  Steps(50);
  EXPECT_LT(c->transform()->position().x, 2.0f);  // walking back
}

TEST_F(CritterLocomotionTest, ACritterThatMayOnlyWalkLeftStandsAtAWallWithoutTurning) {
  Floor(nlohmann::json::array({Block("Wall", {-3.5f, 0.5f, 0}, {1, 1, 3})}));
  Critter* c = SpawnCritter({0, 0, 0});
  c->Turn();
  c->AllowWalkDirections(AllowedWalkDirection::Left);
  Steps(150);
  EXPECT_FLOAT_EQ(c->moveSpeed.x, -2);
  EXPECT_EQ(c->facingDirection, FacingDirection::Left);
  EXPECT_NEAR(c->transform()->position().x, -2.75f, 0.1f);  // against the wall
  EXPECT_GT(c->cntNoXChanges, 5);                           // stuck, deciding every step
}

TEST_F(CritterLocomotionTest, AFallingCritterLosesTenPercentOfItsXSpeedPerStepAndFallsAtMostNine) {
  Floor();
  Critter* c = SpawnCritter({0, 20, 0});
  ASSERT_TRUE(StepUntil([&] { return c->isFalling; }, 20));
  float prev = c->body->velocity().x;
  for (int i = 0; i < 5; ++i) {
    Steps(1);
    float now = c->body->velocity().x;
    if (std::fabs(prev) > 1e-4f) {
      EXPECT_NEAR(now / prev, 0.9f, 0.01f);
    }
    prev = now;
  }
  float lowest = 0;
  while (c->transform()->position().y > 2) {
    Steps(1);
    lowest = std::min(lowest, c->body->velocity().y);
  }
  // Capped at 9 before the step; gravity within the step adds a little.
  EXPECT_GE(lowest, -9.25f);
  EXPECT_LT(lowest, -9.0f);
  ASSERT_TRUE(StepUntil([&] { return c->isGrounded; }, 100));
  Steps(1);
  EXPECT_FALSE(c->isFalling);  // "Walk" again on landing
}

TEST_F(CritterLocomotionTest, PressedAgainstSomethingForSixStepsItDecides) {
  Floor();
  Critter* c = SpawnCritter({0, 0, 0});
  Steps(10);
  // Hold the critter in place: its x stops changing.
  c->FreezeX(true);
  int steps = 0;
  while (!c->walkingOverObstacle && c->facingDirection == FacingDirection::Right && steps < 20) {
    Steps(1);
    ++steps;
  }
  EXPECT_EQ(steps, 7);                  // the first step still moves; then 6 without change
  EXPECT_TRUE(c->walkingOverObstacle);  // nothing in the box ahead: it tries to climb
}

TEST_F(CritterLocomotionTest, ACritterBelowMinusTenLeavesTheLevel) {
  LoadObjects(nlohmann::json::array());
  Critter* c = SpawnCritter({0, -9, 0});
  Steps(40);
  EXPECT_FALSE(c->widget()->activeSelf());
}

TEST_F(CritterLocomotionTest, ItsScreenPositionIsItsBodyAsTheCameraSeesIt) {
  Floor();
  Critter* c = SpawnCritter({0, 0, 0});
  Vector3 p = c->GetScreenPosition();
  EXPECT_NEAR(p.x, 640, 0.5f);  // straight ahead of the camera in x
  EXPECT_GT(p.y, 200);
  EXPECT_NEAR(p.z, 16, 0.01f);  // depth in world units
}
