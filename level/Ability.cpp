/*
 * Looks up an ability's name in its EnumNames list; a value not listed there gives "Unknown".
 */
#include "level/Ability.h"

const char* AbilityName(Ability a) {
  for (const auto& [name, value] : EnumNames<Ability>::List())
    if (value == a) return name;
  return "Unknown";
}
