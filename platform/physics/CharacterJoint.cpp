/*
 * Registers the second axis and the four angle limits as component fields; the twist axis itself
 * comes with the Joint base.
 */
#include "platform/physics/CharacterJoint.h"

REGISTER_COMPONENT(CharacterJoint) {
  t.Base<Joint>();
  t.Field("swingAxis", &CharacterJoint::swingAxis);
  t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
  t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
  t.Field("swing1Limit", &CharacterJoint::swing1Limit);
  t.Field("swing2Limit", &CharacterJoint::swing2Limit);
}
