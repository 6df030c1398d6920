/*
 * Turns by rotationSpeed per Update without scaling by time, so the visible speed follows the
 * frame rate.
 */
#include "level/Wheel.h"

#include "platform/core/Engine.h"

REGISTER_COMPONENT(Wheel) { t.Field("rotationSpeed", &Wheel::rotationSpeed); }

void Wheel::Update() { transform()->Rotate({0, 0, rotationSpeed}); }
