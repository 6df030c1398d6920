#pragma once
// A hinge: the bodies turn about `axis` only, optionally within limits.

#include "platform/physics/Joint.h"
#include "platform/physics/JointLimits.h"

class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  /// Allowed angle about the axis, degrees, measured from the rest pose (right-hand rule).
  JointLimits limits;

 protected:
  Kind kind() const override { return Kind::Hinge; }
};
