/*
 * Registers RectMask2D as a UIBehaviour without data fields.
 */
#include "platform/ui/RectMask2D.h"

REGISTER_COMPONENT(RectMask2D) { t.Base<UIBehaviour>(); }
