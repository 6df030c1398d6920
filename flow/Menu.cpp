#include "flow/Menu.h"

REGISTER_COMPONENT(Menu) { t.Base<GameEngineMenu>(); }
