#pragma once
// The game's development profile: the switches of GameEngineGameProfile, set on the template
// object "GameProfile". Brought up first of all services when the application core starts.

#include "framework/core/GameEngineGameProfile.h"

class GameProfile : public GameEngineGameProfile<GameProfile> {};
