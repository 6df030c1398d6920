/*
 * Keeps the list of enabled controls, works out which look each one shows, and moves the selection
 * between them. Pointer and selection events only set flags; UpdateState turns the flags into one
 * state and fades the target graphic when that state differs from the last one applied. A move
 * event goes through OnMove to the neighbour lookup for its direction, which uses the explicit
 * neighbour or scans the shared list, and Navigate then hands the result to the event system. The
 * codecs at the top read and write the colours and the navigation settings as JSON.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace {
// Holds plain pointers without owning them, so OnDisable has to take each one out before its
// object goes away. The order is the order of enabling, which decides ties in FindSelectable.
std::vector<Selectable*>& List() {
  static std::vector<Selectable*> l;
  return l;
}

// An absent key leaves `c` as it was, so a partial colour object keeps the defaults for the rest.
void ReadColorField(const nlohmann::json& j, const char* key, Color& c, LoadContext& ctx) {
  if (!j.contains(key)) return;
  JsonPathScope s(ctx, key);
  FieldCodec<Color>::Read(j[key], c, ctx);
}
}  // namespace

void FieldCodec<ColorBlock>::Read(const nlohmann::json& j, ColorBlock& v, LoadContext& ctx) {
  if (!j.is_object()) codec::Expected(ctx, "an object of colours", j);
  // This pass only checks the names, so that a misspelt key is reported instead of being ignored;
  // the values are read by key below. A new member must be added to this list as well as to the
  // reads and to Write.
  for (auto& [k, val] : j.items())
    if (k != "normalColor" && k != "highlightedColor" && k != "pressedColor" && k != "selectedColor" &&
        k != "disabledColor" && k != "colorMultiplier" && k != "fadeDuration")
      ctx.Fail("unknown member \"" + k + "\" of colours");
  ReadColorField(j, "normalColor", v.normalColor, ctx);
  ReadColorField(j, "highlightedColor", v.highlightedColor, ctx);
  ReadColorField(j, "pressedColor", v.pressedColor, ctx);
  ReadColorField(j, "selectedColor", v.selectedColor, ctx);
  ReadColorField(j, "disabledColor", v.disabledColor, ctx);
  if (j.contains("colorMultiplier")) {
    JsonPathScope s(ctx, "colorMultiplier");
    v.colorMultiplier = codec::ReadFloat(j["colorMultiplier"], ctx);
  }
  if (j.contains("fadeDuration")) {
    JsonPathScope s(ctx, "fadeDuration");
    v.fadeDuration = codec::ReadFloat(j["fadeDuration"], ctx);
  }
}

nlohmann::json FieldCodec<ColorBlock>::Write(const ColorBlock& v, SaveContext& ctx) {
  return {{"normalColor", FieldCodec<Color>::Write(v.normalColor, ctx)},
          {"highlightedColor", FieldCodec<Color>::Write(v.highlightedColor, ctx)},
          {"pressedColor", FieldCodec<Color>::Write(v.pressedColor, ctx)},
          {"selectedColor", FieldCodec<Color>::Write(v.selectedColor, ctx)},
          {"disabledColor", FieldCodec<Color>::Write(v.disabledColor, ctx)},
          {"colorMultiplier", v.colorMultiplier},
          {"fadeDuration", v.fadeDuration}};
}

// Members are read as they are met, so one that is absent keeps the value already in `v`.
void FieldCodec<Navigation>::Read(const nlohmann::json& j, Navigation& v, LoadContext& ctx) {
  if (!j.is_object()) codec::Expected(ctx, "a navigation object", j);
  for (auto& [k, val] : j.items()) {
    JsonPathScope s(ctx, k);
    if (k == "mode")
      FieldCodec<NavigationMode>::Read(val, v.mode, ctx);
    else if (k == "selectOnUp")
      FieldCodec<Ref<Selectable>>::Read(val, v.selectOnUp, ctx);
    else if (k == "selectOnDown")
      FieldCodec<Ref<Selectable>>::Read(val, v.selectOnDown, ctx);
    else if (k == "selectOnLeft")
      FieldCodec<Ref<Selectable>>::Read(val, v.selectOnLeft, ctx);
    else if (k == "selectOnRight")
      FieldCodec<Ref<Selectable>>::Read(val, v.selectOnRight, ctx);
    else if (k == "wrapAround")
      FieldCodec<bool>::Read(val, v.wrapAround, ctx);
    else
      ctx.Fail("unknown member \"" + k + "\" of navigation");
  }
}

nlohmann::json FieldCodec<Navigation>::Write(const Navigation& v, SaveContext& ctx) {
  return {{"mode", FieldCodec<NavigationMode>::Write(v.mode, ctx)},
          {"selectOnUp", FieldCodec<Ref<Selectable>>::Write(v.selectOnUp, ctx)},
          {"selectOnDown", FieldCodec<Ref<Selectable>>::Write(v.selectOnDown, ctx)},
          {"selectOnLeft", FieldCodec<Ref<Selectable>>::Write(v.selectOnLeft, ctx)},
          {"selectOnRight", FieldCodec<Ref<Selectable>>::Write(v.selectOnRight, ctx)},
          {"wrapAround", v.wrapAround}};
}

// Only the four neighbours are references; mode and wrapAround are plain values that a clone can
// keep as they are.
void FieldCodec<Navigation>::Remap(Navigation& v, const CloneMap& map) {
  FieldCodec<Ref<Selectable>>::Remap(v.selectOnUp, map);
  FieldCodec<Ref<Selectable>>::Remap(v.selectOnDown, map);
  FieldCodec<Ref<Selectable>>::Remap(v.selectOnLeft, map);
  FieldCodec<Ref<Selectable>>::Remap(v.selectOnRight, map);
}

// Only settings are registered. The pointer, selection and look flags are runtime state that
// OnEnable and the events set up again.
REGISTER_COMPONENT(Selectable) {
  t.Base<UIBehaviour>();
  t.Field("interactable", &Selectable::interactable);
  t.Field("transition", &Selectable::transition);
  t.Field("colors", &Selectable::colors);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("navigation", &Selectable::navigation);
  t.Operation("Select", &Selectable::Select);
  t.Operation("SetInteractable", &Selectable::SetInteractable);
}

// Returns the live list, not a copy: enabling or disabling a selectable while walking it can
// invalidate the iterators.
const std::vector<Selectable*>& Selectable::allSelectables() { return List(); }

// A graphic that is already assigned wins. If there is none at all, ApplyLook does nothing and the
// control still works without a tint.
void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  // The search keeps a selectable from being listed twice.
  if (std::find(List().begin(), List().end(), this) == List().end()) List().push_back(this);
  groupsAllowInteraction_ = CanvasGroup::AllowsInteraction(widget());
  EventSystem* es = EventSystem::current();
  // OnDisable cleared this flag, and the object may be the current selection already without a new
  // OnSelect, so it is read from the event system.
  hasSelection_ = es && es->currentSelectedGameObject() == widget();
  // Forces ApplyLook even if the state equals the one from before the disable, because OnDisable
  // reset the tint. The instant update avoids a visible fade on appearing.
  lookApplied_ = false;
  UpdateState(true);
}

void Selectable::OnDisable() {
  std::erase(List(), this);
  // Cleared so that a control disabled in the middle of a press does not come back pressed,
  // highlighted or selected.
  isPointerInside_ = isPointerDown_ = hasSelection_ = false;
  // Leave the graphic untinted.
  if (Graphic* g = targetGraphic.Get(); g && transition == Transition::ColorTint) g->CrossFadeColor(Color::White(), 0);
}

bool Selectable::IsInteractable() const { return interactable && groupsAllowInteraction_; }

// Only refreshes the cached answer. IsInteractable sees it at once, the look follows at the next
// UpdateState.
void Selectable::OnCanvasGroupChanged() { groupsAllowInteraction_ = CanvasGroup::AllowsInteraction(widget()); }

SelectionState Selectable::ComputeState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  // Whether the pointer is still inside is not asked, so a press dragged off the control stays
  // Pressed until the release.
  if (isPointerDown_ || Time::unscaledTime() < flashUntil_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyLook(SelectionState s, bool instant) {
  Graphic* g = targetGraphic.Get();
  if (transition != Transition::ColorTint || !g) return;
  Color c;
  switch (s) {
    case SelectionState::Normal:
      c = colors.normalColor;
      break;
    case SelectionState::Highlighted:
      c = colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      c = colors.pressedColor;
      break;
    case SelectionState::Selected:
      c = colors.selectedColor;
      break;
    case SelectionState::Disabled:
      c = colors.disabledColor;
      break;
  }
  // The multiplier scales alpha too: a disabled colour with alpha 0.5 and a multiplier of 2 gives
  // alpha 1.
  const float m = colors.colorMultiplier;
  g->CrossFadeColor(Color(c.r * m, c.g * m, c.b * m, c.a * m), instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::UpdateState(bool instant) {
  SelectionState s = ComputeState();
  // This is called every frame, so an unchanged state must return here; otherwise the fade would
  // be started again each time.
  if (s == state_ && lookApplied_) return;
  state_ = s;
  lookApplied_ = true;
  ApplyLook(s, instant);
}

void Selectable::FlashPressed() {
  // With the default fade of 0.1, a flash at time 12.0 lasts until 12.1; the floor of 0.05 keeps
  // it visible when the fade is 0. Nothing ends it here: a later UpdateState finds the time passed
  // and picks the next state. A control that is not interactable stays Disabled throughout.
  flashUntil_ = Time::unscaledTime() + std::max(colors.fadeDuration, 0.05f);
  UpdateState();
}

namespace {
/// The point where a ray from the rectangle's centre in `dir` (local) leaves it.
Vector2 PointOnRectEdge(const Rect& r, Vector2 dir) {
  // A direction straight along the local z axis has no x or y part; returning the centre also
  // avoids dividing by zero below.
  if (dir == Vector2(0)) return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  const float m = std::max(std::fabs(dir.x), std::fabs(dir.y));
  // In a rectangle 200 by 100, (0.6, 0.8) is divided by 0.8 to (0.75, 1) and lands 75 right of and
  // 50 above the centre, on the top edge.
  dir /= m;  // onto the unit square
  const Vector2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  return centre + Vector2(dir.x * r.width * 0.5f, dir.y * r.height * 0.5f);
}
}  // namespace

Selectable* Selectable::FindSelectable(Vector3 dir) const {
  // Normalizing a vector of almost no length would give NaN, and no score could be compared.
  if (glm::length(dir) < 1e-6f) return nullptr;
  dir = glm::normalize(dir);
  const Transform* t = transform();
  RectTransform* rt = rectTransform();
  // The rectangle is in local space, so the world direction is turned into it to find the edge
  // point, which then goes back to world space.
  const Vector3 localDir = glm::inverse(t->rotation()) * dir;
  const Vector3 from =
      rt ? t->TransformPoint(Vector3(PointOnRectEdge(rt->rect(), Vector2(localDir)), 0)) : t->position();
  const bool wrap = navigation.wrapAround &&
                    (navigation.mode == NavigationMode::Vertical || navigation.mode == NavigationMode::Horizontal);
  // Lower than real scores, so the first candidate is taken. Later ones must be strictly better,
  // so on a tie the one enabled earlier stays.
  float best = -1e30f, bestWrap = -1e30f;
  Selectable* pick = nullptr;
  Selectable* wrapPick = nullptr;
  for (Selectable* s : List()) {
    if (s == this || !s->IsInteractable() || s->navigation.mode == NavigationMode::None ||
        !s->widget()->activeInHierarchy())
      continue;
    RectTransform* srt = s->rectTransform();
    Vector3 centre = s->transform()->position();
    if (srt) {
      const Rect r = srt->rect();
      // The position is that of the pivot, which may lie at a corner, so the centre of the
      // rectangle is measured instead.
      centre = s->transform()->TransformPoint(Vector3(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0));
    }
    const Vector3 v = centre - from;
    const float along = glm::dot(dir, v);
    const float sq = glm::dot(v, v);
    if (wrap && along < 0) {
      // Grows with distance: 300 straight behind scores 27,000,000 and 100 behind scores
      // 1,000,000, so the far end of a row wins.
      const float score = -along * sq;
      if (score > bestWrap) {
        bestWrap = score;
        wrapPick = s;
      }
      continue;
    }
    // Drops what is behind or exactly sideways, and keeps the division below from meeting zero.
    if (along <= 0 || sq <= 0) continue;
    // Straight ahead at 100 scores 100/10000 = 0.01; at 100 ahead and 100 aside it scores
    // 100/20000 = 0.005, so the straight one wins.
    const float score = along / sq;
    if (score > best) {
      best = score;
      pick = s;
    }
  }
  if (wrap && !pick) return wrapPick;
  return pick;
}

Selectable* Selectable::FindSelectableOnLeft() const {
  // Explicit is tested first because its value 4 shares no bit with Horizontal or Vertical and
  // would fail the test below.
  if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnLeft.Get();
  // The modes work as bits: Horizontal is 1, Vertical 2, and Automatic 3 has both. The direction
  // is the element's own left, so it turns with the element's rotation.
  if ((static_cast<int>(navigation.mode) & static_cast<int>(NavigationMode::Horizontal)) != 0)
    return FindSelectable(transform()->rotation() * Vector3(-1, 0, 0));
  return nullptr;
}

Selectable* Selectable::FindSelectableOnRight() const {
  if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnRight.Get();
  if ((static_cast<int>(navigation.mode) & static_cast<int>(NavigationMode::Horizontal)) != 0)
    return FindSelectable(transform()->rotation() * Vector3(1, 0, 0));
  return nullptr;
}

Selectable* Selectable::FindSelectableOnUp() const {
  if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnUp.Get();
  // Horizontal (1) lacks the Vertical bit (2), so up and down return null there and the selection
  // stays.
  if ((static_cast<int>(navigation.mode) & static_cast<int>(NavigationMode::Vertical)) != 0)
    return FindSelectable(transform()->rotation() * Vector3(0, 1, 0));
  return nullptr;
}

Selectable* Selectable::FindSelectableOnDown() const {
  if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnDown.Get();
  if ((static_cast<int>(navigation.mode) & static_cast<int>(NavigationMode::Vertical)) != 0)
    return FindSelectable(transform()->rotation() * Vector3(0, -1, 0));
  return nullptr;
}

// A null or inactive target leaves the selection alone. The activity test matters for explicit
// neighbours, which have not passed the filters of FindSelectable.
void Selectable::Navigate(AxisEventData& e, Selectable* s) {
  if (s && s->IsActive() && e.eventSystem) e.eventSystem->SetSelectedGameObject(s->widget(), &e);
}

void Selectable::OnMove(AxisEventData& e) {
  switch (e.moveDir) {
    case MoveDirection::Left:
      Navigate(e, FindSelectableOnLeft());
      break;
    case MoveDirection::Right:
      Navigate(e, FindSelectableOnRight());
      break;
    case MoveDirection::Up:
      Navigate(e, FindSelectableOnUp());
      break;
    case MoveDirection::Down:
      Navigate(e, FindSelectableOnDown());
      break;
    case MoveDirection::None:
      break;
  }
}

// Does not touch hasSelection_; that flag follows OnSelect and OnDeselect.
void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(widget());
}

void Selectable::OnPointerEnter(PointerEventData&) {
  isPointerInside_ = true;
  UpdateState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  isPointerInside_ = false;
  UpdateState();
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (IsInteractable() && navigation.mode != NavigationMode::None && e.eventSystem)
    e.eventSystem->SetSelectedGameObject(widget(), &e);
  // Set even when not interactable: ComputeState tests Disabled first, so the press shows only if
  // the control becomes interactable while held.
  isPointerDown_ = true;
  UpdateState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  // The same button test as in OnPointerDown, so releasing another button does not end a left
  // press.
  if (e.button != PointerButton::Left) return;
  isPointerDown_ = false;
  UpdateState();
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  UpdateState();
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  UpdateState();
}
