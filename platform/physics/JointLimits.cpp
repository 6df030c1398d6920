/*
 * Converts joint limits between scene JSON and their structs, reporting malformed data through the
 * load context.
 */
#include "platform/physics/JointLimits.h"

void FieldCodec<JointLimits>::Read(const nlohmann::json& j, JointLimits& v, LoadContext& ctx) {
  if (!j.is_object()) codec::Expected(ctx, "an object {\"min\": degrees, \"max\": degrees}", j);
  // Works on a copy, so a key left out keeps its present value: {"max": 45} read over 0..0 gives
  // 0..45.
  JointLimits out = v;
  for (const auto& [key, value] : j.items()) {
    JsonPathScope s(ctx, key);
    if (key == "min")
      out.min = codec::ReadFloat(value, ctx);
    else if (key == "max")
      out.max = codec::ReadFloat(value, ctx);
    else
      ctx.Fail("unknown key \"" + key + "\" (expected \"min\" or \"max\")");
  }
  v = out;
}

nlohmann::json FieldCodec<JointLimits>::Write(const JointLimits& v, SaveContext&) {
  return nlohmann::json{{"min", v.min}, {"max", v.max}};
}

void FieldCodec<SoftJointLimit>::Read(const nlohmann::json& j, SoftJointLimit& v, LoadContext& ctx) {
  if (j.is_number()) {
    v.limit = codec::ReadFloat(j, ctx);
    return;
  }
  // The size check turns away objects with further keys beside "limit".
  if (!j.is_object() || !j.contains("limit") || j.size() != 1)
    codec::Expected(ctx, "degrees, or an object {\"limit\": degrees}", j);
  JsonPathScope s(ctx, "limit");
  v.limit = codec::ReadFloat(j["limit"], ctx);
}

// Saves the short form, a bare number, which Read takes back.
nlohmann::json FieldCodec<SoftJointLimit>::Write(const SoftJointLimit& v, SaveContext&) { return v.limit; }
