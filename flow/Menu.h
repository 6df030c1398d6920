#pragma once
// The game's menu base: every menu of the game derives from it. It adds nothing to the
// framework's menu; its hooks run the base hooks.

#include "framework/core/GameEngineMenu.h"

class Menu : public GameEngineMenu {};
