/*
 * Offers immediate-mode calls on top of lasting UI widgets. A pass runs from Begin to End, and
 * each label, button or slider drawn in it takes the next control in call order through Next,
 * which reuses, replaces or creates it; End hides those left over. A control is known only by its
 * place and kind, so a caller must keep its call order steady for a click or a drag to reach the
 * right one. Clicks arrive through UI events between calls and are reported by the next call at
 * that place.
 */
#include "framework/services/GameEngineDebugGUI.h"

#include "framework/core/GameEngineGameProfile.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace {

enum Kind { kLabel = 0, kButton = 1, kSlider = 2 };

const Color kButtonColor{0.15f, 0.15f, 0.15f, 0.8f};
const Color kPressedColor{0.4f, 0.4f, 0.45f, 0.9f};
const Color kTrackColor{0.3f, 0.3f, 0.3f, 0.8f};
const Color kThumbColor{0.85f, 0.85f, 0.85f, 1.0f};

/// Top-left pixel rectangle of an immediate-mode GUI → the element's anchored placement.
void Place(RectTransform* rt, const Rect& r) {
  // The rectangle's y grows downwards and the anchored y upwards, hence the sign below: y = 20
  // lies 20 under the parent's top edge.
  rt->anchorMin = rt->anchorMax = Vector2(0, 1);
  rt->pivot = Vector2(0, 1);
  rt->SetAnchoredPosition(Vector2(r.x, -r.y));
  rt->SetSizeDelta(Vector2(std::max(r.width, 0.0f), std::max(r.height, 0.0f)));
}

void Stretch(RectTransform* rt) {
  rt->anchorMin = Vector2(0, 0);
  rt->anchorMax = Vector2(1, 1);
  rt->SetAnchoredPosition(Vector2(0, 0));
  rt->SetSizeDelta(Vector2(0, 0));
}

}  // namespace

struct GameEngineDebugGUI::Control {
  int kind = kLabel;
  Ref<Widget> widget;
  Ref<Text> text;
  Ref<Image> image;
  Ref<Image> thumb;
  /// Set by the button's listener, read by the next call.
  std::shared_ptr<bool> clicked = std::make_shared<bool>(false);
  bool sliding = false;
};

// Moves a tenth of the way per frame: 0.016 s smoothed and a frame of 0.020 s give 0.0164 s.
void GameEngineDebugGUI::SmoothFrameTime(float& smoothed) { smoothed += (Time::unscaledDeltaTime() - smoothed) * 0.1f; }

int GameEngineDebugGUI::FrameRate(float smoothed) {
  // Catches 0 and NaN before the division; a smoothed 0.0164 s gives 60 after truncation.
  if (!(smoothed > 0)) return 99;
  return static_cast<int>(std::min(1.0f / smoothed, 99.0f));
}

bool GameEngineDebugGUI::IsDebugBuild() {
  const GameEngineGameProfileBase* profile = GameEngineGameProfileBase::Current();
  return profile && profile->isDebugBuild;
}

Widget* GameEngineDebugGUI::root() const { return root_.Get(); }

void GameEngineDebugGUI::EnsureRoot() {
  if (root_) return;
  Widget* w = Widget::Create("GameEngineDebugGUI", owner_->widget()->scene());
  w->transform().SetParent(&owner_->widget()->transform(), false);
  w->layer = owner_->widget()->layer;
  w->AddComponent<RectTransform>();
  auto* canvas = w->AddComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kSortingOrder;
  root_ = w;
  controls_.clear();
}

void GameEngineDebugGUI::Begin() { used_ = 0; }

void GameEngineDebugGUI::End() {
  for (std::size_t i = used_; i < controls_.size(); ++i)
    if (Widget* w = controls_[i]->widget.Get(); w && w->activeSelf()) w->SetActive(false);
}

GameEngineDebugGUI::Control& GameEngineDebugGUI::Next(int kind, const Rect& r) {
  EnsureRoot();
  // A control of another kind at this place in the call order is replaced.
  if (used_ < controls_.size() && (controls_[used_]->kind != kind || !controls_[used_]->widget)) {
    // Removing the entry lets the following one slide into this place. With Label, Button, Slider
    // in the pool and the calls Label, Slider, the button goes and the slider is reused with its
    // state.
    if (Widget* old = controls_[used_]->widget.Get()) Destroy(old);
    controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(used_));
  }
  // If the entry that slid in is of the wrong kind too, a new control is inserted before it, and
  // it stays for a later call.
  if (used_ >= controls_.size() || controls_[used_]->kind != kind) {
    auto c = std::make_shared<Control>();
    c->kind = kind;
    Widget* w = Widget::Create("Control", root_->scene());
    w->transform().SetParent(&root_->transform(), false);
    w->layer = root_->layer;
    w->AddComponent<RectTransform>();
    c->widget = w;
    Widget* textObject = w;
    if (kind == kButton || kind == kSlider) {
      c->image = w->AddComponent<Image>();
      c->image->color = kind == kButton ? kButtonColor : kTrackColor;
    }
    if (kind == kButton) {
      auto* button = w->AddComponent<::Button>();
      // Held weakly, so a click arriving after the control was dropped finds nothing to write to.
      std::weak_ptr<bool> flag = c->clicked;
      button->onClick.AddListener([flag] {
        if (auto f = flag.lock()) *f = true;
      });
      textObject = Widget::Create("Text", w->scene());
      textObject->transform().SetParent(&w->transform(), false);
      textObject->layer = w->layer;
      textObject->AddComponent<RectTransform>();
    }
    if (kind == kSlider) {
      Widget* thumb = Widget::Create("Thumb", w->scene());
      thumb->transform().SetParent(&w->transform(), false);
      thumb->layer = w->layer;
      thumb->AddComponent<RectTransform>();
      c->thumb = thumb->AddComponent<Image>();
      c->thumb->color = kThumbColor;
      c->thumb->raycastTarget = false;
    } else {
      c->text = textObject->AddComponent<Text>();
      c->text->raycastTarget = false;
      c->text->horizontalOverflow = HorizontalWrapMode::Overflow;
      c->text->verticalOverflow = VerticalWrapMode::Overflow;
      if (textObject != w) Stretch(textObject->GetComponent<RectTransform>());
    }
    controls_.insert(controls_.begin() + static_cast<std::ptrdiff_t>(used_), std::move(c));
  }
  // The count moves on here, so Toolbar finds the control just drawn at used_ - 1. The reference
  // outlives later growth of the list, as the controls are held by pointer.
  Control& c = *controls_[used_++];
  Widget* w = c.widget.Get();
  if (!w->activeSelf()) w->SetActive(true);
  Place(w->GetComponent<RectTransform>(), r);
  return c;
}

void GameEngineDebugGUI::Label(const Rect& r, const std::string& text, const GameEngineDebugGUIStyle& style) {
  Control& c = Next(kLabel, r);
  Text* t = c.text.Get();
  if (t->text != text) t->text = text;
  t->fontSize = style.fontSize;
  t->color = style.textColor;
  t->alignment = style.alignment;
}

bool GameEngineDebugGUI::Button(const Rect& r, const std::string& text, int fontSize) {
  Control& c = Next(kButton, r);
  Text* t = c.text.Get();
  if (t->text != text) t->text = text;
  t->fontSize = fontSize;
  t->color = Color::White();
  t->alignment = TextAnchor::MiddleCenter;
  // Read and then cleared, so a click is reported once.
  const bool clicked = *c.clicked;
  *c.clicked = false;
  return clicked;
}

bool GameEngineDebugGUI::Toggle(const Rect& r, bool value, const std::string& text, int fontSize) {
  const bool clicked = Button(r, std::string(value ? "[x] " : "[ ] ") + text, fontSize);
  return clicked ? !value : value;
}

int GameEngineDebugGUI::Toolbar(const Rect& r, int selected, const std::vector<std::string>& texts, int fontSize) {
  if (texts.empty()) return selected;
  const float w = r.width / static_cast<float>(texts.size());
  int result = selected;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (Button(Rect{r.x + w * static_cast<float>(i), r.y, w, r.height}, texts[i], fontSize))
      result = static_cast<int>(i);
    // Coloured by the selection passed in, so a fresh choice is highlighted once the caller passes
    // the result back.
    controls_[used_ - 1]->image->color = static_cast<int>(i) == selected ? kPressedColor : kButtonColor;
  }
  return result;
}

float GameEngineDebugGUI::HorizontalSlider(const Rect& r, float value, float min, float max) {
  Control& c = Next(kSlider, r);
  RectTransform* track = c.widget->GetComponent<RectTransform>();
  // Pressed on the track: follows the pointer until it is let go.
  const Rect onScreen = track->screenRect();
  const Vector2 pointer = Input::mousePosition();
  // Only a press that begins on the track starts a drag, which then goes on even when the pointer
  // leaves the track.
  if (Input::GetMouseButtonDown(0) && onScreen.Contains(pointer)) c.sliding = true;
  if (!Input::GetMouseButton(0)) c.sliding = false;
  if (c.sliding && onScreen.width > 0) {
    const float f = std::clamp((pointer.x - onScreen.x) / onScreen.width, 0.0f, 1.0f);
    value = min + (max - min) * f;
  }
  // A value out of range shows at the nearest end but, without a drag, is returned as it came.
  const float f = max != min ? std::clamp((value - min) / (max - min), 0.0f, 1.0f) : 0.0f;
  const float thumbWidth = std::max(6.0f, r.height * 0.5f);
  // Relative to the track: with a width of 200 and a height of 20 the thumb is 10 wide and travels
  // 190, so f = 0.25 puts it at 47.5.
  Place(c.thumb->GetComponent<RectTransform>(), Rect{(r.width - thumbWidth) * f, 0, thumbWidth, r.height});
  return value;
}

std::vector<std::string> GameEngineDebugGUI::ShownTexts() const {
  std::vector<std::string> out;
  // Stops at the controls of the current pass; leftovers and sliders, which have no text, are not
  // listed.
  for (std::size_t i = 0; i < used_ && i < controls_.size(); ++i)
    if (const Text* t = controls_[i]->text.Get()) out.push_back(t->text);
  return out;
}
