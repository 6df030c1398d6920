/*
 * Holds just the registration; the hook's logic is inline in its header.
 */
#include "level/CritterBehaviourBridge.h"

REGISTER_STATE_BEHAVIOUR(CritterBehaviourBridge);
