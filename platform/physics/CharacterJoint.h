#pragma once
// A ragdoll joint (cone twist): twist about `axis` between lowTwistLimit and highTwistLimit,
// swing about `swingAxis` up to swing1Limit and about the third axis (axis × swingAxis) up to
// swing2Limit, all in degrees from the rest pose.

#include "platform/physics/Joint.h"
#include "platform/physics/JointLimits.h"

class CharacterJoint : public Joint {
 public:
  /// The first swing axis in this object's local space.
  Vector3 swingAxis{0, 1, 0};
  SoftJointLimit lowTwistLimit{-20};
  SoftJointLimit highTwistLimit{70};
  SoftJointLimit swing1Limit{40};
  SoftJointLimit swing2Limit{40};

 protected:
  Kind kind() const override { return Kind::Character; }
};
