/*
 * Registers the hinge's limit switch and angle range beside Joint's fields.
 */
#include "platform/physics/HingeJoint.h"

REGISTER_COMPONENT(HingeJoint) {
  t.Base<Joint>();
  t.Field("useLimits", &HingeJoint::useLimits);
  t.Field("limits", &HingeJoint::limits);
}
