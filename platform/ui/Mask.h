#pragma once
// A mask shaped by the graphic on its object. It clips like RectMask2D (to the rectangle of
// the object, which is what the viewports and panels of this game use); with
// `showMaskGraphic` off the mask's own graphic is not drawn, though it still takes touches.

#include "platform/ui/RectMask2D.h"

class Mask : public RectMask2D {
 public:
  bool showMaskGraphic = true;
};
