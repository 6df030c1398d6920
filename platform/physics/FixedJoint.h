#pragma once
// Holds two bodies together as one (or a body in place in the world).

#include "platform/physics/Joint.h"

class FixedJoint : public Joint {
 protected:
  Kind kind() const override { return Kind::Fixed; }
};
