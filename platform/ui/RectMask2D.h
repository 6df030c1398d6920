#pragma once
// Clips everything below it (its own graphics included) to its rectangle on screen: what
// lies outside is neither drawn nor touched. Masks nest: the clip is the overlap of all the
// masks above. The rectangle is taken axis-aligned on screen (rotated masks clip to their
// bounding box). A scroll rect's viewport usually carries one.

#include "platform/ui/UIBehaviour.h"

class RectMask2D : public UIBehaviour {};
