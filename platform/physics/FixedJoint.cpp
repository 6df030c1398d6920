/*
 * Registers the fixed joint, which adds no fields to Joint's.
 */
#include "platform/physics/FixedJoint.h"

REGISTER_COMPONENT(FixedJoint) { t.Base<Joint>(); }
