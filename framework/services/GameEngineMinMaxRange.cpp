/*
 * Passes both bounds to Random::Range as stored, without ordering them first.
 */
#include "framework/services/GameEngineMinMaxRange.h"

#include "platform/core/Random.h"

float GameEngineMinMaxRange::GetRandomValue() const { return Random::Range(rangeStart, rangeEnd); }
