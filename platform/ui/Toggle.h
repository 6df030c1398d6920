#pragma once
// A switch: a click or a submit flips `isOn`, shown by `graphic` (a check mark) faded in or
// out. Toggles of one ToggleGroup are exclusive: switching one on switches the others off.
// `onValueChanged` is called with the new state (a bool) when a click, a submit or code
// through SetIsOn changes it; writing `isOn` directly (scene data) only updates the look.

#include "platform/core/FieldCodec.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

class ToggleGroup;

enum class ToggleTransition { None = 0, Fade = 1 };

template <>
struct EnumNames<ToggleTransition> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ToggleTransition>> List() {
    return {{"None", ToggleTransition::None}, {"Fade", ToggleTransition::Fade}};
  }
};

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  bool isOn = true;
  ToggleTransition toggleTransition = ToggleTransition::Fade;
  /// Shown while on.
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;
  UIEvent onValueChanged;

  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  /// Puts the toggle into a group (or none), leaving the old one.
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void DetectChanges() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void InternalToggle();
  void PlayEffect(bool instant);
  bool shownIsOn_ = true;
  Ref<ToggleGroup> registeredIn_;
};
