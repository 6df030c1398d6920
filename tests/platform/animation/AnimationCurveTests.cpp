#include "platform/animation/AnimationCurve.h"
#include "platform/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

AnimationCurve Scalar(CurveInterpolation mode, std::initializer_list<std::pair<float, float>> keys) {
  AnimationCurve c;
  c.interpolation = mode;
  for (auto [t, v] : keys) c.AddKey(t, &v);
  return c;
}

float At(const AnimationCurve& c, float t) {
  float v = 0;
  c.Sample(t, &v);
  return v;
}

}  // namespace

TEST(AnimationCurveTest, SamplesBetweenAndBeyondItsKeys) {
  struct Case {
    CurveInterpolation mode;
    float time, expected;
  };
  const auto linear = CurveInterpolation::Linear, step = CurveInterpolation::Step, smooth = CurveInterpolation::Smooth;
  const Case cases[] = {
      {linear, -1, 0},
      {linear, 0, 0},
      {linear, 0.5f, 1},
      {linear, 1, 2},
      {linear, 2, 0},
      {linear, 3, 0},
      {step, 0.99f, 0},
      {step, 1, 2},
      {step, 1.5f, 2},
      {smooth, 0, 0},
      {smooth, 1, 2},
      {smooth, 5, 0},
      // Flat at the first key, so the smooth curve starts slower than the straight line.
      {smooth, 0.25f, 0.3125f},
  };
  const AnimationCurve curves[] = {Scalar(linear, {{0, 0}, {1, 2}, {2, 0}}), Scalar(step, {{0, 0}, {1, 2}, {2, 0}}),
                                   Scalar(smooth, {{0, 0}, {1, 2}, {2, 0}})};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " at " << c.time);
    EXPECT_NEAR(At(curves[static_cast<int>(c.mode)], c.time), c.expected, 1e-5f);
  }
  // The smooth curve passes through the middle key with a flat top (Catmull-Rom: (0 - 0) / 2).
  const AnimationCurve& s = curves[2];
  EXPECT_NEAR(At(s, 0.99f), At(s, 1.01f), 1e-3f);
}

TEST(AnimationCurveTest, RotationsTurnAlongTheShortestArc) {
  AnimationCurve c;
  c.components = 4;
  c.rotation = true;
  // 0 to 270 degrees about y is the same as 0 to -90: the short way goes through -45.
  for (auto [t, deg] : {std::pair{0.0f, 0.0f}, std::pair{1.0f, 270.0f}}) {
    Quaternion q = Math::AngleAxis(deg, {0, 1, 0});
    float v[4] = {q.x, q.y, q.z, q.w};
    c.AddKey(t, v);
  }
  float v[4];
  c.Sample(0.5f, v);
  Quaternion mid(v[3], v[0], v[1], v[2]);
  Vector3 forward = mid * Vector3(0, 0, 1);
  EXPECT_NEAR(forward.x, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(glm::length(mid), 1.0f, 1e-5f);
}

TEST(AnimationCurveTest, ASmoothCurveWithItsOwnTangentsFollowsThemAndAnInfiniteOneHolds) {
  // Keys 0 -> 1 over one second. With both tangents 1 the Hermite segment is the straight
  // line; with both 0 it eases in and out; an infinite one holds the first value.
  struct Case {
    float outTangent, inTangent, time, expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {1, 1, 0.25f, 0.25f},
      {0, 0, 0.25f, 0.15625f},
      {0, 0, 0.5f, 0.5f},
      {inf, 1, 0.75f, 0},
      {1, inf, 0.99f, 0},
      // A steep start overshoots the straight line early on.
      {4, 0, 0.25f, 0.71875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tangents " << c.outTangent << ", " << c.inTangent << " at " << c.time);
    AnimationCurve curve = Scalar(CurveInterpolation::Smooth, {{0, 0}, {1, 1}});
    curve.outTangents = {c.outTangent, 0};
    curve.inTangents = {0, c.inTangent};
    ASSERT_TRUE(curve.hasTangents());
    EXPECT_NEAR(At(curve, c.time), c.expected, 1e-5f);
  }
  // Tangents for only some keys are not used: the curve keeps its Catmull-Rom ones.
  AnimationCurve partial = Scalar(CurveInterpolation::Smooth, {{0, 0}, {1, 1}});
  partial.outTangents = {1};
  EXPECT_FALSE(partial.hasTangents());
  EXPECT_NEAR(At(partial, 0.25f), 0.15625f, 1e-5f);
}

TEST(AnimationCurveTest, TangentsReportTheSlopesEachModeSamplesWith) {
  const AnimationCurve linear = Scalar(CurveInterpolation::Linear, {{0, 0}, {1, 2}, {3, 0}});
  EXPECT_FLOAT_EQ(linear.InTangent(0), 0);
  EXPECT_FLOAT_EQ(linear.OutTangent(0), 2);
  EXPECT_FLOAT_EQ(linear.InTangent(1), 2);
  EXPECT_FLOAT_EQ(linear.OutTangent(1), -1);
  EXPECT_FLOAT_EQ(linear.InTangent(2), -1);
  EXPECT_FLOAT_EQ(linear.OutTangent(2), 0);
  const AnimationCurve step = Scalar(CurveInterpolation::Step, {{0, 0}, {1, 2}});
  EXPECT_TRUE(std::isinf(step.OutTangent(0)));
  EXPECT_TRUE(std::isinf(step.InTangent(1)));
  const AnimationCurve smooth = Scalar(CurveInterpolation::Smooth, {{0, 0}, {1, 2}, {3, 0}});
  EXPECT_FLOAT_EQ(smooth.InTangent(1), 0);   // (0 - 0) / 3
  EXPECT_FLOAT_EQ(smooth.OutTangent(0), 0);  // flat at the ends
  EXPECT_FLOAT_EQ(linear.InTangent(7), 0);   // no such key
}
