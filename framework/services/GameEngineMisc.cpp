/*
 * Gathers static helpers for list and time texts, version checks, pictures, scene children,
 * animation curves and value copies. Input that cannot be used comes back as an empty optional,
 * null, false or an empty result, in several cases with a log line, so callers have to check what
 * they get. Pictures go from texture to Picture to encoded bytes, then to a file or Base64 text,
 * and return by the reverse path. Deep copies run a writer and then a reader against one
 * CloneContext, whose object list connects the two.
 */
#include "framework/services/GameEngineMisc.h"

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineCrypt.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/image/PictureCodec.h"
#include "platform/image/PictureScaler.h"
#include "platform/image/PictureTexture.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>

namespace {

// A fixed ASCII set, so the result does not depend on the process locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Returns a view into the caller's text, which must outlive the result.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Changes A to Z only; bytes of other letters pass through and must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

/// A number with a "." decimal point, whatever the process locale says.
std::optional<float> ParseNumber(std::string_view s) {
  s = Trim(s);
  // std::from_chars does not accept a leading plus sign, so it is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must use up the whole text: "1.5x" is refused. So are values too large for a float,
  // and "inf" and "nan", which from_chars itself would accept.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

/// Whole seconds of a span: fractions dropped, below zero and NaN count as 0.
std::int64_t WholeSeconds(double seconds) {
  // Written as a negated comparison so that NaN, for which every ordering test is false, also ends
  // up here.
  if (!(seconds > 0)) return 0;
  // Converting a double beyond the 64-bit range is undefined behaviour; the cap keeps huge and
  // infinite spans convertible.
  if (seconds > 9.0e15) return static_cast<std::int64_t>(9.0e15);
  return static_cast<std::int64_t>(std::floor(seconds));
}

std::optional<std::array<std::int64_t, 4>> ParseVersion(std::string_view text) {
  std::array<std::int64_t, 4> parts{0, 0, 0, 0};
  text = Trim(text);
  int count = 0;
  while (true) {
    std::size_t dot = text.find('.');
    std::string_view piece = text.substr(0, dot);
    // Refuses a fifth part and empty pieces, as in "1..2", "1." or an empty text.
    if (count == 4 || piece.empty()) return std::nullopt;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // Each piece must be digits to its end, so "1.2b" fails as a whole instead of being read as
    // 1.2.
    if (ec != std::errc() || end != piece.data() + piece.size() || v < 0 || v > INT32_MAX) return std::nullopt;
    parts[static_cast<std::size_t>(count++)] = v;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  if (count < 2) return std::nullopt;  // major.minor at least
  return parts;
}

// Without a build configuration the text is empty, which ParseVersion refuses, so both version
// checks then warn and answer false.
std::string GameVersion() {
  const auto* config = GameEngine::buildConfiguration();
  return config ? config->gameVersion : std::string();
}

// The view carries an explicit length, so zero bytes inside the data do not cut it short.
std::string Base64(const std::vector<std::uint8_t>& bytes) {
  return GameEngineCrypt::ToBase64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

/// Writes values to memory and back for DeepClone: references to scene objects keep
/// pointing at the same objects, assets are found again by name.
class CloneContext : public SaveContext, public LoadContext {
 public:
  // Writes a reference as its index in objects_: the first becomes "#0", the next "#1". An object
  // met twice gets two entries, which both lead back to it.
  std::string PathOf(const Object* o) override {
    objects_.push_back(const_cast<Object*>(o));
    return "#" + std::to_string(objects_.size() - 1);
  }
  // Leaves through an exception that CloneThrough catches and turns into a warning and false.
  [[noreturn]] void Fail(const std::string& message) override { throw std::runtime_error(message); }
  void DeferReference(std::string path, std::string, int, std::function<bool(Object*)> assign) override {
    // Resolves at once instead of deferring, because the referenced objects already exist. "#1"
    // picks the second entry; a path too short to hold an index is given an index past the end and
    // fails on the next line, as does an object that `assign` refuses.
    std::size_t i = path.size() > 1 ? std::stoul(path.substr(1)) : objects_.size();
    if (i >= objects_.size() || !assign(objects_[i])) Fail("reference " + path + " does not read back");
  }
  std::shared_ptr<Asset> LoadAsset(const std::type_info& kind, const std::string& name) override {
    std::string error;
    // Without a running engine there are no resources to ask, so a value that refers to an asset
    // cannot be cloned then.
    auto a = Engine::HasCurrent() ? Resources::Get().LoadAsset(kind, name, error) : nullptr;
    if (!a) Fail("asset " + name + " does not load");
    return a;
  }
  bool TemplateExists(const std::string& name) override {
    return Engine::HasCurrent() && Resources::Get().TemplateExists(name);
  }
  void Push(const std::string&) override {}
  void Pop() override {}

 private:
  std::vector<Object*> objects_;
};

/// A float cut toward zero to a 32-bit whole number (NaN gives 0, the ends are held).
std::int32_t CutToInt(float v) {
  // NaN and values outside the 32-bit range must be handled before the cast, which would be
  // undefined for them. As a float, 2147483647 rounds up to 2147483648, so the upper test has to
  // include equality.
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0f) return INT32_MIN;
  if (v >= 2147483647.0f) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Text

bool GameEngineMisc::CommaSeparatedStringMatches(std::string_view str, std::string_view match) {
  // An empty list matches nothing, not even an empty `match`.
  if (str.empty()) return false;
  std::string clean;
  clean.reserve(str.size());
  // Spaces are dropped from the list but not from `match`, so a `match` that contains a space is
  // never found. "Red, blue" matches "BLUE".
  for (char c : str)
    if (c != ' ') clean.push_back(c);
  std::string_view rest(clean);
  while (true) {
    std::size_t comma = rest.find(',');
    // Compares whole entries, so "red" is not found in "darkred". At the last entry `comma` is
    // npos and substr takes all that remains.
    if (EqualsIgnoringCase(rest.substr(0, comma), match)) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

std::string GameEngineMisc::AddStringList(std::string_view list, std::string_view item) {
  // Avoids a leading comma for the first item. Items are not checked for duplicates or for commas
  // of their own.
  if (list.empty()) return std::string(item);
  return std::string(list) + "," + std::string(item);
}

std::optional<Vector2> GameEngineMisc::Vector2FromString(std::string_view str) {
  std::size_t comma = str.find(',');
  std::optional<float> x, y;
  if (comma != std::string_view::npos) {
    std::string_view rest = str.substr(comma + 1);
    x = ParseNumber(str.substr(0, comma));
    // A second comma ends y, so "1, 2, 3" gives (1, 2) and the rest is ignored.
    y = ParseNumber(rest.substr(0, rest.find(',')));
  }
  if (!x || !y) {
    Log::Warning("GameEngineMisc: Vector2FromString needs two numbers \"x, y\", got \"{}\"", str);
    return std::nullopt;
  }
  return Vector2{*x, *y};
}

std::string GameEngineMisc::MakeClanNeutralName(std::string_view userName) {
  // Line by line, as a pattern "[.*]" matches: from the first "[" to the last "]" of a line.
  std::string out;
  std::string_view rest = userName;
  while (true) {
    std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    std::size_t open = line.find('[');
    std::size_t close = line.rfind(']');
    // Brackets in the wrong order, as in "]x[", leave the line as it is. In "[A] Bob [B] x"
    // everything from the first "[" to the last "]" goes, including Bob, and "x" remains after
    // trimming.
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
      out.append(line.substr(0, open));
      out.append(line.substr(close + 1));
    } else {
      out.append(line);
    }
    if (nl == std::string_view::npos) break;
    out.push_back('\n');
    rest.remove_prefix(nl + 1);
  }
  // Trims the whole text once at the end, so blanks and line breaks at its ends go while those
  // around inner lines stay.
  return std::string(Trim(out));
}

// ---------------------------------------------------------------------------------------
// Time texts

std::string GameEngineMisc::GetMins(double seconds) {
  std::int64_t s = WholeSeconds(seconds);
  // Rounds up to whole minutes, after fractions of a second were dropped: 61 gives "2 min", 60.5
  // gives "1 min" and 0 gives "0 min".
  std::int64_t minutes = s / 60 + (s % 60 != 0 ? 1 : 0);
  return std::to_string(minutes) + " min";
}

std::string GameEngineMisc::SecondsToReadableString(double seconds) {
  std::int64_t s = WholeSeconds(seconds);
  // Each unit is what remains after the larger ones: 90061 splits into 1 day, 1 hour, 1 minute and
  // 1 second and reads "1 Day, 01:01:01".
  std::int64_t days = s / 86400, hours = s / 3600 % 24, minutes = s / 60 % 60, secs = s % 60;
  std::string out;
  if (days > 1)
    out = std::to_string(days) + " Days, ";
  else if (days == 1)
    out = "1 Day, ";
  return out + Format("{:02}:{:02}:{:02}", hours, minutes, secs);
}

std::string GameEngineMisc::SecondsToReadableDayHoursString(double seconds) {
  std::int64_t s = WholeSeconds(seconds);
  std::int64_t days = s / 86400, hours = s / 3600 % 24;
  // Anything below one hour, 0 included, reads "1h", so the text is never empty. From there on
  // minutes are dropped: 90000 gives "1d, 1h" and 86400 gives "1d".
  if (days == 0 && hours == 0) return "1h";
  std::string out;
  if (days > 0) out = std::to_string(days) + "d";
  if (hours > 0) out += (out.empty() ? "" : ", ") + std::to_string(hours) + "h";
  return out;
}

// Shows the largest unit that is not 0 and at most the one below it. Each block returns, so a
// later block can rely on the larger units being 0.
std::string GameEngineMisc::SecondsToRemainingTimeString(double seconds) {
  const std::int64_t s = WholeSeconds(seconds);
  const std::int64_t D = s / 86400, H = s / 3600 % 24, M = s / 60 % 60, S = s % 60;
  auto n = [](std::int64_t v) { return std::to_string(v); };
  if (D >= 1) {
    // Tells an exact number of days from one with a rest. Any rest below two hours reads as "1
    // hour": 86460, a day and a minute, gives "1 day, 1 hour", while 86400 gives "1 day".
    const bool after = H != 0 || M != 0 || S != 0;
    const std::string days = D == 1 ? "1 day" : n(D) + " days";
    if (H >= 2) return days + ", " + n(H) + " hours";
    return after ? days + ", 1 hour" : days;
  }
  if (H >= 1) {
    // The same rule one unit down: 3605 gives "1 hour, 1 min", although just five seconds follow
    // the hour.
    const bool after = M != 0 || S != 0;
    const std::string hours = H == 1 ? "1 hour" : n(H) + " hours";
    if (M >= 2) return hours + ", " + n(M) + " mins";
    return after ? hours + ", 1 min" : hours;
  }
  if (M >= 1) {
    const std::string mins = M == 1 ? "1 min" : n(M) + " mins";
    if (S >= 2) return mins + ", " + n(S) + " secs";
    // Seconds are the smallest unit, so nothing is raised here: 60 gives "1 min" and 61 gives "1
    // min, 1 sec".
    return S == 1 ? mins + ", 1 sec" : mins;
  }
  if (S >= 2) return n(S) + " secs";
  // Spans below one second, negative ones and NaN all read "now".
  return S == 1 ? "1 sec" : "now";
}

// ---------------------------------------------------------------------------------------
// Versions

std::optional<int> GameEngineMisc::CompareVersions(std::string_view a, std::string_view b) {
  auto va = ParseVersion(a), vb = ParseVersion(b);
  if (!va || !vb) return std::nullopt;
  // The first differing part decides, compared as numbers and not as text, so "1.10" is above
  // "1.9".
  for (std::size_t i = 0; i < 4; ++i)
    if ((*va)[i] != (*vb)[i]) return (*va)[i] < (*vb)[i] ? -1 : 1;
  return 0;
}

bool GameEngineMisc::IsVersionGreaterOrEqual(std::string_view version) {
  std::string game = GameVersion();
  // The game's version is the left side, so a positive result means the game is newer than
  // `version`.
  auto c = CompareVersions(game, version);
  if (!c) {
    Log::Warning("GameEngineMisc: cannot compare the versions '{}' and '{}'", game, version);
    return false;
  }
  return *c >= 0;
}

bool GameEngineMisc::IsVersionLowerOrEqual(std::string_view version) {
  std::string game = GameVersion();
  auto c = CompareVersions(game, version);
  // An unreadable version answers false here and in IsVersionGreaterOrEqual alike, so a false from
  // one does not imply that the other is true.
  if (!c) {
    Log::Warning("GameEngineMisc: cannot compare the versions '{}' and '{}'", game, version);
    return false;
  }
  return *c <= 0;
}

// ---------------------------------------------------------------------------------------
// Camera

Rect GameEngineMisc::GetMainCameraWorldRect() {
  Camera* camera = Engine::HasCurrent() ? Camera::main() : nullptr;
  if (!camera) return {};
  // orthographicSize is half the visible height. A size of 5 and an aspect of 2 at the origin give
  // {-10, 5, 20, 10}.
  const float h = 2.0f * camera->orthographicSize;
  const float w = h * camera->aspect();
  const Vector3 p = camera->transform()->position();
  // y is the top edge, so the result suits GameEngineMath::DoesLeftTopRectContainPoint and not the
  // bottom-edge test.
  return {p.x - w / 2.0f, p.y + h / 2.0f, w, h};
}

// ---------------------------------------------------------------------------------------
// Textures

void GameEngineMisc::SpriteFromAtlasToMaterial(const Sprite& sprite, Material& material) {
  // Set even when the sprite has no texture; the material then keeps its previous offset and
  // scale, since there is no size to divide by.
  material.mainTexture = sprite.texture;
  if (!sprite.texture || sprite.texture->width() <= 0 || sprite.texture->height() <= 0) return;
  const float w = static_cast<float>(sprite.texture->width()), h = static_cast<float>(sprite.texture->height());
  // Turns pixels into fractions of the texture: a rectangle 64 wide at x 128 in a texture 256 wide
  // gives an offset of 0.5 and a scale of 0.25.
  material.mainTextureOffset = {sprite.rect.x / w, sprite.rect.y / h};
  material.mainTextureScale = {sprite.rect.width / w, sprite.rect.height / h};
}

bool GameEngineMisc::SaveTextureToFile(const Texture& texture, const std::string& fileName) {
  std::vector<std::uint8_t> png = PictureCodec::EncodePng(PictureTexture::ToPicture(texture));
  // A failed encoding stops before the write, so an existing file of that name is left untouched.
  if (png.empty()) return false;
  return Files::WriteAtomically(Paths::PersistentData() / fileName,
                                std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

std::shared_ptr<Texture> GameEngineMisc::LoadTextureFromFile(const std::string& filename) {
  std::vector<std::uint8_t> bytes;
  // A file that cannot be read and one that cannot be decoded both give null.
  if (!Files::ReadBytes(Paths::PersistentData() / filename, bytes)) return nullptr;
  auto picture = PictureCodec::Decode(bytes);
  return picture ? PictureTexture::ToTexture(*picture) : nullptr;
}

void GameEngineMisc::RemoveTexture(const std::string& filename) { Files::Delete(Paths::PersistentData() / filename); }

std::optional<std::string> GameEngineMisc::TextureToString(const Texture& texture) {
  // A maximum length of 0 means no limit, so this form never scales the picture.
  return TextureToString(texture, PictureFormat::RGBA32, false, 0);
}

std::optional<std::string> GameEngineMisc::TextureToString(const Texture& texture, PictureFormat format, bool jpeg,
                                                           int maxLength) {
  // 1. No picture: none. The size is noted; the work is done on a copy in the format asked for.
  if (texture.width() <= 0 || texture.height() <= 0) return std::nullopt;
  const int W = texture.width(), H = texture.height();
  auto encode = [jpeg](const Picture& p) -> std::optional<std::string> {
    std::vector<std::uint8_t> bytes = jpeg ? PictureCodec::EncodeJpeg(p) : PictureCodec::EncodePng(p);
    // Empty output marks a failed encoding. The whole method then gives up and does not try a
    // smaller size.
    if (bytes.empty()) {
      Log::Error("GameEngineMisc: TextureToString failed with {} encoding of a {} x {} picture", jpeg ? "JPEG" : "PNG",
                 p.width(), p.height());
      return std::nullopt;
    }
    return Base64(bytes);
  };
  auto fits = [maxLength](const std::string& s) {
    // The limit counts Base64 characters, four for every three encoded bytes, and not the bytes
    // themselves.
    return maxLength <= 0 || s.size() <= static_cast<std::size_t>(maxLength);
  };

  // 2. The picture as it is.
  Picture copy = PictureTexture::ToPicture(texture).ConvertedTo(format);
  std::optional<std::string> text = encode(copy);
  if (!text) return std::nullopt;
  if (fits(*text)) return text;

  // 3. Too big: the copy is scaled (the caller's texture stays untouched) ...
  Log::Info("TextureToString: image to big ( {}), allowed is {}, scale down...", text->size(), maxLength);
  // 4. ... to nine tenths, eight tenths, ... of the first size; each side keeps a pixel.
  for (int n = 9; n >= 1; --n) {
    // The factor applies to the first size W x H and not to the previous step, so the steps do not
    // multiply. At n = 1 a 200 x 5 picture becomes 20 x 1, the height being held at one pixel.
    const float f = static_cast<float>(n) / 10.0f;
    const int w = std::max(1, static_cast<int>(f * static_cast<float>(W)));
    const int h = std::max(1, static_cast<int>(f * static_cast<float>(H)));
    // Scales the result of the step before, so the detail lost in each round adds up.
    PictureScaler::BilinearInPlace(copy, w, h);
    text = encode(copy);
    if (!text) return std::nullopt;
    if (fits(*text)) {
      Log::Info("TextureToString: image was too big, scaled down by {}, final size: {}", f, text->size());
      return text;
    }
    Log::Info("TextureToString: image to big ( {}), allowed is {}, scale down...", text->size(), maxLength);
  }
  // 5. Not even a tenth fits.
  return std::nullopt;
}

std::shared_ptr<Texture> GameEngineMisc::StringToTexture(std::string_view texture) {
  if (texture.empty()) return nullptr;
  std::optional<std::string> bytes = GameEngineCrypt::FromBase64(texture);
  // Text that is not Base64, or that holds no bytes, is refused before the decoder sees it.
  if (!bytes || bytes->empty()) return nullptr;
  auto picture = PictureCodec::Decode(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  return picture ? PictureTexture::ToTexture(*picture) : nullptr;
}

std::shared_ptr<Sprite> GameEngineMisc::StringToSprite(std::string_view texture) {
  std::shared_ptr<Texture> t = StringToTexture(texture);
  if (!t) return nullptr;
  auto sprite = Sprite::Create(t);
  // Places the pivot at (0, 0), whatever Create chose.
  sprite->pivot = {0, 0};
  return sprite;
}

// ---------------------------------------------------------------------------------------
// Scene tree

int GameEngineMisc::DestroyChildWidgets(Transform* transform, bool unlink, bool delayedDestroyBugWorkaround,
                                        bool removeFromInitialMenuSelection,
                                        const std::function<bool(Widget*)>& onValidate) {
  if (!transform) return 0;
  std::vector<Transform*> children = transform->children();  // the list changes below
  std::vector<Widget*> destroyed;
  for (Transform* child : children) {
    Widget* w = child->widget();
    // Rejected children stay in the tree and are not part of the returned count.
    if (onValidate && !onValidate(w)) continue;
    destroyed.push_back(w);
    // Runs before the widget is switched off and handed to Destroy. Without an installed handler
    // the flag has no effect.
    if (removeFromInitialMenuSelection && removeFromInitialMenuSelectionHandler)
      removeFromInitialMenuSelectionHandler(w);
    w->SetActive(false);
    // Destroy comes after SetActive(false), so a widget that waits out the 0.1 delay is already
    // inactive.
    Destroy(w, delayedDestroyBugWorkaround ? 0.1f : 0.0f);
  }
  // Takes the widgets off their parent after all of them were handed to Destroy, so this relies on
  // Destroy leaving the pointers usable until later. Without `unlink` they may still be listed as
  // children when this method returns.
  if (unlink)
    for (Widget* w : destroyed) w->transform().SetParent(nullptr, true);
  return static_cast<int>(destroyed.size());
}

void GameEngineMisc::EnableDisable(Widget* show, const std::vector<Widget*>& hide) {
  // Shows first and hides second, so a widget given in both places ends up inactive. Null entries
  // are skipped.
  if (show) show->SetActive(true);
  for (Widget* w : hide)
    if (w) w->SetActive(false);
}

// ---------------------------------------------------------------------------------------
// Animation curves

namespace {
// With handles of a third of the key distance a weighted cubic segment has the same shape as an
// unweighted one, so curves without weights keep their form.
constexpr float kDefaultKeyWeight = 1.0f / 3.0f;
}

std::vector<KeyframeAttribute> GameEngineMisc::AnimationCurveToKeyFrames(const AnimationCurve* animationCurve) {
  std::vector<KeyframeAttribute> keys;
  if (!animationCurve || animationCurve->keyCount() == 0) return keys;
  const AnimationCurve& c = *animationCurve;
  // A keyframe holds a single value, so curves with several components and rotation curves give an
  // empty list.
  if (c.components != 1 || c.rotation) {
    Log::Warning("AnimationCurveToKeyFrames: only curves of one value become keyframes (this one has {})",
                 c.components);
    return keys;
  }
  // Weights are used only if both lists have one entry for each value; otherwise the indexing
  // below could run past their end.
  const bool weighted = c.inWeights.size() == c.values.size() && c.outWeights.size() == c.values.size();
  keys.reserve(static_cast<size_t>(c.keyCount()));
  for (int k = 0; k < c.keyCount(); ++k) {
    KeyframeAttribute key;
    key.time = c.times[static_cast<size_t>(k)];
    key.value = c.values[static_cast<size_t>(k)];
    key.inTangent = c.InTangent(k);
    key.outTangent = c.OutTangent(k);
    key.inWeight = weighted ? c.inWeights[static_cast<size_t>(k)] : kDefaultKeyWeight;
    key.outWeight = weighted ? c.outWeights[static_cast<size_t>(k)] : kDefaultKeyWeight;
    keys.push_back(key);
  }
  return keys;
}

std::optional<AnimationCurve> GameEngineMisc::KeyFramesToAnimationCurve(
    const std::vector<KeyframeAttribute>* keyFrameAttributes) {
  if (!keyFrameAttributes || keyFrameAttributes->empty()) return std::nullopt;
  // Sorts a copy, so the caller's list keeps its order. The stable sort leaves keys with equal
  // times in the order they were given.
  std::vector<KeyframeAttribute> keys = *keyFrameAttributes;
  std::stable_sort(keys.begin(), keys.end(),
                   [](const KeyframeAttribute& a, const KeyframeAttribute& b) { return a.time < b.time; });
  AnimationCurve curve;
  curve.components = 1;
  curve.interpolation = CurveInterpolation::Smooth;
  for (const KeyframeAttribute& key : keys) {
    // Every key adds one entry to each of the four lists below. They must stay the same length as
    // the values, because index k has to mean the same key everywhere and
    // AnimationCurveToKeyFrames checks the weight lists by size.
    curve.AddKey(key.time, &key.value);
    curve.inTangents.push_back(key.inTangent);
    curve.outTangents.push_back(key.outTangent);
    curve.inWeights.push_back(key.inWeight);
    curve.outWeights.push_back(key.outWeight);
  }
  return curve;
}

// ---------------------------------------------------------------------------------------
// Deep copies

bool GameEngineMisc::CloneThrough(const std::function<Json(SaveContext&)>& write,
                                  const std::function<void(const Json&, LoadContext&)>& read) {
  // One context has to serve both steps: the "#n" references in the written value are indexes into
  // its object list and mean nothing to another context.
  CloneContext context;
  Json memory;
  try {
    memory = write(context);
  } catch (const std::exception& ex) {
    Log::Warning("GameEngineMisc: DeepClone cannot write the value: {}", ex.what());
    return false;
  }
  try {
    // The target may be partly filled when this throws, so a false result says nothing about its
    // contents.
    read(memory, context);
  } catch (const std::exception& ex) {
    Log::Warning("GameEngineMisc: DeepClone cannot read the value back: {}", ex.what());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Control scheme disguise

std::int32_t GameEngineMisc::ApplyControlScheme(std::int32_t scheme) {
  // Multiplies as unsigned because overflow then wraps, while signed overflow would be undefined.
  // Flipping all bits afterwards is what ResetControlScheme undoes first.
  auto product = static_cast<std::uint32_t>(scheme) * static_cast<std::uint32_t>(kControlSchemeMultiplier);
  return static_cast<std::int32_t>(~product);
}

// The fraction is dropped before the disguise, so 2.9 is treated as 2.
std::int32_t GameEngineMisc::ApplyControlScheme(float scheme) { return ApplyControlScheme(CutToInt(scheme)); }

// The bit flip binds tighter than the division. A scheme of 2 was stored as ~(2 * multiplier), so
// flipping gives 2 * multiplier and dividing gives 2. This holds as long as the product fitted
// into 32 bits.
std::int32_t GameEngineMisc::ResetControlScheme(std::int32_t scheme) { return ~scheme / kControlSchemeMultiplier; }

std::int32_t GameEngineMisc::ResetControlScheme(float scheme) { return ResetControlScheme(CutToInt(scheme)); }
