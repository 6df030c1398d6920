#pragma once
// Per-platform value holders: one value for each platform a build can be made for, in
// records of other components. This is the Android build, so a holder reports its `android`
// value. The override flags serve an editor, which this build never runs inside, so they
// are kept only for the data. A string holder whose chosen value is empty reports
// `fallback`. Setting a value writes the `android` field. The editor variants always report
// and set `android`.

#include "framework/core/RecordCodec.h"

#include <cstdint>
#include <string>

struct PlatformSpecificBool {
  bool iOS = false, android = false, webGL = false, macOS = false, windows = false, xboxOne = false;
  bool overrideInsideEditor = false;
  bool overrideInsideEditorValue = false;
  bool Get() const { return android; }
  void Set(bool v) { android = v; }
};

struct PlatformSpecificInt {
  std::int32_t iOS = 0, android = 0, webGL = 0, macOS = 0, windows = 0, xboxOne = 0;
  bool overrideInsideEditor = false;
  std::int32_t overrideInsideEditorValue = 0;
  std::int32_t Get() const { return android; }
  void Set(std::int32_t v) { android = v; }
};

struct PlatformSpecificString {
  std::string fallback;
  std::string iOS, android, webGL, macOS, windows, xboxOne;
  bool overrideInsideEditor = false;
  std::string overrideInsideEditorValue;
  const std::string& Get() const { return android.empty() ? fallback : android; }
  void Set(std::string v) { android = std::move(v); }
};

struct PlatformSpecificEditorBool {
  bool iOS = false, android = false, webGL = false, macOS = false, windows = false, xboxOne = false;
  bool Get() const { return android; }
  void Set(bool v) { android = v; }
};

struct PlatformSpecificEditorInt {
  std::int32_t iOS = 0, android = 0, webGL = 0, macOS = 0, windows = 0, xboxOne = 0;
  std::int32_t Get() const { return android; }
  void Set(std::int32_t v) { android = v; }
};

struct PlatformSpecificEditorString {
  std::string iOS, android, webGL, macOS, windows, xboxOne;
  const std::string& Get() const { return android; }
  void Set(std::string v) { android = std::move(v); }
};

namespace platform_specific_detail {
template <typename C, typename V>
void VisitPlatforms(V&& v) {
  v("iOS", &C::iOS);
  v("android", &C::android);
  v("webGL", &C::webGL);
  v("macOS", &C::macOS);
  v("windows", &C::windows);
  v("xboxOne", &C::xboxOne);
}
}  // namespace platform_specific_detail

template <>
struct RecordFields<PlatformSpecificBool> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    platform_specific_detail::VisitPlatforms<PlatformSpecificBool>(v);
    v("overrideInsideEditor", &PlatformSpecificBool::overrideInsideEditor);
    v("overrideInsideEditorValue", &PlatformSpecificBool::overrideInsideEditorValue);
  }
};

template <>
struct RecordFields<PlatformSpecificInt> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    platform_specific_detail::VisitPlatforms<PlatformSpecificInt>(v);
    v("overrideInsideEditor", &PlatformSpecificInt::overrideInsideEditor);
    v("overrideInsideEditorValue", &PlatformSpecificInt::overrideInsideEditorValue);
  }
};

template <>
struct RecordFields<PlatformSpecificString> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("fallback", &PlatformSpecificString::fallback);
    platform_specific_detail::VisitPlatforms<PlatformSpecificString>(v);
    v("overrideInsideEditor", &PlatformSpecificString::overrideInsideEditor);
    v("overrideInsideEditorValue", &PlatformSpecificString::overrideInsideEditorValue);
  }
};

template <>
struct RecordFields<PlatformSpecificEditorBool> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    platform_specific_detail::VisitPlatforms<PlatformSpecificEditorBool>(v);
  }
};

template <>
struct RecordFields<PlatformSpecificEditorInt> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    platform_specific_detail::VisitPlatforms<PlatformSpecificEditorInt>(v);
  }
};

template <>
struct RecordFields<PlatformSpecificEditorString> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    platform_specific_detail::VisitPlatforms<PlatformSpecificEditorString>(v);
  }
};
