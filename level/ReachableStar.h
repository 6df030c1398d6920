#pragma once
// The star a level can still be won with, as the running star in the HUD shows it. Traces
// write the number.

#include <cstdint>

enum class ReachableStar : std::int32_t { Gold = 1, Silver = 2, Bronze = 3, None = 4 };
