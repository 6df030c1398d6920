/*
 * Maps values between ranges, converts between 2D vectors and degrees, and answers hit tests. The
 * clamped range forms limit the source value and then call the unclamped ones; the angle forms for
 * two points pass their difference to the single-vector forms. Rectangles come in two conventions,
 * y as the top or as the bottom edge, so a caller must choose the test that fits its rectangle.
 */
#include "framework/services/GameEngineMath.h"

#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

namespace {

/// Clamps like the engine's own clamp: below `lo` gives `lo`, else above `hi` gives `hi`
/// (so a reversed range is still answered, never undefined).
float ClampTo(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace

float GameEngineMath::ScaleValueWithSource(float sourceVal, float sourceMin, float sourceMax, float outputMin,
                                           float outputMax) {
  // Keeps the division below from dividing by zero. Mapping 0..10 onto 100..200 turns 5 into 150,
  // and 20 into 300 since nothing is clamped here.
  if (sourceMax == sourceMin) return outputMin;
  return (sourceVal - sourceMin) * ((outputMax - outputMin) / (sourceMax - sourceMin)) + outputMin;
}

float GameEngineMath::ScaleValueWithSourceClamped(float sourceVal, float sourceMin, float sourceMax, float outputMin,
                                                  float outputMax) {
  return ScaleValueWithSource(ClampTo(sourceVal, sourceMin, sourceMax), sourceMin, sourceMax, outputMin, outputMax);
}

float GameEngineMath::ScaleValueInvertedWithSource(float sourceVal, float sourceMin, float sourceMax, float outputMax,
                                                   float outputMin) {
  // The output bounds come in the order max, min here, opposite to the plain form. With 0..10 and
  // outputs 200, 100 a value of 2 gives 200 - 2 * 10 = 180.
  if (sourceMax == sourceMin) return outputMax;
  return outputMax - (sourceVal - sourceMin) * ((outputMax - outputMin) / (sourceMax - sourceMin));
}

float GameEngineMath::ScaleValueInvertedWithSourceClamped(float sourceVal, float sourceMin, float sourceMax,
                                                          float outputMax, float outputMin) {
  return ScaleValueInvertedWithSource(ClampTo(sourceVal, sourceMin, sourceMax), sourceMin, sourceMax, outputMax,
                                      outputMin);
}

bool GameEngineMath::GetRandomBool() { return GetRandomBool(50); }

// A chance of 0 or less is never true, and 100 or more is always true.
bool GameEngineMath::GetRandomBool(int chance) { return Random::Range(0, 100) < chance; }

float GameEngineMath::ToAngleD(Vector2 v) { return std::atan2(v.y, v.x) * kRad2Deg; }

// The swapped arguments measure from +y toward +x: (0, 1) gives 0 and (1, 0) gives 90.
float GameEngineMath::DeprecatedToAngleD(Vector2 v) { return std::atan2(v.x, v.y) * kRad2Deg; }

float GameEngineMath::AngleFromToD(Vector2 from, Vector2 to) { return ToAngleD(to - from); }

float GameEngineMath::DeprecatedAngleFromToD(Vector2 from, Vector2 to) { return DeprecatedToAngleD(to - from); }

// A direction of (0, 1) gives 180 and (0, -1) gives 0.
float GameEngineMath::DeprecatedAngle(Vector2 from, Vector2 to) { return 180.0f - DeprecatedAngleFromToD(from, to); }

float GameEngineMath::GetAngleDifferenceBetweenDAngles(float angleA, float angleB) {
  // The difference wrapped onto one turn, then the shorter way round.
  float d = std::fmod(std::fabs(angleA - angleB), 360.0f);
  // Angles -170 and 180 differ by 350, which becomes 10.
  return d > 180.0f ? 360.0f - d : d;
}

float GameEngineMath::VectorToAngle(Vector2 v, bool radians) {
  float a = std::atan2(v.y, v.x);
  return radians ? a : a * kRad2Deg;
}

Vector2 GameEngineMath::AngleDToVector(float angle) {
  float r = angle * kDeg2Rad;
  return {std::cos(r), std::sin(r)};
}

bool GameEngineMath::DoesLeftTopRectContainPoint(const Rect& rc, Vector2 pt) {
  return DoesLeftTopRectContainPoint(rc, pt, 0.0f);
}

bool GameEngineMath::DoesLeftTopRectContainPoint(const Rect& rc, Vector2 pt, float tolerance) {
  return pt.y <= rc.y + tolerance && pt.x >= rc.x - tolerance && pt.x <= rc.x + rc.width + tolerance &&
         pt.y >= rc.y - rc.height - tolerance;
}

bool GameEngineMath::DoesLeftBottomRectContainPoint(const Rect& rc, Vector2 pt) {
  return pt.y >= rc.y && pt.x >= rc.x && pt.x <= rc.x + rc.width && pt.y <= rc.y + rc.height;
}

float GameEngineMath::DistancePointToRectangle(Vector2 point, const Rect& rect) {
  // Taking min and max accepts a negative width or height.
  const float left = std::min(rect.x, rect.x + rect.width), right = std::max(rect.x, rect.x + rect.width);
  const float bottom = std::min(rect.y, rect.y + rect.height), top = std::max(rect.y, rect.y + rect.height);
  // Each axis contributes 0 while the point lies between the edges; overshoots of 3 and 4 give a
  // distance of 5.
  const float dx = std::max({left - point.x, 0.0f, point.x - right});
  const float dy = std::max({bottom - point.y, 0.0f, point.y - top});
  return std::sqrt(dx * dx + dy * dy);
}

bool GameEngineMath::LineIntersectsCircle(Vector3 center, float radius, Vector3 rayStart, Vector3 rayEnd) {
  const Vector3 d = rayEnd - rayStart;
  const Vector3 f = rayStart - center;
  const float a = glm::dot(d, d);
  const float c = glm::dot(f, f) - radius * radius;
  if (a == 0.0f) return c <= 0.0f;  // no direction: the point itself
  const float b = 2.0f * glm::dot(f, d);
  // Discriminant of |f + t * d|^2 = radius^2. t is not limited to 0..1, so hits beyond both points
  // count, and a tangent (exactly 0) counts too.
  return b * b - 4.0f * a * c >= 0.0f;
}

float GameEngineMath::Distance(Vector2 pointStart, float pointEndX, float pointEndY) {
  const float dx = pointEndX - pointStart.x, dy = pointEndY - pointStart.y;
  return std::sqrt(dx * dx + dy * dy);
}
