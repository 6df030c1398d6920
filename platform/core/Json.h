#pragma once
// The game's JSON documents (scenes, templates, replays, tool recipes). The JSON library stays
// behind this header: game code names the document type `Json`.

#include <nlohmann/json.hpp>

using Json = nlohmann::json;
/// A document that keeps its members in the order they were read (for tools that write a
/// level maker's file back).
using OrderedJson = nlohmann::ordered_json;
