/*
 * Registers Mask with its base and its single data field.
 */
#include "platform/ui/Mask.h"

REGISTER_COMPONENT(Mask) {
  t.Base<RectMask2D>();
  t.Field("showMaskGraphic", &Mask::showMaskGraphic);
}
