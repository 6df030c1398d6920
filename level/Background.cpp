/*
 * Registers the two backdrop images so that scene data can fill them.
 */
#include "level/Background.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

REGISTER_COMPONENT(Background) {
  t.Field("backgroundMain", &Background::backgroundMain);
  t.Field("background", &Background::background);
}
