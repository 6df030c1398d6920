#include "flow/Menu.h"

#include "framework/input/FocusInput.h"
#include "platform/core/Widget.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Selectable.h"

REGISTER_COMPONENT(Menu) { t.Base<GameEngineMenu>(); }

namespace {

/// May take the focus as the menu opens (its canvas group may not have told it yet that
/// input is back, so the control's own flag counts).
bool CanTakeFocus(const Selectable* s) {
  return s && !s->IsDestroyed() && s->widget()->activeInHierarchy() && s->interactable;
}

}  // namespace

void Menu::OnMenuOpened() {
  GameEngineMenu::OnMenuOpened();
  if (menuState == MenuState::Opened && !IsClosing) FocusInitialSelectable();
}

void Menu::FocusInitialSelectable() {
  Widget* selected = FocusInput::selectedWidget();
  if (selected && selected->activeInHierarchy() && ExecuteEvents::IsAncestorOrSelf(widget(), selected)) return;
  Selectable* target = nullptr;
  if (Widget* initial = initialSelectedWidget.Get()) {
    Selectable* s = initial->GetComponent<Selectable>();
    if (!s) s = initial->GetComponentInChildren<Selectable>();
    if (CanTakeFocus(s)) target = s;
  }
  for (const Ref<Selectable>& r : initialSelectables) {
    if (target) break;
    if (CanTakeFocus(r.Get())) target = r.Get();
  }
  if (target) FocusInput::SetSelectedWidget(target->widget());
}
