#pragma once
// Focus navigation for one control (usually a button), for players with a game controller, a
// TV remote or the keyboard:
//
// - explicit neighbour lists for the four directions, in order of preference; a move takes
//   the first entry that may take the focus, and with the direction's auto flag falls back
//   to the toolkit's search in that direction when none may;
// - a highlight while the control has the focus and the highlight is wanted (a controller is
//   connected, or the player navigates with the keyboard; see FocusInput): focus colour on its
//   texts and images, a pulsing alpha, and extra objects (the child "Focus") shown only then;
// - a confirm target: "UISubmit" on the focused control moves the focus there.
//
// The look (colours, the focus frame, the pulse) is set per placed control in the menu data.
// A list that is missing (no neighbour set, no texts found) is an empty list: moving, the look
// and the pulse walk over it without effect.

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

#include <vector>

class Button;
class CanvasGroup;
class GameEngineMenu;
class GameEngineMenuManager;
class Image;
class Selectable;
class Text;
enum class NavigationMode;

class GameEngineFocusable : public UIBehaviour,
                            public ISelectHandler,
                            public IDeselectHandler,
                            public IUpdateSelectedHandler,
                            public IMoveHandler {
 public:
  /// Highlight defaults.
  static constexpr float kDefaultFlashMin = 0.3f;
  static constexpr float kDefaultFlashSpeed = 6.0f;
  static constexpr float kDefaultFlashMultiplier = 0.3f;
  static constexpr Color kDefaultColorNormal{1, 1, 1, 1};
  static constexpr Color kDefaultColorFocus{1, 0, 0, 1};

  // Fields, in declared order.
  /// Move events are ignored (set and cleared by the menu while it is covered).
  bool disableNavigation = false;
  /// Take moves over from the toolkit: the selectable gets explicit navigation with no targets.
  bool overideStandardNavigation = false;
  /// May take the focus while not interactable.
  bool selectableIfNotInteractable = false;
  std::vector<Ref<Selectable>> up, down, left, right;
  /// Target of the confirm action; only the first entry is used.
  std::vector<Ref<Selectable>> confirm;
  bool upAuto = false, downAuto = false, leftAuto = false, rightAuto = false;
  /// Colour texts on focus; with no explicit list, collect them.
  bool highlightText = true;
  std::vector<Ref<Text>> highlightTextObjects;
  /// With no explicit list, collect images.
  bool highlightImage = false;
  std::vector<Ref<Image>> highlightImageObjects;
  /// With no explicit list, show the child named "Focus" while focused.
  bool activateFocusObject = false;
  std::vector<Ref<Widget>> activableObjects;
  Color colorNormal = kDefaultColorNormal;
  Color colorFocus = kDefaultColorFocus;
  bool flashFocusText = true;
  bool flashFocusImage = true;
  bool flashFocusObject = true;
  /// Lower end of the pulse value.
  float flashMin = kDefaultFlashMin;
  /// Pulse angular speed, radians per second.
  float flashSpeed = kDefaultFlashSpeed;
  /// Pulse value to alpha.
  float flashMultiplier = kDefaultFlashMultiplier;
  /// Has the focus (set only while the highlight is wanted).
  bool isSelected = false;
  /// Navigation mode kept by the menu while it has navigation switched off.
  NavigationMode savedNavigation{};
  /// Each time the control takes the focus with the highlight wanted.
  UIEvent onSelect;

  /// Takes the focus look (the select event, and enabling).
  void Select();
  /// Applies the pulse for the current `flashTime`.
  void Flash();
  /// Sends the submit event to `button`'s object, as if it had been confirmed.
  void InvokeButtonClick(Button* button);
  /// Moves the focus to the first entry that may take it; that entry, or null.
  Selectable* FocusNextSelectable(const std::vector<Ref<Selectable>>& selectables);
  /// Moves the focus to the toolkit's neighbour in `direction` when it may take the focus.
  Selectable* FocusAutoSelectable(const Vector3& direction);
  /// Exists, is active in the hierarchy, and is interactable or allowed without.
  static bool IsSelectable(const Selectable* selectable);

  /// Replace a list by one holding only `next`; a null `next` leaves the list empty.
  void SetNavigationUp(Selectable* next);
  void SetNavigationDown(Selectable* next);
  void SetNavigationLeft(Selectable* next);
  void SetNavigationRight(Selectable* next);
  void SetNavigationConfirm(Selectable* next);

  /// This control's selectable.
  Selectable* selectable() const { return selectable_.Get(); }
  /// Seconds the pulse has run.
  float flashTime() const { return flashTime_; }
  /// Texts, images and objects the look works on.
  const std::vector<Ref<Text>>& listTextObjects() const { return listTextObjects_; }
  const std::vector<Ref<Image>>& listImageObjects() const { return listImageObjects_; }
  const std::vector<Ref<Widget>>& listWidgets() const { return listWidgets_; }

  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnUpdateSelected(BaseEventData&) override {}
  void OnMove(AxisEventData& e) override;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void UpdateLook();
  void FindMenu();
  void PlayClick();
  std::vector<Ref<Selectable>>* ListOf(MoveDirection direction);

  Ref<Selectable> selectable_;
  std::vector<Ref<Text>> listTextObjects_;
  std::vector<Ref<Image>> listImageObjects_;
  std::vector<Ref<Widget>> listWidgets_;
  float flashTime_ = 0;
  Ref<GameEngineMenu> menu_;
  Ref<CanvasGroup> menuCanvasGroup_;
  Ref<Widget> switchFocusOnLateTo_;
  /// Whether the highlight was wanted when the look was last worked out.
  bool lookHighlight_ = false;
};
