#pragma once
// Base of the UI controls (buttons, toggles, scrollbars, input fields): an interactable
// flag, a look per state (normal, highlighted, pressed, selected, disabled) shown as a colour
// tint over the target graphic, and navigation for moving the selection with keys and
// controllers. The tint is multiplied over the graphic's own colour
// (Graphic::CrossFadeColor), so code that sets the graphic's colour keeps working.
//
// State: disabled when not interactable (or a canvas group above forbids it); else pressed
// while a pointer that went down on it is held (or briefly after a submit); else selected
// when it is the event system's selection; else highlighted while a pointer is over it; else
// normal.
//
// Navigation (a move event while selected): mode None never moves away; Explicit moves to
// the neighbour set for the direction (whatever it is, when it is active); Horizontal and
// Vertical search in their directions only, Automatic in all four. The search
// (FindSelectable) looks at every other interactable selectable whose mode is not None and
// whose centre lies ahead, within the 90 degree half-cone around the direction seen from the
// edge of this element's rectangle, and takes the one with the best score: the distance
// along the direction over the squared distance (nearer, and straighter ahead, wins). With
// `wrapAround` (Horizontal or Vertical modes) and nothing ahead, it wraps to the farthest one
// behind.

#include "platform/core/FieldCodec.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIBehaviour.h"

#include <vector>

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
  /// Seconds of unscaled time for a change of look.
  float fadeDuration = 0.1f;
  bool operator==(const ColorBlock&) const = default;
};

enum class NavigationMode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };

class Selectable;
struct Navigation {
  NavigationMode mode = NavigationMode::Automatic;
  /// Neighbours for Explicit mode.
  Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
  bool wrapAround = false;
};

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
enum class Transition { None = 0, ColorTint = 1 };

template <>
struct EnumNames<NavigationMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, NavigationMode>> List() {
    return {{"None", NavigationMode::None},
            {"Horizontal", NavigationMode::Horizontal},
            {"Vertical", NavigationMode::Vertical},
            {"Automatic", NavigationMode::Automatic},
            {"Explicit", NavigationMode::Explicit}};
  }
};
template <>
struct EnumNames<Transition> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, Transition>> List() {
    return {{"None", Transition::None}, {"ColorTint", Transition::ColorTint}};
  }
};

/// Scene data: {"normalColor": [..], "highlightedColor": [..], ..., "fadeDuration": 0.1}.
template <>
struct FieldCodec<ColorBlock> {
  static void Read(const nlohmann::json& j, ColorBlock& v, LoadContext& ctx);
  static nlohmann::json Write(const ColorBlock& v, SaveContext& ctx);
  static void Remap(ColorBlock&, const CloneMap&) {}
};
/// Scene data: {"mode": "Explicit", "selectOnUp": {"ref": "..."}, ..., "wrapAround": false}.
template <>
struct FieldCodec<Navigation> {
  static void Read(const nlohmann::json& j, Navigation& v, LoadContext& ctx);
  static nlohmann::json Write(const Navigation& v, SaveContext& ctx);
  static void Remap(Navigation& v, const CloneMap& map);
};

class Selectable : public UIBehaviour,
                   public IMoveHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  /// The graphic tinted by the transition (default: a graphic on the same object).
  Ref<Graphic> targetGraphic;
  Navigation navigation;

  /// Interactable itself and allowed by the canvas groups above (as of the last change the
  /// UI system saw; see OnCanvasGroupChanged).
  bool IsInteractable() const;
  void SetInteractable(bool on) { interactable = on; }
  SelectionState currentSelectionState() const { return state_; }
  /// Makes this the event system's selection.
  void Select();
  /// Works out the state and applies its look (the UI system calls it every frame).
  void UpdateState(bool instant = false);

  /// The selectable the search finds in a world direction (see above); null when none.
  Selectable* FindSelectable(Vector3 direction) const;
  /// The neighbour a move in that direction goes to under the navigation mode.
  Selectable* FindSelectableOnLeft() const;
  Selectable* FindSelectableOnRight() const;
  Selectable* FindSelectableOnUp() const;
  Selectable* FindSelectableOnDown() const;
  void OnMove(AxisEventData& e) override;
  /// Shows the pressed look for one fade (a submit from keys or a controller).
  void FlashPressed();

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCanvasGroupChanged() override;
  void OnTransformParentChanged() override { OnCanvasGroupChanged(); }
  /// Enabled selectables on active objects.
  static const std::vector<Selectable*>& allSelectables();

 protected:
  bool isPointerInside_ = false, isPointerDown_ = false, hasSelection_ = false;
  /// Moves the selection to `s` for a move event (when it is there and active).
  void Navigate(AxisEventData& e, Selectable* s);

 private:
  SelectionState ComputeState() const;
  void ApplyLook(SelectionState s, bool instant);
  SelectionState state_ = SelectionState::Normal;
  bool lookApplied_ = false;
  bool groupsAllowInteraction_ = true;
  float flashUntil_ = -1;
};
