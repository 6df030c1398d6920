#pragma once
// A single-line text field. A click on it, or a submit while it is selected (Enter, the
// controller's A), starts editing: a blinking caret shows where typed text goes, the
// arrow keys, Home and End move it, Backspace and Delete remove characters. Enter ends the
// edit and submits (onEndEdit, then onSubmit); Escape ends it and puts back the text it had
// when editing began (onEndEdit); selecting something else ends it as well. While editing,
// keys do not move the selection. Moving the selection onto the field only selects it.
//
// `textComponent` shows the text (asterisks for Password); `placeholder` shows while the
// text is empty. `contentType` limits what can be typed: IntegerNumber (digits, a leading
// minus), DecimalNumber (also one point), Alphanumeric (letters and digits), Standard and
// Password (anything printable). `characterLimit` counts characters (0: no limit). Events
// pass the text (a string): onValueChanged at every edit, onEndEdit and onSubmit.
//
// Text set from code or data (`text`, SetText) changes what is shown without events.
// Long text is not scrolled inside the field (a mask can clip it).

#include "platform/core/FieldCodec.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

#include <string>

class InputFieldCaret;
class Text;

enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2, Alphanumeric = 3, Password = 4 };

template <>
struct EnumNames<ContentType> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ContentType>> List() {
    return {{"Standard", ContentType::Standard},
            {"IntegerNumber", ContentType::IntegerNumber},
            {"DecimalNumber", ContentType::DecimalNumber},
            {"Alphanumeric", ContentType::Alphanumeric},
            {"Password", ContentType::Password}};
  }
};

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IUpdateSelectedHandler,
                   public ISubmitHandler {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  std::string text;
  /// Characters allowed; 0 for no limit.
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  bool readOnly = false;
  /// Blinks per second; 0 keeps the caret on.
  float caretBlinkRate = 0.85f;
  /// Canvas units.
  float caretWidth = 1;
  /// With customCaretColor the caret has caretColor, else the text's colour.
  bool customCaretColor = false;
  Color caretColor{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
  UIEvent onValueChanged;
  UIEvent onEndEdit;
  UIEvent onSubmit;

  bool isFocused() const { return focused_; }
  /// Starts editing (caret at the end).
  void ActivateInputField();
  /// Ends editing (onEndEdit runs).
  void DeactivateInputField();
  /// Sets the text as code (no events); it is cut to the limit.
  void SetText(std::string t);
  /// Sets the text as typing would (onValueChanged runs).
  void SetTextWithNotify(std::string t);
  /// Caret position, in characters from the start.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);
  /// What the text component shows (asterisks for passwords).
  std::string displayText() const;

  void OnPointerClick(PointerEventData& e) override;
  void OnUpdateSelected(BaseEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void DetectChanges() override;

 private:
  bool Accepts(char32_t c, int at) const;
  void Insert(const std::string& typed);
  void Erase(int from, int count);
  void EndEdit(bool submit, bool cancel);
  void Refresh();
  void PlaceCaret();
  int CaretFromScreen(const Vector2& screen);
  int length() const;

  bool focused_ = false;
  int caret_ = 0;
  std::string originalText_;
  std::string shownText_;
  bool shownPlaceholder_ = false, shownValid_ = false;
  float blinkStart_ = 0;
  Ref<InputFieldCaret> caretGraphic_;
};
