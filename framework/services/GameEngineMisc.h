#pragma once
// The framework's toolbox of text, time, version, picture and scene-tree operations. No
// instance state.
//
// Texture files live in the persistent-data folder. Text forms of numbers never follow the
// player's locale.

#include "framework/services/KeyframeAttribute.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Widget.h"
#include "platform/image/Picture.h"
#include "platform/render/Material.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Transform;

class GameEngineMisc {
 public:
  // Text.
  /// False for an empty list; otherwise blanks are removed from `str`, it is cut at "," and
  /// the answer is whether a piece equals `match` ignoring case (`match` is not cleaned).
  static bool CommaSeparatedStringMatches(std::string_view str, std::string_view match);
  /// `item` for an empty list, else `list` + "," + `item`.
  static std::string AddStringList(std::string_view list, std::string_view item);
  /// "x, y" read as two numbers with a "." decimal point whatever the locale, blanks around
  /// each piece ignored. None (with a warning) when there are not two numbers.
  static std::optional<Vector2> Vector2FromString(std::string_view str);
  /// The name without its clan tag (from the first "[" to the last "]" of a line), trimmed.
  static std::string MakeClanNeutralName(std::string_view userName);

  // Time texts; seconds below zero count as 0, fractions are dropped.
  /// Whole minutes, rounded up: 61 gives "2 min".
  static std::string GetMins(double seconds);
  /// "1 Day, 01:01:01" for 90061; "N Days, " for more than one day, nothing for none.
  static std::string SecondsToReadableString(double seconds);
  /// "1d, 1h" for 90000; "2d" for two whole days; "1h" below one hour.
  static std::string SecondsToReadableDayHoursString(double seconds);
  /// "now", "59 secs", "1 min, 1 sec", "1 hour", "2 days, 2 hours" ... (the two largest units).
  static std::string SecondsToRemainingTimeString(double seconds);

  // Versions ("major.minor", optional build and revision; a missing part counts as 0).
  /// The build's game version >= `version`; false (with a warning) when either does not read.
  static bool IsVersionGreaterOrEqual(std::string_view version);
  static bool IsVersionLowerOrEqual(std::string_view version);
  /// -1, 0 or 1 as `a` is lower than, equal to or greater than `b`; none when one does not read.
  static std::optional<int> CompareVersions(std::string_view a, std::string_view b);

  // Camera.
  /// The orthographic main camera's view in the world: (left, top, width, height), y being
  /// the top edge. All zero without a main camera.
  static Rect GetMainCameraWorldRect();

  /// The material shows the sprite's part of its atlas: the sprite's texture, offset by the
  /// sprite's corner and scaled to its size (both in parts of the texture).
  static void SpriteFromAtlasToMaterial(const Sprite& sprite, Material& material);

  // Textures in the persistent-data folder (errors are ignored: loading then gives none).
  /// Writes the texture as PNG; false when it cannot be written.
  static bool SaveTextureToFile(const Texture& texture, const std::string& fileName);
  static std::shared_ptr<Texture> LoadTextureFromFile(const std::string& filename);
  static void RemoveTexture(const std::string& filename);
  /// The texture as Base64 PNG (or JPEG with `jpeg`; RGB24 drops alpha) of at most
  /// `maxLength` characters (no limit at 0 or less), scaled down in steps of a tenth (each
  /// side at least one pixel) until it fits; none when even a tenth does not fit. `texture`
  /// itself is never changed.
  static std::optional<std::string> TextureToString(const Texture& texture, PictureFormat format, bool jpeg,
                                                    int maxLength);
  /// PNG, RGBA, no limit.
  static std::optional<std::string> TextureToString(const Texture& texture);
  /// The texture in a Base64 PNG or JPEG text; none for empty text or any failure.
  static std::shared_ptr<Texture> StringToTexture(std::string_view texture);
  /// A sprite over the whole texture of StringToTexture, its pivot at (0, 0).
  static std::shared_ptr<Sprite> StringToSprite(std::string_view texture);

  // Scene tree.
  /// Called for a destroyed child when `removeFromInitialMenuSelection` is asked for: the
  /// menu system takes the child's selectable out of its menu's initial selection.
  static inline std::function<void(Widget* child)> removeFromInitialMenuSelectionHandler;
  /// Destroys the direct children that `onValidate` accepts (all without it): each is
  /// counted, taken out of its menu's initial selection when asked, switched off and
  /// destroyed (after 0.1 s with `delayedDestroyBugWorkaround`, else at the end of the frame).
  /// With `unlink` the destroyed children are detached from `transform` at once (the kept
  /// ones stay). Returns the count.
  static int DestroyChildWidgets(Transform* transform, bool unlink = false, bool delayedDestroyBugWorkaround = false,
                                 bool removeFromInitialMenuSelection = false,
                                 const std::function<bool(Widget*)>& onValidate = {});
  /// The same for the direct children that carry a component of type T.
  template <typename T>
  static int DestroyChildWidgetsOfType(Transform* transform, bool unlink = false,
                                       bool delayedDestroyBugWorkaround = false,
                                       bool removeFromInitialMenuSelection = false,
                                       const std::function<bool(Widget*)>& onValidate = {}) {
    return DestroyChildWidgets(
        transform, unlink, delayedDestroyBugWorkaround, removeFromInitialMenuSelection,
        [&onValidate](Widget* w) { return w->GetComponent<T>() != nullptr && (!onValidate || onValidate(w)); });
  }
  /// The component T of the first direct child (in order) that carries one; neither
  /// `transform` itself nor deeper descendants.
  template <typename T>
  static T* GetComponentInJustChildren(Transform* transform);
  /// Switches `show` on (when present) and every present object of `hide` off.
  static void EnableDisable(Widget* show, const std::vector<Widget*>& hide);

  // Animation curves as keyframe records (one-value curves; tangents in value per second).
  /// One record per key, with the tangents the curve samples with (a linear curve's segment
  /// slopes, infinity for steps) and its weights (a third where it has none). Empty for no
  /// curve or no keys; a curve of more than one value gives empty with a warning.
  static std::vector<KeyframeAttribute> AnimationCurveToKeyFrames(const AnimationCurve* animationCurve);
  /// A smooth one-value curve through those keys (sorted by time) with their tangents and
  /// weights; none for no or an empty list.
  static std::optional<AnimationCurve> KeyFramesToAnimationCurve(
      const std::vector<KeyframeAttribute>* keyFrameAttributes);

  /// An independent copy made by writing `obj` to memory and reading it back (any type with
  /// a field codec: records, lists, numbers, text). References to scene objects and assets
  /// still point at the same objects. None when it cannot be written or read.
  template <typename T>
  static std::optional<T> DeepClone(const T& obj);

  // A reversible disguise of a whole number (apply: times kControlSchemeMultiplier, then
  // the bitwise complement; reset: the complement, divided by it). Wraps like 32-bit
  // integers.
  static constexpr std::int32_t kControlSchemeMultiplier = 7;
  static std::int32_t ApplyControlScheme(std::int32_t scheme);
  static std::int32_t ApplyControlScheme(float scheme);
  static std::int32_t ResetControlScheme(std::int32_t scheme);
  static std::int32_t ResetControlScheme(float scheme);

 private:
  /// Writes with `write` to memory, then reads that back with `read`; false (with a
  /// warning) when either step fails.
  static bool CloneThrough(const std::function<Json(SaveContext&)>& write,
                           const std::function<void(const Json&, LoadContext&)>& read);
};

template <typename T>
T* GameEngineMisc::GetComponentInJustChildren(Transform* transform) {
  if (!transform) return nullptr;
  for (Transform* child : transform->children())
    if (T* c = child->widget()->GetComponent<T>()) return c;
  return nullptr;
}

template <typename T>
std::optional<T> GameEngineMisc::DeepClone(const T& obj) {
  T copy{};
  bool ok = CloneThrough([&obj](SaveContext& ctx) { return FieldCodec<T>::Write(obj, ctx); },
                         [&copy](const Json& j, LoadContext& ctx) { FieldCodec<T>::Read(j, copy, ctx); });
  if (!ok) return std::nullopt;
  return copy;
}
