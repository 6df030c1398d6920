/*
 * Evaluates keyframed curves: Sample clamps the time to the keys, finds the two keys around it and
 * interpolates, and Mix blends two sampled values. Values lie in one flat array, so key k starts
 * at k * components. Smooth curves take their slopes from the stored tangents or, without a
 * complete set, from the neighbouring keys, and the tangent queries make the same choice.
 */
#include "platform/animation/AnimationCurve.h"

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Values are stored as x, y, z, w, but the constructor takes w first; FromQuat is the reverse.
Quaternion ToQuat(const float* v) { return Quaternion(v[3], v[0], v[1], v[2]); }

void FromQuat(const Quaternion& q, float* out) {
  out[0] = q.x;
  out[1] = q.y;
  out[2] = q.z;
  out[3] = q.w;
}

/// Catmull-Rom tangent (value per second) at key k: the slope between its neighbours, flat at ends.
float CatmullRom(const AnimationCurve& c, int k, int comp) {
  const int n = c.keyCount();
  if (k <= 0 || k >= n - 1) return 0.0f;
  float dt = c.times[k + 1] - c.times[k - 1];
  if (dt <= 0) return 0.0f;
  // For keys at 0, 1 and 3 s with values 0, 5 and 6, the middle tangent is (6 - 0) / 3 = 2; the
  // key's own value plays no part.
  return (c.values[(k + 1) * c.components + comp] - c.values[(k - 1) * c.components + comp]) / dt;
}

/// Slope of the segment from key k to key k + 1.
float Slope(const AnimationCurve& c, int k, int comp) {
  const float dt = c.times[k + 1] - c.times[k];
  if (dt <= 0) return 0.0f;
  return (c.values[(k + 1) * c.components + comp] - c.values[k * c.components + comp]) / dt;
}

}  // namespace

// The arriving slope belongs to the segment before the key, so the first key has none and gives 0
// for steps and linear curves. An index out of range also gives 0.
float AnimationCurve::InTangent(int k, int comp) const {
  if (k < 0 || k >= keyCount() || comp < 0 || comp >= components) return 0.0f;
  switch (interpolation) {
    case CurveInterpolation::Step:
      return k > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    case CurveInterpolation::Linear:
      return k > 0 ? Slope(*this, k - 1, comp) : 0.0f;
    case CurveInterpolation::Smooth:
      break;
  }
  return hasTangents() ? inTangents[k * components + comp] : CatmullRom(*this, k, comp);
}

// Mirrors InTangent with the segment after the key, so here it is the last key that has no slope.
float AnimationCurve::OutTangent(int k, int comp) const {
  if (k < 0 || k >= keyCount() || comp < 0 || comp >= components) return 0.0f;
  switch (interpolation) {
    case CurveInterpolation::Step:
      return k < keyCount() - 1 ? std::numeric_limits<float>::infinity() : 0.0f;
    case CurveInterpolation::Linear:
      return k < keyCount() - 1 ? Slope(*this, k, comp) : 0.0f;
    case CurveInterpolation::Smooth:
      break;
  }
  return hasTangents() ? outTangents[k * components + comp] : CatmullRom(*this, k, comp);
}

void AnimationCurve::AddKey(float time, const float* v) {
  times.push_back(time);
  // The component count fixes how many floats are copied and must not change once keys exist.
  values.insert(values.end(), v, v + components);
}

void AnimationCurve::Sample(float time, float* out) const {
  const int n = keyCount();
  if (n == 0) {
    for (int i = 0; i < components; ++i) out[i] = 0.0f;
    return;
  }
  // Clamp to the ends.
  if (n == 1 || time <= times.front()) {
    std::copy_n(values.begin(), components, out);
    return;
  }
  if (time >= times.back()) {
    std::copy_n(values.begin() + (n - 1) * components, components, out);
    return;
  }
  // Key k is the last one at or before `time`.
  const int k = static_cast<int>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
  // A time strictly between the first and last key gives k from 0 to n - 2, so key k + 1 exists.
  // With keys at 0, 1 and 2 s, time 1.5 gives k = 1.
  const float* a = &values[k * components];
  const float* b = &values[(k + 1) * components];
  if (interpolation == CurveInterpolation::Step) {
    std::copy_n(a, components, out);
    return;
  }
  const float span = times[k + 1] - times[k];
  const float u = span > 0 ? (time - times[k]) / span : 1.0f;
  if (rotation) {
    // The easing starts and ends with zero speed: u = 0.25 becomes 0.15625, while 0.5 stays 0.5.
    // Stored tangents are not used for rotations.
    float f = interpolation == CurveInterpolation::Smooth ? u * u * (3 - 2 * u) : u;
    FromQuat(glm::slerp(ToQuat(a), ToQuat(b), f), out);
    return;
  }
  if (interpolation == CurveInterpolation::Linear) {
    for (int i = 0; i < components; ++i) out[i] = a[i] + (b[i] - a[i]) * u;
    return;
  }
  // Cubic Hermite between the two keys.
  const float u2 = u * u, u3 = u2 * u;
  // h00 and h01 weigh the key values, h10 and h11 the slopes. At u = 0 only h00 is 1 and at u = 1
  // only h01, so the curve passes through both keys.
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  const bool own = hasTangents();
  for (int i = 0; i < components; ++i) {
    const float m0 = own ? outTangents[k * components + i] : CatmullRom(*this, k, i);
    const float m1 = own ? inTangents[(k + 1) * components + i] : CatmullRom(*this, k + 1, i);
    // Tested per component, so one may hold while the others move; an infinite slope in the sum
    // below would not give a usable value.
    if (!std::isfinite(m0) || !std::isfinite(m1)) {
      out[i] = a[i];  // a stepped tangent holds the key's value
      continue;
    }
    // Tangents are per second, and multiplying by the span turns them into change per segment,
    // which the weights expect.
    out[i] = h00 * a[i] + h10 * span * m0 + h01 * b[i] + h11 * span * m1;
  }
}

// The result replaces a. A t outside 0..1 is treated as the nearer end, and with rotation set both
// arrays must hold four floats.
void AnimationCurve::Mix(float* a, const float* b, float t, int components, bool rotation) {
  if (t <= 0) return;
  if (t >= 1) {
    std::copy_n(b, components, a);
    return;
  }
  if (rotation) {
    FromQuat(glm::slerp(ToQuat(a), ToQuat(b), t), a);
    return;
  }
  for (int i = 0; i < components; ++i) a[i] += (b[i] - a[i]) * t;
}
