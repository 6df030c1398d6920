/*
 * Registers the touch-catching graphic on top of Graphic, adding no fields.
 */
#include "framework/ui/GameEngineUIRaycastTarget.h"

REGISTER_COMPONENT(GameEngineUIRaycastTarget) { t.Base<Graphic>(); }
