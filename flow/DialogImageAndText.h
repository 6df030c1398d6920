#pragma once
// A dialog with a picture beside its text and two buttons; made, pushed and destroyed as
// Dialog is (its manager is the base's `menuManager`). The game itself opens none.

#include "flow/Menu.h"

#include <functional>

class Image;
class Text;

class DialogImageAndText : public Menu {
 public:
  // Fields, in declared order.
  Ref<Widget> panelButtonLeft, panelButtonRight, panelSubHeader, panelImage, panelText;
  Ref<Text> labelImageText, labelText, labelSubHeader, labelTitle, labelButtonLeft, labelButtonRight;
  Ref<Image> buttonImageLeft, buttonImageRight;
  Ref<Image> image, bigImage;
  std::function<void()> onLeftButton, onRightButton;
  bool closeOnLeftButtonClicked = true;
  bool closeOnRightButtonClicked = true;

  void OnLeftButtonClicked();
  void OnRightButtonClicked();

  void Awake() override;
  void OnMenuClosed() override;
};
