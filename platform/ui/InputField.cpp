/*
 * Edits a UTF-8 string in place, with the caret counted in characters and turned into byte offsets
 * where the string is touched. Keys reach OnUpdateSelected, which has Insert and Erase change the
 * text and Refresh copy it to the text component, set the placeholder and place the caret.
 * ActivateInputField saves the text for a cancel; EndEdit restores it if asked and raises the
 * closing events. DetectChanges finds text written straight to the field by comparing it with
 * shownText_.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputFieldCaret.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(InputField) {
  t.Base<Selectable>();
  t.Field("textComponent", &InputField::textComponent);
  t.Field("placeholder", &InputField::placeholder);
  t.Field("text", &InputField::text);
  t.Field("characterLimit", &InputField::characterLimit);
  t.Field("contentType", &InputField::contentType);
  t.Field("readOnly", &InputField::readOnly);
  t.Field("caretBlinkRate", &InputField::caretBlinkRate);
  t.Field("caretWidth", &InputField::caretWidth);
  t.Field("customCaretColor", &InputField::customCaretColor);
  t.Field("caretColor", &InputField::caretColor);
  t.Field("onValueChanged", &InputField::onValueChanged);
  t.Field("onEndEdit", &InputField::onEndEdit);
  t.Field("onSubmit", &InputField::onSubmit);
  t.Operation("SetText", &InputField::SetText);
  t.Operation("ActivateInputField", &InputField::ActivateInputField);
  t.Operation("DeactivateInputField", &InputField::DeactivateInputField);
}

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/// Byte offset of character `index` (clamped to the end).
size_t ByteOffset(const std::string& s, int index) {
  // Steps over a lead byte, then its continuation bytes (10xxxxxx). For "éa" and index 1, i goes
  // to 1, then to 2, where the a begins. A negative index gives 0.
  size_t i = 0;
  int n = 0;
  while (i < s.size() && n < index) {
    ++i;
    while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) ++i;
    ++n;
  }
  return i;
}

int CharCount(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

// Each continuation byte carries six bits. U+00E9 takes the second branch: 0xE9 >> 6 is 3, giving
// 0xC3, and the low six bits, 0x29, give 0xA9.
std::string Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

int InputField::length() const { return CharCount(text); }

// Gives one asterisk for each character, so caret_ is a valid character index in the shown string
// too.
std::string InputField::displayText() const {
  if (contentType != ContentType::Password) return text;
  return std::string(static_cast<size_t>(length()), '*');
}

// Judges c for character position `at` of the present text. Control characters are refused for
// every type, so a typed line break is not inserted.
bool InputField::Accepts(char32_t c, int at) const {
  if (c < 0x20 || c == 0x7F) return false;
  switch (contentType) {
    case ContentType::Standard:
    case ContentType::Password:
      return true;
    case ContentType::Alphanumeric:
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber: {
      // With "-5" and the caret at 0 a digit is refused, since it would land before the minus; at
      // position 1 it is taken.
      if (c >= '0' && c <= '9') return !(at == 0 && !text.empty() && text[0] == '-');
      if (c == '-') return at == 0 && (text.empty() || text[0] != '-');
      if (contentType == ContentType::DecimalNumber && c == '.')
        return text.find('.') == std::string::npos && !(at == 0 && !text.empty() && text[0] == '-');
      return false;
    }
  }
  return false;
}

// Each character is checked against the text left by the ones before it, so the limit and the
// single minus or point hold within one typed string.
void InputField::Insert(const std::string& typed) {
  bool changed = false;
  for (char32_t c : TextLayout::DecodeUtf8(typed)) {
    if (contentType == ContentType::DecimalNumber && c == ',') c = '.';
    if (characterLimit > 0 && length() >= characterLimit) break;
    // Refused characters are skipped and the rest goes on: "12a3" typed into an empty
    // IntegerNumber field gives "123".
    if (!Accepts(c, caret_)) continue;
    text.insert(ByteOffset(text, caret_), Encode(c));
    ++caret_;
    changed = true;
  }
  if (changed) onValueChanged.Invoke(Value(text));
}

// Both arguments count characters. ByteOffset cuts a count that runs past the end; a start at the
// end changes nothing and raises no event.
void InputField::Erase(int from, int count) {
  if (count <= 0 || from < 0 || from >= length()) return;
  const size_t a = ByteOffset(text, from), b = ByteOffset(text, from + count);
  text.erase(a, b - a);
  onValueChanged.Invoke(Value(text));
}

void InputField::SetText(std::string t) {
  if (characterLimit > 0 && CharCount(t) > characterLimit) t.resize(ByteOffset(t, characterLimit));
  text = std::move(t);
  caret_ = std::clamp(caret_, 0, length());
  Refresh();
}

void InputField::SetTextWithNotify(std::string t) {
  const std::string before = text;
  SetText(std::move(t));
  // Compared after the cut: at a limit of 3, setting "abcd" over "abc" leaves the text as it was
  // and raises nothing.
  if (text != before) onValueChanged.Invoke(Value(text));
}

void InputField::SetCaretPosition(int position) {
  caret_ = std::clamp(position, 0, length());
  blinkStart_ = Time::unscaledTime();
  PlaceCaret();
}

void InputField::ActivateInputField() {
  if (!IsActive() || !IsInteractable() || readOnly || focused_) return;
  focused_ = true;
  originalText_ = text;
  caret_ = length();
  blinkStart_ = Time::unscaledTime();
  // Selecting is skipped when the field is already selected or when this runs inside a selection
  // change that is still under way.
  if (EventSystem* es = EventSystem::current();
      es && es->currentSelectedGameObject() != widget() && !es->alreadySelecting())
    es->SetSelectedGameObject(widget());
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  EndEdit(false, false);
}

void InputField::EndEdit(bool submit, bool cancel) {
  if (!focused_) return;
  // Cleared before any event runs, so a listener that deactivates the field or moves the selection
  // comes back here and returns at once instead of ending the edit twice.
  focused_ = false;
  if (cancel && text != originalText_) {
    text = originalText_;
    caret_ = std::clamp(caret_, 0, length());
    onValueChanged.Invoke(Value(text));
  }
  Refresh();
  onEndEdit.Invoke(Value(text));
  if (submit) onSubmit.Invoke(Value(text));
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
  if (!focused_) ActivateInputField();
  // Activation puts the caret at the end, so the click's position has to be applied after it.
  if (focused_) SetCaretPosition(CaretFromScreen(e.position));
}

void InputField::OnSubmit(BaseEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  if (!focused_) ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  EndEdit(false, false);
  Selectable::OnDeselect(e);
}

void InputField::OnUpdateSelected(BaseEventData& e) {
  if (!focused_) return;
  // While editing the keys are the field's: no navigation, no submit to others.
  e.Use();
  if (Input::GetKeyDown("return") || Input::GetKeyDown("keypad enter") || Input::GetKeyDown("button a")) {
    EndEdit(true, false);
    return;
  }
  if (Input::GetKeyDown("escape") || Input::GetKeyDown("button b")) {
    EndEdit(false, true);
    return;
  }
  const int before = caret_;
  const std::string old = text;
  if (!Input::inputString().empty()) Insert(Input::inputString());
  if (Input::GetKeyDown("backspace") && caret_ > 0) {
    Erase(caret_ - 1, 1);
    --caret_;
  }
  if (Input::GetKeyDown("delete")) Erase(caret_, 1);
  if (Input::GetKeyDown("left")) caret_ = std::max(0, caret_ - 1);
  if (Input::GetKeyDown("right")) caret_ = std::min(length(), caret_ + 1);
  if (Input::GetKeyDown("home") || Input::GetKeyDown("up")) caret_ = 0;
  if (Input::GetKeyDown("end") || Input::GetKeyDown("down")) caret_ = length();
  if (caret_ != before || text != old) blinkStart_ = Time::unscaledTime();
  Refresh();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  shownValid_ = false;
  Refresh();
}

void InputField::OnDisable() {
  // Dropping focus here bypasses EndEdit: no event runs and the text typed so far stays.
  focused_ = false;
  if (InputFieldCaret* c = caretGraphic_.Get()) c->Show({}, false);
  Selectable::OnDisable();
}

void InputField::DetectChanges() {
  if (text != shownText_ || !shownValid_) {
    caret_ = std::clamp(caret_, 0, length());
    Refresh();
  }
  if (focused_) PlaceCaret();  // blinking
}

void InputField::Refresh() {
  shownText_ = text;
  shownValid_ = true;
  if (Text* t = textComponent.Get()) {
    const std::string shown = displayText();
    if (t->text != shown) t->SetText(shown);
  }
  if (Graphic* p = placeholder.Get()) {
    const bool show = text.empty();
    if (p->enabled() != show) p->SetEnabled(show);
  }
  PlaceCaret();
}

void InputField::PlaceCaret() {
  Text* t = textComponent.Get();
  if (!t) return;
  InputFieldCaret* caret = caretGraphic_.Get();
  if (!caret && !focused_) return;
  if (!caret) {
    caret = t->GetComponent<InputFieldCaret>();
    if (!caret) caret = t->widget()->AddComponent<InputFieldCaret>();
    caretGraphic_ = caret;
  }
  bool visible = focused_;
  if (visible && caretBlinkRate > 0) {
    // At the default rate of 0.85 a period is about 1.18 s, and the caret is lit for its first
    // 0.59 s, counted from blinkStart_.
    const float period = 1.0f / caretBlinkRate;
    visible = std::fmod(Time::unscaledTime() - blinkStart_, period) < period * 0.5f;
  }
  caret->color = customCaretColor ? caretColor : t->color;
  const Rect r = t->rectTransform()->rect();
  const std::string shown = displayText();
  const float full = t->MeasureWidth(shown);
  const float prefix = t->MeasureWidth(shown.substr(0, ByteOffset(shown, caret_)));
  const int align = static_cast<int>(t->alignment);
  // Alignment counts in rows of three from the top left: 5 gives column 2 and row 1, so ax is 1
  // and ay 0.5.
  const float ax = static_cast<float>(align % 3) * 0.5f, ay = static_cast<float>(align / 3) * 0.5f;
  // In a rectangle 100 wide, centred text 40 wide starts 30 from the left edge; with 15 of it
  // before the caret, the bar stands at 45.
  const float x = r.x + (r.width - full) * ax + prefix;
  const float h = std::min(r.height, static_cast<float>(t->fontSize) * 1.2f);
  // Upper rows hang from the top, lower ones stand on the bottom.
  const float y = r.yMax() - h - (r.height - h) * ay;
  caret->Show(Rect{x, y, std::max(caretWidth, 0.5f), h}, visible);
}

int InputField::CaretFromScreen(const Vector2& screen) {
  Text* t = textComponent.Get();
  if (!t) return length();
  const Vector2 local = t->rectTransform()->ScreenPointToLocal(screen);
  const Rect r = t->rectTransform()->rect();
  const std::string shown = displayText();
  const float full = t->MeasureWidth(shown);
  const float ax = static_cast<float>(static_cast<int>(t->alignment) % 3) * 0.5f;
  const float x = local.x - (r.x + (r.width - full) * ax);
  // The boundary nearest to the click.
  int best = 0;
  // Starts with the boundary before the first character. With boundaries at 0, 10 and 20 and x at
  // 14, the distances are 14, 4 and 6, so the result is 1. A tie keeps the earlier one.
  float bestDistance = std::fabs(x);
  const int n = CharCount(shown);
  for (int i = 1; i <= n; ++i) {
    const float w = t->MeasureWidth(shown.substr(0, ByteOffset(shown, i)));
    if (std::fabs(x - w) < bestDistance) {
      bestDistance = std::fabs(x - w);
      best = i;
    }
  }
  return best;
}
