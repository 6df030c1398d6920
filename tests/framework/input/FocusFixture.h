#pragma once
// Buttons on the test canvas for the focus navigation, each with a label, driven by the keys
// and controller buttons the player would press. `Pad(true)` plugs a controller in.

#include "framework/input/FocusInput.h"
#include "framework/input/GameEngineFocusable.h"
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <string>

class FocusTest : public UiCanvasTest {
 protected:
  void TearDown() override {
    FocusInput::SetQueries({});
    FocusInput::Reset();
  }

  /// A button at (x, y) from the canvas centre with a child "Label"; its focusable is added
  /// inactive-first so that fields can be set before it wakes.
  Widget* MakeButton(const std::string& name, Vector2 at, Widget* parent = nullptr) {
    Widget* b = Make(name, parent, {160, 60});
    RT(b)->anchoredPosition = at;
    Add<Image>(b);
    Add<Button>(b);
    Widget* label = Make("Label", b, {150, 50});
    Add<Text>(label)->color = Color(0.2f, 0.1f, 0.0f, 1);
    return b;
  }
  /// Adds a focusable to `b`, letting `set` fill its fields before it wakes.
  template <typename F>
  GameEngineFocusable* Focusable(Widget* b, F&& set) {
    b->SetActive(false);
    auto* f = Add<GameEngineFocusable>(b);
    set(*f);
    b->SetActive(true);
    return f;
  }
  GameEngineFocusable* Focusable(Widget* b) {
    return Focusable(b, [](GameEngineFocusable&) {});
  }
  static Button* ButtonOf(Widget* w) { return w->GetComponent<Button>(); }
  static Text* LabelOf(Widget* w) { return Child(w, "Label")->GetComponent<Text>(); }

  void Pad(bool connected) {
    if (connected)
      Padlink::JoystickConnected(1, "Test Pad", "xbox");
    else
      Padlink::JoystickDisconnected(1);
  }
  Widget* selected() const { return events->currentSelectedGameObject(); }
};
