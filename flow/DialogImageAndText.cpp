/*
 * Drives a two-button dialog from start to removal. Awake blanks the captions and hides the big
 * picture, each button operation hands its callback and its close flag to the shared PressButton,
 * and closing the menu destroys the dialog's object. The callbacks are not registered as fields,
 * so code has to set them.
 */
#include "flow/DialogImageAndText.h"

#include "framework/services/GameEngineAudio.h"
#include "platform/core/Widget.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(DialogImageAndText) {
  t.Base<Menu>();
  t.Field("panelButtonLeft", &DialogImageAndText::panelButtonLeft);
  t.Field("panelButtonRight", &DialogImageAndText::panelButtonRight);
  t.Field("panelSubHeader", &DialogImageAndText::panelSubHeader);
  t.Field("panelImage", &DialogImageAndText::panelImage);
  t.Field("panelText", &DialogImageAndText::panelText);
  t.Field("labelImageText", &DialogImageAndText::labelImageText);
  t.Field("labelText", &DialogImageAndText::labelText);
  t.Field("labelSubHeader", &DialogImageAndText::labelSubHeader);
  t.Field("labelTitle", &DialogImageAndText::labelTitle);
  t.Field("labelButtonLeft", &DialogImageAndText::labelButtonLeft);
  t.Field("labelButtonRight", &DialogImageAndText::labelButtonRight);
  t.Field("buttonImageLeft", &DialogImageAndText::buttonImageLeft);
  t.Field("buttonImageRight", &DialogImageAndText::buttonImageRight);
  t.Field("image", &DialogImageAndText::image);
  t.Field("bigImage", &DialogImageAndText::bigImage);
  t.Field("closeOnLeftButtonClicked", &DialogImageAndText::closeOnLeftButtonClicked);
  t.Field("closeOnRightButtonClicked", &DialogImageAndText::closeOnRightButtonClicked);
  t.Operation("OnLeftButtonClicked", &DialogImageAndText::OnLeftButtonClicked);
  t.Operation("OnRightButtonClicked", &DialogImageAndText::OnRightButtonClicked);
}

void DialogImageAndText::Awake() {
  Menu::Awake();
  // A caption set before Awake runs is wiped here, so fill in the button labels afterwards.
  if (Text* t = labelButtonLeft.Get()) t->SetText("");
  if (Text* t = labelButtonRight.Get()) t->SetText("");
  if (Image* big = bigImage.Get()) big->widget()->SetActive(false);
}

void DialogImageAndText::OnMenuClosed() {
  Menu::OnMenuClosed();
  // A dialog serves for one showing: once closed, its object goes and it cannot be pushed again.
  Destroy(widget());
}

namespace {
void PressButton(DialogImageAndText& dialog, const std::function<void()>& callback, bool close) {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
  // Copied before the pop, because closing destroys the dialog and with it the member `callback`
  // refers to. The copy keeps the function and its captures alive until it has run.
  std::function<void()> run = callback;
  if (close) dialog.PopMenu();
  // Calling an empty std::function throws, so a button without a callback just clicks and, if set,
  // closes.
  if (run) run();
}
}  // namespace

void DialogImageAndText::OnLeftButtonClicked() { PressButton(*this, onLeftButton, closeOnLeftButtonClicked); }
void DialogImageAndText::OnRightButtonClicked() { PressButton(*this, onRightButton, closeOnRightButtonClicked); }
