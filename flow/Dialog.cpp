/*
 * Carries the captions and callbacks a caller sets between Make and the push through to a button
 * press. Awake empties the button captions, the caller fills those it needs, and OnMenuOpening
 * reads them to decide which panels appear. Touches, the back key and autoplay all end in Press,
 * and OnMenuClosed destroys the object.
 */
#include "flow/Dialog.h"

#include "framework/core/GameEngineMenuManager.h"
#include "framework/input/BackKey.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Widget.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(Dialog) {
  t.Base<Menu>();
  t.Field("panelButtonLeft", &Dialog::panelButtonLeft);
  t.Field("panelButtonRight", &Dialog::panelButtonRight);
  t.Field("panelButtonMiddle", &Dialog::panelButtonMiddle);
  t.Field("buttonImageLeft", &Dialog::buttonImageLeft);
  t.Field("buttonImageRight", &Dialog::buttonImageRight);
  t.Field("buttonImageMiddle", &Dialog::buttonImageMiddle);
  t.Field("labelHeader", &Dialog::labelHeader);
  t.Field("labelTitle", &Dialog::labelTitle);
  t.Field("labelText", &Dialog::labelText);
  t.Field("labelButtonLeft", &Dialog::labelButtonLeft);
  t.Field("labelButtonRight", &Dialog::labelButtonRight);
  t.Field("labelButtonMiddle", &Dialog::labelButtonMiddle);
  t.Field("dontCloseOnButtonClick", &Dialog::dontCloseOnButtonClick);
  t.Operation("OnLeftButtonClicked", &Dialog::OnLeftButtonClicked);
  t.Operation("OnRightButtonClicked", &Dialog::OnRightButtonClicked);
  t.Operation("OnMiddleButtonClicked", &Dialog::OnMiddleButtonClicked);
}

namespace {
// A missing label counts as an empty caption, so its panel is hidden.
bool HasCaption(const Ref<Text>& label) { return label && !label->text.empty(); }

void ShowPanel(const Ref<Widget>& panel, bool show) {
  if (Widget* w = panel.Get()) w->SetActive(show);
}

void ClearCaption(const Ref<Text>& label) {
  if (Text* t = label.Get()) t->SetText("");
}
}  // namespace

Dialog* Dialog::Make(const TemplateRef& dialogTemplate) {
  const Widget* root = dialogTemplate.Root();
  if (!root) {
    Log::Error("Dialog: no dialog template {}", dialogTemplate.name());
    return nullptr;
  }
  Widget* made = Instantiate(root, root->transform().localPosition(), root->transform().localRotation());
  auto* dialog = made->GetComponent<Dialog>();
  // The copy is destroyed so that it does not stay in the scene, and the null pointer is what the
  // caller gets.
  if (!dialog) {
    Log::Error("Dialog: template {} has no Dialog", dialogTemplate.name());
    Destroy(made);
  }
  return dialog;
}

// Clears the texts the template came with, so only captions set afterwards make a button visible.
// A caption set before this runs is lost.
void Dialog::Awake() {
  Menu::Awake();
  ClearCaption(labelButtonLeft);
  ClearCaption(labelButtonRight);
  ClearCaption(labelButtonMiddle);
  ShowPanel(panelButtonMiddle, false);
}

// The captions are read once, here; one filled in later does not bring up its panel.
void Dialog::OnMenuOpening() {
  ShowPanel(panelButtonLeft, HasCaption(labelButtonLeft));
  ShowPanel(panelButtonRight, HasCaption(labelButtonRight));
  ShowPanel(panelButtonMiddle, HasCaption(labelButtonMiddle));
  Menu::OnMenuOpening();
}

void Dialog::OnMenuClosed() {
  // The base class finishes its own closing first, since the object is given up next. Pointers
  // obtained from Make must not be used after this.
  Menu::OnMenuClosed();
  Destroy(widget());
}

// `callback` refers to a member of this dialog, so it is copied before PopMenu. An empty callback
// is allowed: the button then only clicks and closes.
void Dialog::Press(const std::function<void()>& callback) {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
  // The callback may destroy or refill the dialog: keep a copy.
  std::function<void()> run = callback;
  if (!dontCloseOnButtonClick) PopMenu();
  if (run) run();
}

void Dialog::OnLeftButtonClicked() { Press(onLeftButton); }
void Dialog::OnRightButtonClicked() { Press(onRightButton); }
void Dialog::OnMiddleButtonClicked() { Press(onMiddleButton); }

void Dialog::Update() {
  Menu::Update();
  // A dialog already closing or not interactable ignores the key, so one answer is not followed by
  // a second.
  if (!BackKey::Down() || IsClosing || !IsInteractable()) return;
  // Take stands last in the condition, so a dialog that is not the open top menu does not claim
  // the key press.
  if (GameEngineMenuManager* manager = menuManager ? menuManager.Get() : GameEngineMenuManager::Find();
      manager && manager->IsTopLevelAndOpen(this) && BackKey::Take())
    UpdateAutoplay();
}

void Dialog::UpdateAutoplay() {
  // The right button answers a question safely (ABORT, no); a single button is the only way on.
  if (HasCaption(labelButtonRight)) {
    OnRightButtonClicked();
  } else if (HasCaption(labelButtonMiddle) && !HasCaption(labelButtonLeft)) {
    OnMiddleButtonClicked();
  } else if (HasCaption(labelButtonLeft) && !HasCaption(labelButtonMiddle)) {
    OnLeftButtonClicked();
  }
}
