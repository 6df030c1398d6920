#pragma once
// Shared arithmetic of the framework: mapping a value from one range to another, angles
// between directions in degrees, rectangles and simple hit tests. No instance state.
//
// Degrees and radians convert with 57.29578 degrees per radian and 0.017453292 radians per
// degree. 2D angles are measured from +x toward +y.

#include "platform/core/Math.h"
#include "platform/render/Screen.h"

class GameEngineMath {
 public:
  static constexpr float kRad2Deg = 57.29578f;
  static constexpr float kDeg2Rad = 0.017453292f;

  // Range mapping. An empty source range (sourceMin == sourceMax) has no slope: every value
  // maps to the start of the output range (outputMin; outputMax for the inverted forms).
  /// (sourceVal - sourceMin) * ((outputMax - outputMin) / (sourceMax - sourceMin)) + outputMin.
  static float ScaleValueWithSource(float sourceVal, float sourceMin, float sourceMax, float outputMin,
                                    float outputMax);
  /// The same with sourceVal first clamped to [sourceMin, sourceMax].
  static float ScaleValueWithSourceClamped(float sourceVal, float sourceMin, float sourceMax, float outputMin,
                                           float outputMax);
  /// outputMax - (sourceVal - sourceMin) * ((outputMax - outputMin) / (sourceMax - sourceMin)).
  static float ScaleValueInvertedWithSource(float sourceVal, float sourceMin, float sourceMax, float outputMax,
                                            float outputMin);
  static float ScaleValueInvertedWithSourceClamped(float sourceVal, float sourceMin, float sourceMax, float outputMax,
                                                   float outputMin);

  /// A uniform whole number in [0, 100) is below 50.
  static bool GetRandomBool();
  /// A uniform whole number in [0, 100) is below `chance` (percent).
  static bool GetRandomBool(int chance);

  /// atan2(v.y, v.x) in degrees.
  static float ToAngleD(Vector2 v);
  /// atan2(v.x, v.y) in degrees (x and y swapped).
  static float DeprecatedToAngleD(Vector2 v);
  /// ToAngleD of to - from.
  static float AngleFromToD(Vector2 from, Vector2 to);
  static float DeprecatedAngleFromToD(Vector2 from, Vector2 to);
  /// 180 minus DeprecatedAngleFromToD.
  static float DeprecatedAngle(Vector2 from, Vector2 to);
  /// The smaller angle between two directions given in degrees, 0..180, for any angles
  /// (for example 10 and 350 are 20 degrees apart).
  static float GetAngleDifferenceBetweenDAngles(float angleA, float angleB);
  /// atan2(v.y, v.x), in degrees unless `radians`.
  static float VectorToAngle(Vector2 v, bool radians = false);
  /// (cos, sin) of `angle` degrees.
  static Vector2 AngleDToVector(float angle);

  /// For a rectangle whose y is its top edge and which extends downwards.
  static bool DoesLeftTopRectContainPoint(const Rect& rc, Vector2 pt);
  /// The same with every bound widened by `tolerance`.
  static bool DoesLeftTopRectContainPoint(const Rect& rc, Vector2 pt, float tolerance);
  /// For a rectangle whose y is its bottom edge.
  static bool DoesLeftBottomRectContainPoint(const Rect& rc, Vector2 pt);
  /// 0 inside (edges included); beside an edge the distance to that edge; diagonally outside
  /// the distance to the nearest corner. y is the bottom edge.
  static float DistancePointToRectangle(Vector2 point, const Rect& rect);
  /// Whether the infinite line through both points meets the sphere. A segment of zero
  /// length is a point: true when it lies inside the sphere or on it.
  static bool LineIntersectsCircle(Vector3 center, float radius, Vector3 rayStart, Vector3 rayEnd);
  /// Distance from `pointStart` to (pointEndX, pointEndY).
  static float Distance(Vector2 pointStart, float pointEndX, float pointEndY);
};
