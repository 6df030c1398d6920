/*
 * Converts layout margins between JSON and RectOffset, accepting an array or an object and writing
 * the object form.
 */
#include "platform/ui/RectOffset.h"

void FieldCodec<RectOffset>::Read(const nlohmann::json& j, RectOffset& v, LoadContext& ctx) {
  auto side = [&](const nlohmann::json& e) { return codec::ReadInteger<int>(e, ctx); };
  if (j.is_array()) {
    // Checked before the sides are read by index.
    if (j.size() != 4) codec::Expected(ctx, "[left, right, top, bottom]", j);
    v = {side(j[0]), side(j[1]), side(j[2]), side(j[3])};
    return;
  }
  if (!j.is_object())
    codec::Expected(ctx, "an object {\"left\", \"right\", \"top\", \"bottom\"} or an array of four", j);
  // Filled from zero and assigned at the end, so sides missing from the data become 0 instead of
  // keeping old values.
  RectOffset r;
  for (auto& [k, e] : j.items()) {
    JsonPathScope s(ctx, k);
    if (k == "left")
      r.left = side(e);
    else if (k == "right")
      r.right = side(e);
    else if (k == "top")
      r.top = side(e);
    else if (k == "bottom")
      r.bottom = side(e);
    else
      ctx.Fail("unknown member \"" + k + "\" of a padding");
  }
  v = r;
}

nlohmann::json FieldCodec<RectOffset>::Write(const RectOffset& v, SaveContext&) {
  return {{"left", v.left}, {"right", v.right}, {"top", v.top}, {"bottom", v.bottom}};
}
