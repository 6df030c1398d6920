// Scene and template files, as a level a player wrote reaches the game: parsed, then every
// object built into a scene that does not run. The only failure the loaders expect is a
// LoadError; anything else escaping is a finding.
#include "platform/core/Engine.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFormat.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(scene) {
  FuzzEngine();
  try {
    nlohmann::json doc = ParseJsonFile(std::string(AsText(data, size)), "fuzz/scene.json");
    Scene scene("Fuzz", -1, false);
    auto roots = BuildSceneObjects(doc, "fuzz/scene.json", scene);
    (void)roots;
  } catch (const LoadError&) {
  }
}
