/*
 * Looks up names in the EnumNames list, giving "Unknown" for unlisted values.
 */
#include "framework/core/MenuState.h"

const char* MenuStateName(MenuState state) {
  for (const auto& [name, value] : EnumNames<MenuState>::List())
    if (value == state) return name;
  return "Unknown";
}
