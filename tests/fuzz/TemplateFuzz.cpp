// Template files (one object with its children), built as Resources builds them.
#include "platform/core/Engine.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFormat.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(template) {
  FuzzEngine();
  try {
    nlohmann::json doc = ParseJsonFile(std::string(AsText(data, size)), "fuzz/template.json");
    Scene scene("FuzzTemplates", -1, false);
    (void)BuildTemplateObject(doc, "fuzz/template.json", scene);
  } catch (const LoadError&) {
  }
}
