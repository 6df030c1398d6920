/*
 * Holds the list of other games and sorts it in place by priority.
 */
#include "framework/monetization/GameEngineMoreGames.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineMoreGames) { t.Field("definitions", &GameEngineMoreGames::definitions); }

int GameEngineMoreGames::SortArray(const GameEngineMoreGamesDefinition& a, const GameEngineMoreGamesDefinition& b) {
  if (a.priority > b.priority) return -1;
  if (a.priority < b.priority) return 1;
  return 0;
}

void GameEngineMoreGames::OnSort() {
  // The `< 0` gives the strict order std::stable_sort needs; priorities 1, 5, 3 become 5, 3, 1.
  std::stable_sort(definitions.begin(), definitions.end(),
                   [](const auto& a, const auto& b) { return SortArray(a, b) < 0; });
}
