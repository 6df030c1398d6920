/*
 * Hands out the build's CRITTERS_VERSION text as a string view.
 */
#include "platform/core/Version.h"

#ifndef CRITTERS_VERSION
#error "CRITTERS_VERSION comes from the project version (platform/core/CMakeLists.txt)"
#endif

std::string_view Version::Game() { return CRITTERS_VERSION; }
