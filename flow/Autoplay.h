#pragma once
// The game's automatic play switch (see GameEngineAutoplay), made from the template
// "Autoplay" and brought up last by the application core.

#include "framework/core/GameEngineAutoplay.h"

class Autoplay : public GameEngineAutoplaySingleton<Autoplay> {};
