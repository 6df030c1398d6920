#include <gtest/gtest.h>

#include "platform/animation/AnimationCurve.h"
#include "platform/core/Math.h"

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
