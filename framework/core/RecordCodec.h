#pragma once
// Lets plain records (a build configuration, a per-platform value) be field values of
// components, so template and scene files can set them as JSON objects:
//
//   template <> struct RecordFields<PlatformSpecificBool> {
//     static constexpr bool kDefined = true;
//     template <typename V> static void Visit(V&& v) {
//       v("iOS", &PlatformSpecificBool::iOS);
//       v("android", &PlatformSpecificBool::android);
//     }
//   };
//
// Reading takes the members present in the object (missing ones keep their defaults) and
// rejects unknown names, like component fields. Writing writes every member.

#include "platform/core/FieldCodec.h"
#include "platform/core/Json.h"

#include <string>
#include <type_traits>

template <typename R>
struct RecordFields {
  static constexpr bool kDefined = false;
};

template <typename R>
struct FieldCodec<R, std::enable_if_t<RecordFields<R>::kDefined>> {
  static void Read(const Json& j, R& r, LoadContext& ctx) {
    if (!j.is_object()) codec::Expected(ctx, "an object", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool found = false;
      RecordFields<R>::Visit([&](const char* name, auto member) {
        if (found || it.key() != name) return;
        found = true;
        JsonPathScope scope(ctx, it.key());
        using M = std::remove_cvref_t<decltype(r.*member)>;
        FieldCodec<M>::Read(it.value(), r.*member, ctx);
      });
      if (!found) {
        JsonPathScope scope(ctx, it.key());
        ctx.Fail("unknown field \"" + it.key() + "\"");
      }
    }
  }
  static Json Write(const R& r, SaveContext& ctx) {
    Json out = Json::object();
    RecordFields<R>::Visit([&](const char* name, auto member) {
      using M = std::remove_cvref_t<decltype(r.*member)>;
      out[name] = FieldCodec<M>::Write(r.*member, ctx);
    });
    return out;
  }
  static void Remap(R& r, const CloneMap& map) {
    RecordFields<R>::Visit([&](const char*, auto member) {
      using M = std::remove_cvref_t<decltype(r.*member)>;
      FieldCodec<M>::Remap(r.*member, map);
    });
  }
};
