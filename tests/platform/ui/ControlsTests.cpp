/*
 * Drives toggles, input fields and buttons with injected pointer, key and text input, and checks
 * their state, their look and the events they raise. The fixture builds the child widgets a
 * control needs and links them to it by hand. Injected input is handled in an engine step: Type
 * takes that step itself, while raw pointer calls are followed by env.Step(). The tests are long
 * sequences, so a check often depends on the focus, caret or selection that earlier lines left
 * behind.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/InputFieldCaret.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ControlsTest : public UiCanvasTest {
 protected:
  Toggle* MakeToggle(const std::string& name, Vector2 at, ToggleGroup* group = nullptr) {
    Widget* w = Make(name, nullptr, {60, 60});
    RT(w)->anchoredPosition = at;
    Add<Image>(w);
    Widget* check = Make("Check", w, {40, 40});
    auto* mark = Add<Image>(check);
    // The mark lies on top of the toggle's own image and must let clicks through to it.
    mark->raycastTarget = false;
    auto* t = Add<Toggle>(w);
    t->graphic = mark;
    // Without a fade the mark's alpha is 0 or 1 right after a step, which is what the tests
    // compare with.
    t->toggleTransition = ToggleTransition::None;
    if (group) t->SetGroup(group);
    return t;
  }
  InputField* MakeField(ContentType type = ContentType::Standard) {
    Widget* w = Make("Field", nullptr, {300, 40});
    Add<Image>(w);
    Widget* label = Make("Text", w);
    RT(label)->Stretch();
    auto* text = Add<Text>(label);
    text->fontSize = 20;
    Widget* hint = Make("Placeholder", w);
    RT(hint)->Stretch();
    auto* ph = Add<Text>(hint);
    ph->text = "Name...";
    auto* f = Add<InputField>(w);
    f->textComponent = text;
    f->placeholder = ph;
    f->contentType = type;
    // One step brings the finished field into play before a test clicks on it or types.
    env.Step();
    return f;
  }
  void Type(const char* utf8) {
    Input::InjectText(utf8);
    env.Step();
  }
};

TEST_F(ControlsTest, AToggleFlipsOnClickAndSubmitAndShowsItsMark) {
  Toggle* t = MakeToggle("Sound", {0, 0});
  // A new toggle starts on, so it is switched off first; the listener is added afterwards and
  // hears only the clicks and keys.
  t->isOn = false;
  std::vector<bool> heard;
  t->onValueChanged.AddListener([&](const Value& v) { heard.push_back(std::get<bool>(v)); });
  env.Step();
  EXPECT_FLOAT_EQ(t->graphic->tint().a, 0);
  Click(ScreenCentre(t->widget()));
  EXPECT_TRUE(t->isOn);
  EXPECT_FLOAT_EQ(t->graphic->tint().a, 1);
  Key("return");  // selected by the click
  EXPECT_FALSE(t->isOn);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  // Set from data: the look follows, no event.
  t->isOn = true;
  env.Step();
  EXPECT_FLOAT_EQ(t->graphic->tint().a, 1);
  EXPECT_EQ(heard.size(), 2u);
  // Not interactable: clicks do nothing.
  t->interactable = false;
  Click(ScreenCentre(t->widget()));
  EXPECT_TRUE(t->isOn);
}

TEST_F(ControlsTest, TogglesOfAGroupAreExclusive) {
  Widget* gw = Make("Group", nullptr, {10, 10});
  auto* group = Add<ToggleGroup>(gw);
  Toggle* a = MakeToggle("A", {-100, 0}, group);
  Toggle* b = MakeToggle("B", {0, 0}, group);
  Toggle* c = MakeToggle("C", {100, 0}, group);
  env.Step();
  // Three came on: the last one switched on keeps it.
  EXPECT_EQ(group->ActiveToggles().size(), 1u);
  Click(ScreenCentre(a->widget()));
  EXPECT_TRUE(a->isOn);
  EXPECT_FALSE(b->isOn);
  EXPECT_FALSE(c->isOn);
  // The one that is on stays on when clicked again...
  Click(ScreenCentre(a->widget()));
  EXPECT_TRUE(a->isOn);
  // ...unless the group allows all off.
  group->allowSwitchOff = true;
  Click(ScreenCentre(a->widget()));
  EXPECT_FALSE(a->isOn);
  EXPECT_FALSE(group->AnyTogglesOn());
  // Being allowed to have none on doesn't allow two: when B comes on through SetIsOn, the group
  // still switches C off.
  c->SetIsOn(true);
  b->SetIsOn(true);
  EXPECT_FALSE(c->isOn);
  EXPECT_TRUE(b->isOn);
}

TEST_F(ControlsTest, AnInputFieldTakesTypingAfterAClickAndSubmitsOnEnter) {
  InputField* f = MakeField();
  std::vector<std::string> changed, ended, submitted;
  f->onValueChanged.AddListener([&](const Value& v) { changed.push_back(std::get<std::string>(v)); });
  f->onEndEdit.AddListener([&](const Value& v) { ended.push_back(std::get<std::string>(v)); });
  f->onSubmit.AddListener([&](const Value& v) { submitted.push_back(std::get<std::string>(v)); });
  Type("ignored");  // not editing yet
  EXPECT_EQ(f->text, "");
  EXPECT_TRUE(f->placeholder->enabled());
  Click(ScreenCentre(f->widget()));
  EXPECT_TRUE(f->isFocused());
  Type("Bob");
  EXPECT_EQ(f->text, "Bob");
  EXPECT_EQ(f->textComponent->text, "Bob");
  EXPECT_FALSE(f->placeholder->enabled());
  EXPECT_EQ(f->caretPosition(), 3);
  // Caret keys and deleting.
  Key("left");
  // The caret went from 3 to 2, between "o" and "b", so this removes the "o" in front of it and
  // leaves the caret at 1.
  Key("backspace");
  EXPECT_EQ(f->text, "Bb");
  // Two bytes in UTF-8 but one character, put in at the caret between the two letters.
  Type("ø");
  EXPECT_EQ(f->text, "Bøb");
  Key("home");
  // Delete takes the character after the caret: from position 0 that is the "B".
  Key("delete");
  EXPECT_EQ(f->text, "øb");
  // The arrows moved the caret, not the selection.
  EXPECT_EQ(events->currentSelectedGameObject(), f->widget());
  Key("return");
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(submitted, (std::vector<std::string>{"øb"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"øb"}));
  EXPECT_EQ(changed.back(), "øb");
  // A submit while selected starts editing again; Escape puts the old text back.
  Key("return");
  EXPECT_TRUE(f->isFocused());
  Type("xyz");
  Key("escape");
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(f->text, "øb");
  // Escape ends the edit, so onEndEdit is heard a second time, but it submits nothing.
  EXPECT_EQ(submitted.size(), 1u);
  EXPECT_EQ(ended.size(), 2u);
}

struct ContentCase {
  ContentType type;
  const char* typed;
  const char* kept;
};

TEST_F(ControlsTest, ContentTypesAndTheLimitFilterWhatIsTyped) {
  // An integer keeps a minus only in front, so the one before the 4 is dropped; a decimal keeps
  // its first point and loses the second one and the comma. Standard text drops control characters
  // such as the tab. Its literal is split in two because a hex escape takes in every hex digit
  // that follows, and "c" is one.
  const ContentCase cases[] = {
      {ContentType::IntegerNumber, "-12a3-4", "-1234"},
      {ContentType::DecimalNumber, "3.1.4,1", "3.141"},
      {ContentType::Alphanumeric, "a b_c9!", "abc9"},
      {ContentType::Standard,
       "a\tb\x01"
       "c",
       "abc"},
  };
  InputField* f = MakeField();
  for (const auto& c : cases) {
    f->contentType = c.type;
    // Emptied before editing starts, so that what the previous case typed doesn't mix with this
    // one.
    f->SetText("");
    f->ActivateInputField();
    Type(c.typed);
    EXPECT_EQ(f->text, c.kept) << c.typed;
    f->DeactivateInputField();
  }
  f->contentType = ContentType::Password;
  f->characterLimit = 4;
  f->SetText("");
  f->ActivateInputField();
  Type("secret");
  // The limit of 4 applies to typing and to SetText alike. The field's text keeps the real
  // characters; only the shown text is masked, with one star for each.
  EXPECT_EQ(f->text, "secr");
  EXPECT_EQ(f->textComponent->text, "****");
  f->SetText("toolong");
  EXPECT_EQ(f->text, "tool");
}

TEST_F(ControlsTest, TheCaretBlinksAtTheInsertionPoint) {
  InputField* f = MakeField();
  f->SetText("abc");
  // The field is 300 wide, so its left edge is 150 from the centre and this click falls 2 inside
  // it.
  Click(ScreenCentre(f->widget()) + Vector2(-148, 0));  // at the left edge: before "a"
  EXPECT_EQ(f->caretPosition(), 0);
  auto* caret = f->textComponent->GetComponent<InputFieldCaret>();
  ASSERT_NE(caret, nullptr);
  const float x0 = caret->bar().x;
  Key("end");
  // From before "a" to after "c" the bar must move by the measured width of the text, so caret and
  // glyphs use the same advances.
  EXPECT_NEAR(caret->bar().x - x0, f->textComponent->MeasureWidth("abc"), 0.5f);
  // It blinks: on and off within a second.
  bool on = false, off = false;
  // 60 steps make one second, long enough to see both halves of the blink.
  for (int i = 0; i < 60; ++i) {
    env.Step();
    (caret->shown() ? on : off) = true;
  }
  EXPECT_TRUE(on);
  EXPECT_TRUE(off);
  // Selecting something else ends the edit and hides it.
  Widget* other = Make("Other", nullptr, {50, 50});
  RT(other)->anchoredPosition = {0, -200};
  Add<Image>(other);
  Add<Button>(other);
  env.Step();
  Click(ScreenCentre(other));
  EXPECT_FALSE(f->isFocused());
  EXPECT_FALSE(caret->shown());
}

struct LookCase {
  const char* what;
  SelectionState state;
  Color tint;
};

TEST_F(ControlsTest, EachStateHasItsColour) {
  Widget* w = Make("Button", nullptr, {200, 100});
  auto* img = Add<Image>(w);
  auto* b = Add<Button>(w);
  // Without a fade the tint jumps to its new colour, so one step after each input is enough.
  b->colors.fadeDuration = 0;
  b->colors.normalColor = Color(1, 1, 1, 1);
  b->colors.highlightedColor = Color(0.9f, 0.9f, 0.9f, 1);
  b->colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
  b->colors.selectedColor = Color(0.8f, 0.8f, 1, 1);
  b->colors.disabledColor = Color(0.3f, 0.3f, 0.3f, 0.5f);
  env.Step();
  auto check = [&](const LookCase& c) {
    EXPECT_EQ(b->currentSelectionState(), c.state) << c.what;
    // Red differs in all five states (1, 0.9, 0.5, 0.8, 0.3), so it tells them apart without green
    // and blue.
    EXPECT_NEAR(img->tint().r, c.tint.r, 1e-4) << c.what;
    EXPECT_NEAR(img->tint().a, c.tint.a, 1e-4) << c.what;
  };
  check({"normal", SelectionState::Normal, b->colors.normalColor});
  Input::InjectPointerMove(640, 360);
  env.Step();
  check({"pointer over", SelectionState::Highlighted, b->colors.highlightedColor});
  Input::InjectPointer(true, 640, 360);
  env.Step();
  check({"pressed", SelectionState::Pressed, b->colors.pressedColor});
  Input::InjectPointer(false, 640, 360);
  env.Step();
  // The pointer is still over the button after the release, so this also shows that selected goes
  // before highlighted.
  check({"selected", SelectionState::Selected, b->colors.selectedColor});
  // The button is still selected and under the pointer; disabled must win over both.
  b->interactable = false;
  env.Step();
  check({"disabled", SelectionState::Disabled, b->colors.disabledColor});
}

}  // namespace
