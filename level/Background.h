#pragma once
// Holds the menu backdrops of a scene: the main menu shows `backgroundMain` while it is up and
// `background` behind the other menus. It has no behaviour of its own.

#include "platform/core/Component.h"

class Image;

class Background : public Component {
 public:
  Ref<Image> backgroundMain;
  Ref<Image> background;
};
