#pragma once
// The jobs a critter can be given, and the two panel abilities that act on the whole level.
// The values are stored in level data and compared by number.

#include "platform/core/FieldCodec.h"

#include <cstdint>

enum class Ability : std::int32_t {
  Walker = 0,   ///< no job: walks, turns, falls
  Blocker = 1,  ///< stands still and turns other critters
  Bridge = 2,   ///< builds bridge pieces
  Rush = 3,     ///< runs faster for a while
  Explode = 4,  ///< countdown, then explosion (a critter never holds this value)
  Jump = 5,     ///< jumps
  Bomb = 6,     ///< throws a bomb
  Nuke = 7,     ///< panel only: blows up every critter
  Speed = 8,    ///< panel only: toggles double speed
};

template <>
struct EnumNames<Ability> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, Ability>> List() {
    return {{"Walker", Ability::Walker}, {"Blocker", Ability::Blocker}, {"Bridge", Ability::Bridge},
            {"Rush", Ability::Rush},     {"Explode", Ability::Explode}, {"Jump", Ability::Jump},
            {"Bomb", Ability::Bomb},     {"Nuke", Ability::Nuke},       {"Speed", Ability::Speed}};
  }
};

/// Name of an ability as written in level data and traces ("Walker", "Blocker", ...).
const char* AbilityName(Ability a);
