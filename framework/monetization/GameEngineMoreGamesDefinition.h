#pragma once
// One of the maker's other games as the list of other games shows it. All values are data
// of the GameEngineMoreGames template.

#include "framework/core/PlatformSpecific.h"
#include "framework/core/RecordCodec.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

class GameEngineMoreGamesDefinition {
 public:
  // Fields in declared order.
  /// Shown on the tile (upper-cased) and named in the click event.
  std::string gameName;
  /// Sort key; higher first.
  std::int32_t priority = 0;
  /// The store page for the running platform; empty hides the tile.
  PlatformSpecificString storeLink;
  /// The trailer; empty hides the play button.
  PlatformSpecificString trailerLink;
  /// Not shown.
  std::string description;
  /// The tile's preview picture.
  std::shared_ptr<Sprite> previewSprite;
};

template <>
struct RecordFields<GameEngineMoreGamesDefinition> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    using C = GameEngineMoreGamesDefinition;
    v("gameName", &C::gameName);
    v("priority", &C::priority);
    v("storeLink", &C::storeLink);
    v("trailerLink", &C::trailerLink);
    v("description", &C::description);
    v("previewSprite", &C::previewSprite);
  }
};
