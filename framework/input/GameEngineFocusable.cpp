/*
 * Gives a control its focus look and decides where the focus goes from it. Awake collects the
 * texts, images and objects that UpdateLook and Flash later work on. Select and deselect events
 * set isSelected, and Update follows changes of the wanted highlight, runs the pulse and checks
 * for confirm. Directional moves act at once in OnMove, while a confirm target is stored in
 * switchFocusOnLateTo_ and selected in LateUpdate. Focus changes go through FocusInput, and
 * targets have to pass IsSelectable first.
 */
#include "framework/input/GameEngineFocusable.h"

#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/input/FocusInput.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <cmath>

// The quoted names tie the fields to the menu data, so renaming one here cuts it off from values
// stored under the old name.
REGISTER_COMPONENT(GameEngineFocusable) {
  t.Base<UIBehaviour>();
  t.Field("disableNavigation", &GameEngineFocusable::disableNavigation);
  t.Field("overideStandardNavigation", &GameEngineFocusable::overideStandardNavigation);
  t.Field("selectableIfNotInteractable", &GameEngineFocusable::selectableIfNotInteractable);
  t.Field("up", &GameEngineFocusable::up);
  t.Field("down", &GameEngineFocusable::down);
  t.Field("left", &GameEngineFocusable::left);
  t.Field("right", &GameEngineFocusable::right);
  t.Field("confirm", &GameEngineFocusable::confirm);
  t.Field("upAuto", &GameEngineFocusable::upAuto);
  t.Field("downAuto", &GameEngineFocusable::downAuto);
  t.Field("leftAuto", &GameEngineFocusable::leftAuto);
  t.Field("rightAuto", &GameEngineFocusable::rightAuto);
  t.Field("highlightText", &GameEngineFocusable::highlightText);
  t.Field("highlightTextObjects", &GameEngineFocusable::highlightTextObjects);
  t.Field("highlightImage", &GameEngineFocusable::highlightImage);
  t.Field("highlightImageObjects", &GameEngineFocusable::highlightImageObjects);
  t.Field("activateFocusObject", &GameEngineFocusable::activateFocusObject);
  t.Field("activableObjects", &GameEngineFocusable::activableObjects);
  t.Field("colorNormal", &GameEngineFocusable::colorNormal);
  t.Field("colorFocus", &GameEngineFocusable::colorFocus);
  t.Field("flashFocusText", &GameEngineFocusable::flashFocusText);
  t.Field("flashFocusImage", &GameEngineFocusable::flashFocusImage);
  t.Field("flashFocusObject", &GameEngineFocusable::flashFocusObject);
  t.Field("flashMin", &GameEngineFocusable::flashMin);
  t.Field("flashSpeed", &GameEngineFocusable::flashSpeed);
  t.Field("flashMultiplier", &GameEngineFocusable::flashMultiplier);
  t.Field("isSelected", &GameEngineFocusable::isSelected);
  t.Field("onSelect", &GameEngineFocusable::onSelect);
  t.Operation("Select", &GameEngineFocusable::Select);
  t.Operation("Flash", &GameEngineFocusable::Flash);
}

namespace {

/// The look's lists skip entries that are gone.
template <typename T, typename F>
void ForEachPresent(const std::vector<Ref<T>>& list, F&& f) {
  for (const Ref<T>& r : list)
    if (T* p = r.Get()) f(*p);
}

/// Stops an image of a focus object from catching touches meant for the control.
void NoTouchesOnFocusObject(Widget* w) {
  if (!w) return;
  // Only an image on the object itself is changed; images further down keep their touch setting.
  if (Image* image = w->GetComponent<Image>()) image->raycastTarget = false;
}

bool FocusAppQuitting() { return Engine::HasCurrent() && Engine::Current().quitting(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Making

void GameEngineFocusable::Awake() {
  // 1. The control's selectable and the enclosing menu.
  selectable_ = GetComponent<Selectable>();
  FindMenu();
  // 2. Taking navigation over: the toolkit never moves the focus away by itself.
  if (overideStandardNavigation)
    if (Selectable* s = selectable_.Get()) {
      s->navigation = Navigation{};
      s->navigation.mode = NavigationMode::Explicit;
    }
  // 3. Texts: the explicit list, else the control's own text, else all texts below it.
  listTextObjects_.clear();
  if (!highlightText || !highlightTextObjects.empty()) {
    listTextObjects_ = highlightTextObjects;
  } else if (Text* own = GetComponent<Text>()) {
    listTextObjects_.emplace_back(own);
  } else {
    for (Text* t : widget()->GetComponentsInChildren<Text>(true)) listTextObjects_.emplace_back(t);
  }
  // 4. Images, by the same rule.
  listImageObjects_.clear();
  // With the defaults, flag off and no explicit list, the image list ends up empty, so neither
  // UpdateLook nor Flash colours a picture through it.
  if (!highlightImage || !highlightImageObjects.empty()) {
    listImageObjects_ = highlightImageObjects;
  } else if (Image* own = GetComponent<Image>()) {
    listImageObjects_.emplace_back(own);
  } else {
    for (Image* i : widget()->GetComponentsInChildren<Image>(true)) listImageObjects_.emplace_back(i);
  }
  // 5. Focus objects: the explicit list, else the direct child "Focus".
  listWidgets_.clear();
  if (!activateFocusObject || !activableObjects.empty()) {
    listWidgets_ = activableObjects;
    ForEachPresent(listWidgets_, [](Widget& w) { NoTouchesOnFocusObject(&w); });
  } else {
    // Looks at direct children only and stops at the first match; a "Focus" object deeper down or
    // a second one is not picked up.
    for (Transform* child : transform()->children()) {
      if (child->widget()->name != "Focus") continue;
      NoTouchesOnFocusObject(child->widget());
      listWidgets_.emplace_back(child->widget());
      break;
    }
  }
}

void GameEngineFocusable::Start() {
  // Replaces the menu found in Awake, so a control placed under another parent in between gets the
  // right one.
  FindMenu();
  switchFocusOnLateTo_.Reset();
  UpdateLook();
}

void GameEngineFocusable::FindMenu() {
  menu_.Reset(widget()->GetComponentInParent<GameEngineMenu>());
  // Outside a menu both references are empty, and Update then skips the canvas group check.
  menuCanvasGroup_.Reset(menu_ ? menu_->_canvasGroup.Get() : nullptr);
}

void GameEngineFocusable::OnDestroy() {
  if (GameEngineMenu* m = menu_.Get()) m->RemoveInitialSelectable(selectable_.Get());
}

// ---------------------------------------------------------------------------------------
// Focus and look

void GameEngineFocusable::Select() {
  // With no highlight wanted, the control can be the current selection while isSelected stays
  // false and onSelect stays silent. Update calls Select again once the highlight is wanted.
  if (FocusInput::HighlightShown()) {
    isSelected = true;
    onSelect.Invoke();
    flashTime_ = 1.0f;
    Flash();
  }
  // Comes after Flash, so the focus objects appear with the pulse's alpha already on their images.
  // The listed images, and the texts if highlightText is on, show the plain focus colour until the
  // next Flash.
  UpdateLook();
}

void GameEngineFocusable::OnSelect(BaseEventData&) { Select(); }

void GameEngineFocusable::OnDeselect(BaseEventData&) {
  if (FocusAppQuitting()) return;
  isSelected = false;
  UpdateLook();
}

void GameEngineFocusable::OnEnable() {
  // OnDisable cleared isSelected, so a control that is still the current selection when it is
  // enabled again takes the look here, and onSelect fires once more.
  if (!isSelected && FocusInput::selectedWidget() == widget())
    Select();
  else
    UpdateLook();
}

void GameEngineFocusable::OnDisable() {
  isSelected = false;
  UpdateLook();
}

void GameEngineFocusable::UpdateLook() {
  // Update compares this stored answer with the current one to notice a change.
  lookHighlight_ = FocusInput::HighlightShown();
  const bool focused = isSelected && lookHighlight_;
  const Color& c = focused ? colorFocus : colorNormal;
  ForEachPresent(listWidgets_, [focused](Widget& w) { w.SetActive(focused); });
  if (highlightText) ForEachPresent(listTextObjects_, [&c](Text& t) { t.color = c; });
  // The image list is coloured whatever `highlightImage` says; the flag only builds the list.
  ForEachPresent(listImageObjects_, [&c](Image& i) { i.color = c; });
}

void GameEngineFocusable::Flash() {
  // 1. The pulse value: flashMin .. flashMin + 1.
  const float v = flashMin + (std::sin(flashTime_ * flashSpeed) + 1.0f) * 0.5f;
  // With the defaults v runs from 0.3 to 1.3 and alpha from 0.09 to 0.39. Right after Select the
  // time is 1, sin(6) is about -0.28, v about 0.66 and alpha about 0.20.
  const float alpha = v * flashMultiplier;
  const Color pulse(colorFocus.r, colorFocus.g, colorFocus.b, alpha);
  // 2. Texts, 3. images, 4. the focus objects' images (their own colour, the pulse's alpha).
  if (flashFocusText) ForEachPresent(listTextObjects_, [&pulse](Text& t) { t.color = pulse; });
  if (flashFocusImage) ForEachPresent(listImageObjects_, [&pulse](Image& i) { i.color = pulse; });
  if (flashFocusObject)
    ForEachPresent(listWidgets_, [alpha](Widget& w) {
      if (Image* image = w.GetComponent<Image>()) image->color.a = alpha;
    });
}

// ---------------------------------------------------------------------------------------
// Every frame

void GameEngineFocusable::Update() {
  // The highlight follows the input in use: a controller plugged in or keyboard navigation
  // begun shows it on the control in focus, a touch or a mouse press hides it.
  const bool highlight = FocusInput::HighlightShown();
  if (highlight != lookHighlight_) {
    // The control was selected while no highlight was wanted, so it catches up on the whole of
    // Select, onSelect included.
    if (highlight && !isSelected && FocusInput::selectedWidget() == widget()) {
      Select();
    } else {
      // Only the control's own flag drops; the event system's selection stays, which lets a later
      // arrow key bring the highlight back on the same control.
      if (!highlight) isSelected = false;
      UpdateLook();
    }
  }
  // 1. The pulse.
  if (isSelected) {
    // At the default speed of 6 radians per second one full pulse takes about 1.05 seconds.
    flashTime_ += Time::deltaTime();
    Flash();
  }
  // 2. Confirm: a button and "UISubmit" went down this frame.
  if (confirm.empty() || !FocusInput::IsAnyButtonDown() || !FocusInput::SubmitDown()) return;
  // 3. Only for the control in focus, while it and its menu take input.
  if (FocusInput::selectedWidget() != widget()) return;
  // A missing selectable or canvas group does not hold the confirm back; only one that is present
  // and not interactable does.
  if (Selectable* s = selectable_.Get(); s && !s->IsInteractable()) return;
  if (CanvasGroup* group = menuCanvasGroup_.Get(); group && !group->interactable) return;
  // 4. Only in the menu in front.
  GameEngineMenuManager* manager = GameEngineMenuManager::menuManager();
  GameEngineMenu* m = menu_.Get();
  // A control inside a menu confirms only while that menu is the current one; a control outside
  // any menu, checked below, only while there is no current menu. Without a manager neither check
  // applies.
  if (m && manager && manager->CurrentMenu.Get() != m) return;
  if (FocusInput::NewsfeedShowing()) return;
  if (!m && manager && manager->CurrentMenu) return;
  if (m && m->navigationJustEnabled) return;
  // 5. The click, 6. the target, taken after all per-frame steps.
  PlayClick();
  // The click has sounded even if the target cannot take the focus. The target is only stored:
  // moving now would let its own Update see the same press in this frame and pass the focus on,
  // from A to B and straight on to C.
  if (Selectable* target = confirm.front().Get(); IsSelectable(target)) switchFocusOnLateTo_ = target->widget();
}

void GameEngineFocusable::LateUpdate() {
  Widget* target = switchFocusOnLateTo_.Get();
  // Cleared before the move, so one confirm moves the focus once.
  switchFocusOnLateTo_.Reset();
  if (target) FocusInput::SetSelectedWidget(target);
}

void GameEngineFocusable::PlayClick() {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}

// ---------------------------------------------------------------------------------------
// Moving

std::vector<Ref<Selectable>>* GameEngineFocusable::ListOf(MoveDirection direction) {
  switch (direction) {
    case MoveDirection::Left:
      return &left;
    case MoveDirection::Up:
      return &up;
    case MoveDirection::Right:
      return &right;
    case MoveDirection::Down:
      return &down;
    case MoveDirection::None:
      break;
  }
  // None has no list, and OnMove then leaves the focus alone.
  return nullptr;
}

void GameEngineFocusable::OnMove(AxisEventData& e) {
  // 1. Covered menus do not move; 2. without the take-over the toolkit moves.
  if (disableNavigation || !overideStandardNavigation) return;
  std::vector<Ref<Selectable>>* list = ListOf(e.moveDir);
  if (!list) return;
  // 3. The first entry that may take the focus.
  if (FocusNextSelectable(*list)) return;
  // 4. The toolkit's neighbour in that direction, when the direction allows it.
  bool autoFlag = false;
  Vector3 direction(0);
  // For example, Left with no usable entry in the left list searches along (-1, 0, 0) if leftAuto
  // is set; if it is not, autoFlag stays false and nothing moves.
  switch (e.moveDir) {
    case MoveDirection::Left:
      autoFlag = leftAuto, direction = Vector3(-1, 0, 0);
      break;
    case MoveDirection::Up:
      autoFlag = upAuto, direction = Vector3(0, 1, 0);
      break;
    case MoveDirection::Right:
      autoFlag = rightAuto, direction = Vector3(1, 0, 0);
      break;
    case MoveDirection::Down:
      autoFlag = downAuto, direction = Vector3(0, -1, 0);
      break;
    case MoveDirection::None:
      break;
  }
  // 5. Otherwise the focus stays.
  if (autoFlag) FocusAutoSelectable(direction);
}

Selectable* GameEngineFocusable::FocusNextSelectable(const std::vector<Ref<Selectable>>& selectables) {
  for (const Ref<Selectable>& r : selectables) {
    Selectable* s = r.Get();
    // An entry that is gone, inactive or locked is passed over, so the order of the list is the
    // order of preference: with the first entry locked, the second gets the focus.
    if (!IsSelectable(s)) continue;
    FocusInput::SetSelectedWidget(s->widget());
    return s;
  }
  return nullptr;
}

Selectable* GameEngineFocusable::FocusAutoSelectable(const Vector3& direction) {
  Selectable* own = selectable_.Get();
  if (!own) return nullptr;
  Selectable* next = own->FindSelectable(direction);
  // Just one neighbour is tried. If it may not take the focus, the search does not go on beyond
  // it.
  if (!IsSelectable(next)) return nullptr;
  FocusInput::SetSelectedWidget(next->widget());
  return next;
}

bool GameEngineFocusable::IsSelectable(const Selectable* selectable) {
  // These checks come first because the lines below read from the selectable, which has to exist.
  if (!selectable || selectable->IsDestroyed() || !selectable->widget()->activeInHierarchy()) return false;
  if (selectable->IsInteractable()) return true;
  // A locked control qualifies only through a focusable of its own that allows it; without one it
  // is refused.
  const GameEngineFocusable* focusable = selectable->GetComponent<GameEngineFocusable>();
  return focusable && focusable->selectableIfNotInteractable;
}

void GameEngineFocusable::InvokeButtonClick(Button* button) {
  if (!button) return;
  BaseEventData e(EventSystem::current());
  // Runs the submit handling of the object, not a pointer click. Nothing of this focusable is
  // used, so the button may belong to another control.
  ExecuteEvents::Execute<ISubmitHandler>(button->widget(), [&](ISubmitHandler& h) { h.OnSubmit(e); });
}

// ---------------------------------------------------------------------------------------
// Setting neighbours

namespace {
void ReplaceNeighbours(std::vector<Ref<Selectable>>& list, Selectable* next) {
  // The old entries go even when next is null. The direction's auto flag is left as it is, so a
  // cleared direction can still move the focus through the toolkit's search.
  list.clear();
  if (next) list.emplace_back(next);
}
}  // namespace

void GameEngineFocusable::SetNavigationUp(Selectable* next) { ReplaceNeighbours(up, next); }
void GameEngineFocusable::SetNavigationDown(Selectable* next) { ReplaceNeighbours(down, next); }
void GameEngineFocusable::SetNavigationLeft(Selectable* next) { ReplaceNeighbours(left, next); }
void GameEngineFocusable::SetNavigationRight(Selectable* next) { ReplaceNeighbours(right, next); }
// An empty confirm list makes Update return early, so the control then plays no click from there
// either.
void GameEngineFocusable::SetNavigationConfirm(Selectable* next) { ReplaceNeighbours(confirm, next); }
