/*
 * Scaling by the frame's time keeps the turning rate independent of the frame rate.
 */
#include "level/Rotator.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

REGISTER_COMPONENT(Rotator) { t.Field("speed", &Rotator::speed); }

void Rotator::Update() { transform()->Rotate({0, 0, speed * Time::deltaTime()}); }
