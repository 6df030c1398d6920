#pragma once
// Keyframes of one animated value with one to four components (a float, a vector, a
// colour, or a rotation kept as a unit quaternion), sampled at a time in seconds.
//
// Between keys the value is interpolated linearly, held (step) or eased along a smooth
// curve through the keys (Catmull-Rom tangents, flat at the first and last key). Rotations
// always interpolate along the shortest arc (slerp); "smooth" eases the slerp fraction.
// A smooth curve may carry its own tangents per key (value per second on each side of the
// key); an infinite tangent holds the value until the next key. Weights ride along with the
// tangents so that a curve saved and read back is the same, but the curve is not weighted:
// segments are plain cubic Hermite.
// Before the first key and after the last the curve holds the end values.

#include <vector>

enum class CurveInterpolation { Linear, Step, Smooth };

class AnimationCurve {
 public:
  /// Floats per key: 1..4.
  int components = 1;
  /// The four components are a rotation quaternion (x, y, z, w).
  bool rotation = false;
  CurveInterpolation interpolation = CurveInterpolation::Linear;
  /// Key times in seconds, ascending.
  std::vector<float> times;
  /// `components` floats per key.
  std::vector<float> values;
  /// Optional, laid out as `values`: the slope arriving at and leaving each key, used by
  /// smooth curves instead of the Catmull-Rom ones when both are complete.
  std::vector<float> inTangents;
  std::vector<float> outTangents;
  /// Optional, laid out as `values`; carried, not used for sampling.
  std::vector<float> inWeights;
  std::vector<float> outWeights;

  bool hasTangents() const { return inTangents.size() == values.size() && outTangents.size() == values.size(); }
  /// The slopes the curve uses on either side of key `k` for component `comp`, as sampling
  /// sees them: linear segments' slopes, infinity for steps, the smooth curve's tangents.
  float InTangent(int k, int comp = 0) const;
  float OutTangent(int k, int comp = 0) const;

  int keyCount() const { return static_cast<int>(times.size()); }
  /// Time of the last key, seconds (0 without keys).
  float duration() const { return times.empty() ? 0.0f : times.back(); }
  /// Appends a key; `v` holds `components` floats. Keys must come in time order.
  void AddKey(float time, const float* v);
  /// Writes `components` floats for `time` (seconds) into `out`.
  void Sample(float time, float* out) const;

  /// Mixes `b` into `a` by `t` (0 keeps a, 1 gives b): linear, or slerp for rotations.
  static void Mix(float* a, const float* b, float t, int components, bool rotation);
};
