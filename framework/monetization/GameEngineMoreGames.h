#pragma once
// The list of the maker's other games, as data of the template "GameEngineMoreGames"
// (content/templates/GameEngineMoreGames.json): names, priorities, store and trailer
// addresses and preview pictures. GameEngineMoreGamesMenu shows it.

#include "framework/core/GameEngineSingleton.h"
#include "framework/monetization/GameEngineMoreGamesDefinition.h"

#include <vector>

class GameEngineMoreGames : public GameEngineSingleton<GameEngineMoreGames> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineMoreGames"};

  /// The games in display order.
  std::vector<GameEngineMoreGamesDefinition> definitions;

  /// Sorts `definitions` by priority, highest first (equal ones keep their order).
  void OnSort();
  /// -1 when a's priority is higher, 1 when lower, 0 when equal.
  static int SortArray(const GameEngineMoreGamesDefinition& a, const GameEngineMoreGamesDefinition& b);
};
