#pragma once
// Angle limits of joints, as scene data writes them.

#include "platform/core/FieldCodec.h"

/// The angle range of a hinge, degrees about its axis.
struct JointLimits {
  float min = 0;
  float max = 0;
  bool operator==(const JointLimits&) const = default;
};

/// One limit angle of a character joint, degrees.
struct SoftJointLimit {
  float limit = 0;
  bool operator==(const SoftJointLimit&) const = default;
};

/// Scene data: {"min": -30, "max": 45}.
template <>
struct FieldCodec<JointLimits> {
  static void Read(const nlohmann::json& j, JointLimits& v, LoadContext& ctx);
  static nlohmann::json Write(const JointLimits& v, SaveContext&);
  static void Remap(JointLimits&, const CloneMap&) {}
};

/// Scene data: a number of degrees, or {"limit": 40}.
template <>
struct FieldCodec<SoftJointLimit> {
  static void Read(const nlohmann::json& j, SoftJointLimit& v, LoadContext& ctx);
  static nlohmann::json Write(const SoftJointLimit& v, SaveContext&);
  static void Remap(SoftJointLimit&, const CloneMap&) {}
};
