#pragma once
// The game's JSON documents (scenes, templates, replays, tool recipes). The JSON library stays
// behind this header: game code names the document type `Json`.

#include <nlohmann/json.hpp>

using Json = nlohmann::json;
