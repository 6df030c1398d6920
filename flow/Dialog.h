#pragma once
// A small menu made on demand from a template, filled in by its caller, pushed over the
// current menu and destroyed once it has closed:
//
//   Dialog* d = Dialog::Make(templateDialog);
//   d->labelTitle->SetText("Exit?"); d->labelButtonLeft->SetText("QUIT");
//   d->onLeftButton = [this] { OnQuit(); };
//   d->menuManager->PushMenu(d);
//
// Only the button panels whose caption is not empty show when it opens. Touching a button
// plays the click, pops the dialog (unless `dontCloseOnButtonClick`) and then runs the
// button's callback, so a callback that opens another menu finds the dialog off the stack.

#include "flow/Menu.h"

#include <functional>

class Image;
class Text;

class Dialog : public Menu {
 public:
  using onLeftButtonDelegate = std::function<void()>;
  using onRightButtonDelegate = std::function<void()>;
  using onMiddleButtonDelegate = std::function<void()>;

  // Fields, in declared order.
  Ref<Widget> panelButtonLeft, panelButtonRight, panelButtonMiddle;
  Ref<Image> buttonImageLeft, buttonImageRight, buttonImageMiddle;
  Ref<Text> labelHeader;
  Ref<Text> labelTitle;
  Ref<Text> labelText;
  Ref<Text> labelButtonLeft, labelButtonRight, labelButtonMiddle;
  onLeftButtonDelegate onLeftButton;
  onRightButtonDelegate onRightButton;
  onMiddleButtonDelegate onMiddleButton;
  /// When true, touching a button leaves the dialog open.
  bool dontCloseOnButtonClick = false;

  /// Instantiates `dialogTemplate` at its own place and returns its dialog; null (and an
  /// error) when the template cannot be loaded or has no dialog.
  static Dialog* Make(const TemplateRef& dialogTemplate);

  // Buttons (bound in the template).
  void OnLeftButtonClicked();
  void OnRightButtonClicked();
  void OnMiddleButtonClicked();

  /// Presses the button a player would: the right one (the cancel of a question), else the
  /// only one shown.
  void UpdateAutoplay() override;
  /// Back gives the same safe answer.
  void Update() override;
  void OnMenuOpening() override;
  void OnMenuClosed() override;
  void Awake() override;

 private:
  void Press(const std::function<void()>& callback);
};
