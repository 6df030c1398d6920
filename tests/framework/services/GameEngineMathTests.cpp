/*
 * Checks the range mapping, angle, rectangle, distance, line and random helpers of GameEngineMath
 * against answers that can be worked out by hand. Two angle conventions appear: the plain
 * functions count counterclockwise from the positive x axis, the Deprecated ones clockwise from
 * the positive y axis.
 */
#include "framework/services/GameEngineMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using M = GameEngineMath;

TEST(GameEngineMathTest, ValuesMapBetweenRanges) {
  struct Case {
    float v, sMin, sMax, oMin, oMax, plain, clamped, inverted, invertedClamped;
  };
  // Inverted forms take (outputMax, outputMin) in that order.
  const Case cases[] = {
      {5, 0, 10, 0, 100, 50, 50, 50, 50},         {2.5f, 0, 10, 0, 100, 25, 25, 75, 75},
      {15, 0, 10, 0, 100, 150, 100, -50, 0},      {-5, 0, 10, 0, 100, -50, 0, 150, 100},
      {1280, 0, 1280, 0, 1136, 1136, 1136, 0, 0},
  };
  // For 15 in 0..10 mapped to 0..100 the plain form runs on to 150 and the clamped one stops at
  // 100. Inverted, the same value gives 100 - 150 = -50, clamped to 0.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(M::ScaleValueWithSource(c.v, c.sMin, c.sMax, c.oMin, c.oMax), c.plain) << c.v;
    EXPECT_FLOAT_EQ(M::ScaleValueWithSourceClamped(c.v, c.sMin, c.sMax, c.oMin, c.oMax), c.clamped) << c.v;
    EXPECT_FLOAT_EQ(M::ScaleValueInvertedWithSource(c.v, c.sMin, c.sMax, c.oMax, c.oMin), c.inverted) << c.v;
    EXPECT_FLOAT_EQ(M::ScaleValueInvertedWithSourceClamped(c.v, c.sMin, c.sMax, c.oMax, c.oMin), c.invertedClamped)
        << c.v;
  }
}

TEST(GameEngineMathTest, AnEmptySourceRangeGivesTheStartOfTheOutputInsteadOfInfinity) {
  EXPECT_EQ(M::ScaleValueWithSource(3, 5, 5, 10, 20), 10);
  EXPECT_EQ(M::ScaleValueWithSourceClamped(7, 5, 5, 10, 20), 10);
  // The start is the first output argument, which in the inverted forms is the maximum, hence 20
  // and not 10.
  EXPECT_EQ(M::ScaleValueInvertedWithSource(3, 5, 5, 20, 10), 20);
  EXPECT_EQ(M::ScaleValueInvertedWithSourceClamped(3, 0, 0, 20, 10), 20);
}

/// The difference as first written: right only inside (-180, 180].
float OriginalDifference(float a, float b) {
  float d = std::fabs(a - b);
  // For -170 and 170 the direct difference is 340 and the way across 180 is 360 - 170 - 170 = 20,
  // so 20 wins. Angles of the same sign get no such second look.
  if (a < 0 && b >= 0) return std::min(d, std::fabs(360 - b + a));
  if (b < 0 && a >= 0) return std::min(std::fabs(b - a), std::fabs(360 - a + b));
  return d;
}

TEST(GameEngineMathTest, AngleDifferenceIsTheShorterWayRoundForAnyAngles) {
  struct Case {
    float a, b, expected;
  };
  // Whole turns have to drop out first: 720 counts as 0, -540 as 180, and 359 and -359 lie 718
  // apart, which is 2 short of two turns.
  const Case cases[] = {{10, 350, 20}, {350, 10, 20}, {-170, 170, 20}, {0, 180, 180},  {90, -90, 180},
                        {45, 30, 15},  {720, 10, 10}, {-10, 10, 20},   {-540, 0, 180}, {359, -359, 2}};
  for (const Case& c : cases)
    EXPECT_NEAR(M::GetAngleDifferenceBetweenDAngles(c.a, c.b), c.expected, 1e-4) << c.a << " " << c.b;
  // Inside (-180, 180] the answers are those of the first formula.
  for (float a = -179; a <= 180; a += 7)
    for (float b = -179; b <= 180; b += 11)
      EXPECT_NEAR(M::GetAngleDifferenceBetweenDAngles(a, b), OriginalDifference(a, b), 1e-4) << a << " " << b;
}

TEST(GameEngineMathTest, AnglesOfDirections) {
  EXPECT_NEAR(M::ToAngleD({0, 1}), 90, 1e-4);
  EXPECT_NEAR(M::ToAngleD({-1, 0}), 180, 1e-4);
  EXPECT_NEAR(M::DeprecatedToAngleD({0, 1}), 0, 1e-4);
  EXPECT_NEAR(M::DeprecatedToAngleD({1, 0}), 90, 1e-4);
  EXPECT_NEAR(M::AngleFromToD({1, 1}, {1, 3}), 90, 1e-4);
  EXPECT_NEAR(M::DeprecatedAngle({1, 1}, {2, 1}), 90, 1e-4);
  // With true the result is in radians. Straight down is -90 degrees rather than 270, so results
  // are signed.
  EXPECT_NEAR(M::VectorToAngle({0, -1}, true), -M::kDeg2Rad * 90, 1e-5);
  Vector2 v = M::AngleDToVector(90);
  EXPECT_NEAR(v.x, 0, 1e-5);
  EXPECT_NEAR(v.y, 1, 1e-5);
}

TEST(GameEngineMathTest, RectangleTestsAndDistances) {
  const Rect top{0, 10, 4, 2};  // y is the top edge: covers y 8..10
  EXPECT_TRUE(M::DoesLeftTopRectContainPoint(top, {2, 9}));
  // The point is the lower right corner, so the edges belong to the rectangle.
  EXPECT_TRUE(M::DoesLeftTopRectContainPoint(top, {4, 8}));
  EXPECT_FALSE(M::DoesLeftTopRectContainPoint(top, {2, 11}));
  // The last argument widens the rectangle on its sides: 10.5 just reaches the top edge moved to
  // 10.5, while -0.6 lies beyond the left edge moved to -0.5.
  EXPECT_TRUE(M::DoesLeftTopRectContainPoint(top, {2, 10.5f}, 0.5f));
  EXPECT_FALSE(M::DoesLeftTopRectContainPoint(top, {-0.6f, 9}, 0.5f));
  const Rect bottom{0, 8, 4, 2};  // y is the bottom edge: covers y 8..10
  EXPECT_TRUE(M::DoesLeftBottomRectContainPoint(bottom, {2, 9}));
  EXPECT_FALSE(M::DoesLeftBottomRectContainPoint(bottom, {2, 7.9f}));

  EXPECT_EQ(M::DistancePointToRectangle({2, 9}, bottom), 0);
  EXPECT_EQ(M::DistancePointToRectangle({4, 10}, bottom), 0);
  EXPECT_FLOAT_EQ(M::DistancePointToRectangle({7, 9}, bottom), 3);
  EXPECT_FLOAT_EQ(M::DistancePointToRectangle({2, 5}, bottom), 3);
  // Beyond a corner both gaps count: 7 - 4 = 3 across and 14 - 10 = 4 up give 5.
  EXPECT_FLOAT_EQ(M::DistancePointToRectangle({7, 14}, bottom), 5);
  EXPECT_FLOAT_EQ(M::Distance({1, 1}, 4, 5), 5);
}

TEST(GameEngineMathTest, LinesMeetSpheresAndAPointOnlyWhenInside) {
  const Vector3 c{0, 0, 0};
  EXPECT_TRUE(M::LineIntersectsCircle(c, 1, {-5, 0.5f, 0}, {5, 0.5f, 0}));
  EXPECT_FALSE(M::LineIntersectsCircle(c, 1, {-5, 2, 0}, {5, 2, 0}));
  EXPECT_TRUE(M::LineIntersectsCircle(c, 1, {5, 0, 0}, {6, 0, 0}));  // the infinite line counts
  // Equal ends give no direction, so the question becomes whether that point lies in the sphere.
  // The surface counts as inside, as the next check shows with distance 1 and radius 1.
  EXPECT_TRUE(M::LineIntersectsCircle(c, 1, {0.5f, 0, 0}, {0.5f, 0, 0}));
  EXPECT_TRUE(M::LineIntersectsCircle(c, 1, {1, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(M::LineIntersectsCircle(c, 1, {3, 0, 0}, {3, 0, 0}));
}

TEST(GameEngineMathTest, RandomBoolsAtTheExtremes) {
  for (int i = 0; i < 500; ++i) {
    EXPECT_TRUE(M::GetRandomBool(100));
    EXPECT_FALSE(M::GetRandomBool(0));
  }
  int trues = 0;
  for (int i = 0; i < 2000; ++i) trues += M::GetRandomBool() ? 1 : 0;
  // A fair draw gives about 1000 with a standard deviation near 22, so bounds 200 away do not fail
  // by bad luck.
  EXPECT_GT(trues, 800);
  EXPECT_LT(trues, 1200);
}

}  // namespace
