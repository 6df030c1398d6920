#pragma once
// Inner margins of a layout group, canvas units. Scene data: {"left": 10, "right": 10,
// "top": 5, "bottom": 5} (missing sides 0) or [left, right, top, bottom].

#include "platform/core/FieldCodec.h"

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

template <>
struct FieldCodec<RectOffset> {
  static void Read(const nlohmann::json& j, RectOffset& v, LoadContext& ctx);
  static nlohmann::json Write(const RectOffset& v, SaveContext& ctx);
  static void Remap(RectOffset&, const CloneMap&) {}
};
