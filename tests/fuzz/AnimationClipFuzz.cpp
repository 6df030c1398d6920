// Animation clips (curves, keys, events), read as the clip loader reads
// "animations/<name>.json".
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationFileReader.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/SceneFormat.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(animation_clip) {
  FuzzEngine();
  try {
    AnimationFileReader r("fuzz/clip.json");
    auto clip = AnimationClip::FromJson(ParseJsonFile(std::string(AsText(data, size)), r.file()), r);
    FUZZ_CHECK(clip != nullptr);
    // Sampling the curves over and past the clip's length must hold for every clip that loads.
    for (const auto& curve : clip->curves)
      for (float t : {-1.0f, 0.0f, clip->length * 0.5f, clip->length, clip->length * 2 + 1}) {
        float out[4] = {};
        curve.curve.Sample(t, out);
      }
  } catch (const LoadError&) {
  }
}
