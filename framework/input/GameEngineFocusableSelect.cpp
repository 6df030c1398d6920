/*
 * Looks up the selectable on the marker's own object afresh at each call.
 */
#include "framework/input/GameEngineFocusableSelect.h"

#include "platform/ui/Selectable.h"

REGISTER_COMPONENT(GameEngineFocusableSelect) { t.Base<UIBehaviour>(); }

Selectable* GameEngineFocusableSelect::GetFocusable(bool /*ifActiveOnly*/) { return GetComponent<Selectable>(); }
