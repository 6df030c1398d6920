// Animator controllers (layers, states, transitions, parameters, inline and named clips),
// read as the controller loader reads "animators/<name>.json".
#include "platform/animation/AnimationFileReader.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/SceneFormat.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(animator_controller) {
  FuzzEngine();
  try {
    AnimationFileReader r("fuzz/animator.json");
    auto controller = AnimatorController::FromJson(ParseJsonFile(std::string(AsText(data, size)), r.file()), r);
    FUZZ_CHECK(controller != nullptr);
  } catch (const LoadError&) {
  }
}
