#include "framework/data/GameEnginePropertyList.h"

#include "framework/data/GameEngineCrypt.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/files/Files.h"

#include <atomic>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>
#include <system_error>

namespace {

constexpr const char* kDocType =
    "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

// Comments and processing instructions are kept as nodes: inside a dict they count as
// children (and break the pairing), as the format's reference reader does. The document
// type is skipped and never resolved. An element's leading text is kept in the element
// itself rather than in a node of its own (half the nodes for a property list); the readers
// below treat such text exactly like a first text child.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_embed_pcdata;

/// Text kept in the element itself (see kParseFlags); empty for documents parsed without it.
bool HasLeadingText(pugi::xml_node node) { return node.type() == pugi::node_element && *node.value() != '\0'; }

/// A value text that does not convert (a number or date that does not parse, nesting too
/// deep): ends a strict load silently; a salvaging load skips the entry instead.
struct ParseFailure {
  std::string reason;
};

/// Whether a number text that is out of range is so because it is too small (a negative
/// exponent) rather than too large.
bool IsUnderflow(std::string_view s) {
  size_t e = s.find_first_of("eE");
  if (e == std::string_view::npos) return false;
  return e + 1 < s.size() && s[e + 1] == '-';
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsValueElement(std::string_view name) {
  for (const char* v : {"string", "data", "integer", "real", "date", "true", "false", "dict", "array"})
    if (name == v) return true;
  return false;
}

/// Whether an element's bytes can be as the writer wrote them: UTF-8 throughout, and no
/// control characters but tab and line breaks (the writer escapes all others).
bool LooksIntact(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    std::size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    if (extra == 0 || c == 0xC0 || c == 0xC1 || c > 0xF4 || i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

/// Strips one leading "+" (but not "+-"); false when the sign is malformed.
bool StripPlus(std::string_view& s) {
  if (s.empty() || s.front() != '+') return true;
  s.remove_prefix(1);
  return !s.empty() && s.front() != '-' && s.front() != '+';
}

/// All text below an element, as one string (text and CDATA sections, in order).
std::string InnerText(pugi::xml_node node) {
  pugi::xml_node first = node.first_child();
  if (!first) return node.value();
  if (HasLeadingText(node)) {
    std::string out = node.value();
    for (pugi::xml_node n = first; n; n = n.next_sibling()) out += InnerText(n);
    return out;
  }
  if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
    return first.value();
  std::string out;
  pugi::xml_node n = first;
  while (n) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != node && !n.next_sibling()) n = n.parent();
    if (!n || n == node) break;
    n = n.next_sibling();
  }
  return out;
}

const char* NodeTypeName(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_element:
      return "Element";
    case pugi::node_pcdata:
      return "Text";
    case pugi::node_cdata:
      return "CDATA";
    case pugi::node_comment:
      return "Comment";
    case pugi::node_pi:
      return "ProcessingInstruction";
    case pugi::node_declaration:
      return "XmlDeclaration";
    case pugi::node_doctype:
      return "DocumentType";
    case pugi::node_document:
      return "Document";
    default:
      return "None";
  }
}

std::string NodeName(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    default:
      return node.name();
  }
}

bool IsElement(pugi::xml_node node, const char* name) {
  return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

template <typename T>
std::string FormatReal(T v, int digits) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  return std::string(buf, r.ptr);
}

std::shared_ptr<GameEnginePropertyList> DeepCopy(const GameEnginePropertyList& d) {
  return std::make_shared<GameEnginePropertyList>(d);
}

PlistValue DeepCopy(const PlistValue& v);

std::shared_ptr<PlistArray> DeepCopy(const PlistArray& a) {
  auto out = std::make_shared<PlistArray>();
  out->items.reserve(a.items.size());
  for (const auto& item : a.items) out->items.push_back(DeepCopy(item));
  return out;
}

PlistValue DeepCopy(const PlistValue& v) {
  if (auto d = std::get_if<std::shared_ptr<GameEnginePropertyList>>(&v)) return *d ? DeepCopy(**d) : *d;
  if (auto a = std::get_if<std::shared_ptr<PlistArray>>(&v)) return *a ? DeepCopy(**a) : *a;
  return v;
}

/// Logs a message of a load, or collects it in `messages`; a salvaging load reports nothing.
void Report(LogLevel level, const std::string& message, bool salvage, std::vector<LogEntry>* messages) {
  if (salvage) return;
  if (messages)
    messages->push_back({level, message});
  else
    Log::Write(level, message);
}

[[noreturn]] void ConversionFailure(std::string_view key, const PlistValue& v, const char* wanted) {
  throw PropertyListConversionError("GameEnginePropertyList: value '" + GameEnginePropertyList::TextOf(v) +
                                    "' under '" + std::string(key) + "' cannot be converted to " + wanted);
}

}  // namespace

/// How one load goes: strict (the format's rules: stop at the first failure) or salvaging
/// (skip what does not convert, keep the rest, log nothing).
struct GameEnginePropertyList::LoadContext {
  bool salvage = false;
  int depth = 0;
  bool depthReported = false;
  bool xmlFailed = false;         // the text is no well-formed XML
  std::vector<std::string> path;  // keys of the enclosing documents (salvage reports)
  SalvageResult* result = nullptr;
  std::vector<LogEntry>* messages = nullptr;  // collects the messages instead of logging them

  void Error(const std::string& message) const { Report(LogLevel::Error, message, salvage, messages); }
  void Warning(const std::string& message) const { Report(LogLevel::Warning, message, salvage, messages); }
  void Skip(const std::string& key, std::string why) {
    std::string full;
    for (const auto& p : path) full += p + "/";
    result->skipped.emplace_back(full + key, std::move(why));
  }
  /// An array item: "Outer/Key[3]".
  void SkipItem(int index, std::string why) {
    std::string full;
    for (size_t i = 0; i < path.size(); ++i) full += (i ? "/" : "") + path[i];
    result->skipped.emplace_back(full + "[" + std::to_string(index) + "]", std::move(why));
  }
};

namespace {

/// Counts one level of nesting for as long as it lives.
struct DepthGuard {
  DepthGuard(int& d, bool& reported, bool salvage, std::vector<LogEntry>* messages) : depth(d) {
    if (++depth > ParseLimits::maxDepth) {
      --depth;
      if (!reported)
        Report(LogLevel::Error,
               Format("GameEnginePropertyList: document nested deeper than {} levels", ParseLimits::maxDepth), salvage,
               messages);
      reported = true;
      throw ParseFailure{"nested too deep"};
    }
  }
  ~DepthGuard() { --depth; }
  int& depth;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Copying and the table

GameEnginePropertyList::GameEnginePropertyList(const GameEnginePropertyList& other) { *this = other; }

GameEnginePropertyList& GameEnginePropertyList::operator=(const GameEnginePropertyList& other) {
  if (this == &other) return *this;
  std::deque<Entry> copy;
  for (const auto& e : other.entries_) copy.push_back({e.key, DeepCopy(e.value)});
  entries_ = std::move(copy);
  Reindex();
  return *this;
}

std::size_t GameEnginePropertyList::CaseInsensitiveHash::operator()(std::string_view s) const {
  std::size_t h = 1469598103934665603ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(AsciiLower(c));
    h *= 1099511628211ull;
  }
  return h;
}

bool GameEnginePropertyList::CaseInsensitiveEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  return EqualsIgnoringCase(a, b);
}

namespace {

// Documents are read on more than one thread (downloads are parsed off the main one): the
// observer is swapped under a lock, and a lookup without one costs a single flag read.
struct LookupObserving {
  std::atomic<bool> active{false};
  std::recursive_mutex mutex;  // an observer may look something up itself
  GameEnginePropertyList::LookupObserver observer;
};

LookupObserving& Observing() {
  static LookupObserving observing;
  return observing;
}

}  // namespace

void GameEnginePropertyList::SetLookupObserver(LookupObserver observer) {
  LookupObserving& o = Observing();
  std::lock_guard lock(o.mutex);
  o.active = static_cast<bool>(observer);
  o.observer = std::move(observer);
}

void GameEnginePropertyList::Looked(std::string_view keyOrPath) const {
  LookupObserving& o = Observing();
  if (!o.active.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(o.mutex);
  if (o.observer) o.observer(*this, keyOrPath);
}

const PlistValue* GameEnginePropertyList::Lookup(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].value;
}

PlistValue* GameEnginePropertyList::Lookup(std::string_view key) {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].value;
}

const PlistValue* GameEnginePropertyList::Find(std::string_view key) const {
  Looked(key);
  return Lookup(key);
}

PlistValue* GameEnginePropertyList::Find(std::string_view key) {
  Looked(key);
  return Lookup(key);
}

void GameEnginePropertyList::Set(std::string_view key, PlistValue value) {
  if (key.empty()) {
    Log::Error("GameEnginePropertyList: attempted to store a value under an empty key");
    return;
  }
  if (PlistValue* v = Lookup(key)) {
    *v = std::move(value);
    return;
  }
  Append(std::string(key), std::move(value));
}

void GameEnginePropertyList::Append(std::string key, PlistValue value) {
  entries_.push_back({std::move(key), std::move(value)});
  index_.emplace(std::string_view(entries_.back().key), entries_.size() - 1);
}

bool GameEnginePropertyList::Remove(std::string_view key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex();
  return true;
}

void GameEnginePropertyList::Clear() {
  entries_.clear();
  index_.clear();
}

void GameEnginePropertyList::Reindex() {
  index_.clear();
  index_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(std::string_view(entries_[i].key), i);
}

// ---------------------------------------------------------------------------------------
// Loading

bool GameEnginePropertyList::LoadFromString(std::string_view text) {
  LoadContext ctx;
  return LoadText(text, {}, ctx);
}

bool GameEnginePropertyList::LoadFromString(std::string_view text, std::vector<LogEntry>& messages) {
  LoadContext ctx;
  ctx.messages = &messages;
  return LoadText(text, {}, ctx);
}

GameEnginePropertyList::SalvageResult GameEnginePropertyList::LoadSalvaging(std::string_view text) {
  SalvageResult result;
  LoadContext ctx;
  ctx.salvage = true;
  ctx.result = &result;
  // Bytes the writer never writes mark damage even where the XML still parses (a garbled
  // block inside a text): the entries are then taken one by one, each one checked.
  if (text.size() <= ParseLimits::maxDocumentBytes && !LooksIntact(text)) {
    result.recovered = RecoverEntries(text, ctx);
    return result;
  }
  result.parsed = LoadText(text, {}, ctx);
  if (!result.parsed && ctx.xmlFailed) result.recovered = RecoverEntries(text, ctx);
  return result;
}

bool GameEnginePropertyList::LoadFromFile(const std::filesystem::path& file,
                                          std::optional<std::string_view> decryptKey) {
  Clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  // An encrypted file carries 1 to 16 bytes of fill on top of its text.
  std::string text;
  std::vector<std::uint8_t> bytes;
  const ReadStatus read = decryptKey ? Files::ReadBytesBounded(file, bytes, ParseLimits::DocumentBytesPlus(16))
                                     : Files::ReadTextBounded(file, text, ParseLimits::maxDocumentBytes);
  if (read == ReadStatus::TooLarge) {
    Log::Error("GameEnginePropertyList: file too large to load: {}", file.string());
    return false;
  }
  if (read != ReadStatus::Ok) return false;
  if (decryptKey) {
    if (bytes.empty()) return false;
    auto plain = GameEngineCrypt::decrypt(bytes, *decryptKey);
    if (!plain) {
      Log::Info("GameEnginePropertyList: Can't decrypt file");
      return false;
    }
    text = std::move(*plain);
  }
  LoadContext ctx;
  return LoadText(text, file.string(), ctx, /*textIsOurs=*/true);
}

bool GameEnginePropertyList::LoadText(std::string_view text, const std::string& source, LoadContext& ctx,
                                      bool textIsOurs) {
  if (text.size() > ParseLimits::maxDocumentBytes) {
    ctx.Error("GameEnginePropertyList: text too large to load");
    return false;
  }
  pugi::xml_document doc;
  // Text read from a file belongs to the load and is parsed where it lies; other text is copied.
  bool parsed = textIsOurs ? doc.load_buffer_inplace(const_cast<char*>(text.data()), text.size(), kParseFlags,
                                                     pugi::encoding_auto)
                           : doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_auto);
  if (!parsed) {
    ctx.xmlFailed = true;
    return false;
  }
  pugi::xml_node root = doc.last_child();
  if (!IsElement(root, "plist")) {
    ctx.Error(source.empty() ? "GameEnginePropertyList: plist file missing <plist> nodes. (text)"
                             : "GameEnginePropertyList: plist file missing <plist> nodes." + source);
    return false;
  }
  pugi::xml_node dict = root.first_child();
  if (HasLeadingText(root) || !IsElement(dict, "dict")) {
    ctx.Error(source.empty() ? "GameEnginePropertyList: missing root dict from plist from text"
                             : "GameEnginePropertyList: missing root dict from plist file: " + source);
    return false;
  }
  try {
    return LoadDict(dict, ctx);
  } catch (const ParseFailure&) {
    return false;
  }
}

bool GameEnginePropertyList::LoadDictFromPlistNode(pugi::xml_node node) {
  LoadContext ctx;
  try {
    return LoadDict(node, ctx);
  } catch (const ParseFailure&) {
    return false;
  }
}

bool GameEnginePropertyList::LoadValueFromPlistNode(pugi::xml_node node, ValueObject& value) {
  LoadContext ctx;
  try {
    return LoadValue(node, value, ctx);
  } catch (const ParseFailure&) {
    return false;
  }
}

bool GameEnginePropertyList::LoadArrayFromPlistNode(pugi::xml_node node, std::shared_ptr<PlistArray>& array) {
  LoadContext ctx;
  try {
    return LoadArray(node, array, ctx);
  } catch (const ParseFailure&) {
    return false;
  }
}

bool GameEnginePropertyList::LoadDict(pugi::xml_node node, LoadContext& ctx) {
  if (!node) {
    ctx.Error("GameEnginePropertyList: attempted to load a null plist dict node.");
    return false;
  }
  DepthGuard depth(ctx.depth, ctx.depthReported, ctx.salvage, ctx.messages);
  size_t children = 0;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) ++children;
  index_.reserve(entries_.size() + children / 2);

  if (!ctx.salvage) {
    // Children in pairs: key, value; an unpaired last child is ignored. Leading text is a
    // first child that is no key.
    if (HasLeadingText(node) && node.first_child()) {
      ctx.Error("GameEnginePropertyList: the plist being loaded may be corrupt.");
      return false;
    }
    pugi::xml_node keyNode = node.first_child();
    while (keyNode) {
      pugi::xml_node valueNode = keyNode.next_sibling();
      if (!valueNode) break;
      if (!IsElement(keyNode, "key")) {
        ctx.Error("GameEnginePropertyList: the plist being loaded may be corrupt.");
        return false;
      }
      std::string key = InnerText(keyNode);
      ValueObject value;
      if (!LoadValue(valueNode, value, ctx)) {
        ctx.Error("GameEnginePropertyList: did not load plist value correctly for key in node: " + key + ", " +
                  NodeTypeName(valueNode));
        return false;
      }
      if (!AddKeyValue(std::move(key), &value, ctx)) {
        ctx.Error("GameEnginePropertyList: failed to add key value to dict when loading plist from dict");
        return false;
      }
      keyNode = valueNode.next_sibling();
    }
    return true;
  }

  // Salvaging: take each key with the node after it; anything out of place is skipped and
  // the reading picks up again at the next key.
  if (HasLeadingText(node)) ctx.Skip("<#text>", "not a key where a key belongs");
  pugi::xml_node n = node.first_child();
  while (n) {
    if (!IsElement(n, "key")) {
      ctx.Skip("<" + NodeName(n) + ">", "not a key where a key belongs");
      n = n.next_sibling();
      continue;
    }
    std::string key = InnerText(n);
    pugi::xml_node valueNode = n.next_sibling();
    if (!valueNode) break;  // an unpaired last key carries nothing
    if (IsElement(valueNode, "key")) {
      ctx.Skip(key, "no value");
      n = valueNode;
      continue;
    }
    n = valueNode.next_sibling();
    if (key.empty()) {
      ctx.Skip("<empty key>", "empty key");
      continue;
    }
    ValueObject value;
    ctx.path.push_back(key);
    bool ok = false;
    std::string why = "unknown element <" + NodeName(valueNode) + ">";
    try {
      ok = LoadValue(valueNode, value, ctx);
    } catch (const ParseFailure& f) {
      why = f.reason;
    }
    ctx.path.pop_back();
    if (!ok) {
      ctx.Skip(key, why);
      continue;
    }
    if (!AddKeyValue(key, &value, ctx)) ctx.Skip(key, "could not be combined with an earlier entry");
  }
  return true;
}

bool GameEnginePropertyList::LoadValue(pugi::xml_node node, ValueObject& value, LoadContext& ctx) {
  if (!node) {
    ctx.Error("GameEnginePropertyList: attempted to load a null plist value node.");
    return false;
  }
  std::string_view name = node.type() == pugi::node_element ? node.name() : "";
  if (name == "string" || name == "data") {
    value.val = InnerText(node);
  } else if (name == "integer") {
    auto v = ParseInt(InnerText(node));
    if (!v) throw ParseFailure{"integer '" + InnerText(node) + "' does not convert"};
    value.val = *v;
  } else if (name == "real") {
    auto v = ParseFloat(InnerText(node));
    if (!v) throw ParseFailure{"real '" + InnerText(node) + "' does not convert"};
    value.val = *v;
  } else if (name == "date") {
    auto v = DateTime::Parse(InnerText(node));
    if (!v) throw ParseFailure{"date '" + InnerText(node) + "' does not convert"};
    value.val = *v;
  } else if (name == "true") {
    value.val = true;
  } else if (name == "false") {
    value.val = false;
  } else if (name == "dict") {
    auto d = std::make_shared<GameEnginePropertyList>();
    if (!d->LoadDict(node, ctx)) return false;
    value.val = std::move(d);
  } else if (name == "array") {
    std::shared_ptr<PlistArray> a;
    if (!LoadArray(node, a, ctx)) return false;
    value.val = std::move(a);
  } else {
    ctx.Error(std::string("GameEnginePropertyList: attempted to load a value from a non value type node: ") +
              NodeTypeName(node) + ", " + NodeName(node));
    return false;
  }
  return true;
}

bool GameEnginePropertyList::LoadArray(pugi::xml_node node, std::shared_ptr<PlistArray>& array, LoadContext& ctx) {
  if (!node) {
    ctx.Error("GameEnginePropertyList: attempted to load a null plist array node.");
    return false;
  }
  if (!IsElement(node, "array")) {
    ctx.Error(std::string("GameEnginePropertyList: attempted to load an array from a non-array node type: ") +
              NodeTypeName(node) + ", " + NodeName(node));
    return false;
  }
  DepthGuard depth(ctx.depth, ctx.depthReported, ctx.salvage, ctx.messages);
  if (!array) array = std::make_shared<PlistArray>();
  int index = 0;
  // Leading text is a first item that is no value.
  if (HasLeadingText(node)) {
    if (!ctx.salvage) {
      ctx.Error("GameEnginePropertyList: attempted to load a value from a non value type node: Text, #text");
      return false;
    }
    ctx.SkipItem(index++, "unknown element <#text>");
  }
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling(), ++index) {
    ValueObject value;
    if (!ctx.salvage) {
      if (!LoadValue(child, value, ctx)) return false;
    } else {
      std::string why = "unknown element <" + NodeName(child) + ">";
      bool ok = false;
      try {
        ok = LoadValue(child, value, ctx);
      } catch (const ParseFailure& f) {
        why = f.reason;
      }
      if (!ok) {
        ctx.SkipItem(index, why);
        continue;
      }
    }
    array->items.push_back(std::move(*value.val));
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Recovering entries from damaged text
//
// The store is encrypted block by block, so damage to its file garbles whole 16-byte pieces
// of the text and leaves everything else as it was; a copy cut short loses its end. Such
// text is no XML any more, but most of its entries still stand intact between the damage.
// The tags are read one by one, and every key is taken with the value after it when both
// read whole: a value whose text is garbled or whose closing tag is gone is skipped, and the
// reading picks up again at the next key. Garbled text is recognised by what the writer never
// writes: bytes that are no UTF-8 and control characters. A nested document whose closing tag
// is gone takes the entries after it in as its own: nothing in the text says where it ended.

/// The tags of a text that is no well-formed XML any more, one at a time. The text between
/// tags is not looked at here; a "<" that starts no tag is a tag of its own kind (Other).
struct GameEnginePropertyList::TagScanner {
  enum class Kind { Open, Close, Empty, Other, End };
  struct Tag {
    Kind kind = Kind::End;
    std::string_view name;
    std::size_t begin = 0, end = 0;  ///< the tag's bytes in the text
  };

  explicit TagScanner(std::string_view t) : text(t) {}

  const Tag& Peek() {
    if (!peeked_) {
      next_ = Scan();
      peeked_ = true;
    }
    return next_;
  }
  Tag Next() {
    Tag t = Peek();
    peeked_ = false;
    return t;
  }
  bool NextIs(Kind kind, std::string_view name) {
    const Tag& t = Peek();
    return t.kind == kind && t.name == name;
  }
  /// The bytes from the start of `first` to the end of `last`.
  std::string_view Span(const Tag& first, const Tag& last) const {
    return text.substr(first.begin, last.end - first.begin);
  }

  std::string_view text;

 private:
  Tag Scan() {
    const std::size_t lt = text.find('<', pos_);
    if (lt == std::string_view::npos) {
      pos_ = text.size();
      return {Kind::End, {}, pos_, pos_};
    }
    std::size_t i = lt + 1;
    // The declaration, the document type and comments: up to their ">".
    if (i < text.size() && (text[i] == '?' || text[i] == '!')) {
      const std::size_t gt = text.find('>', i);
      pos_ = gt == std::string_view::npos ? text.size() : gt + 1;
      return {Kind::Other, {}, lt, pos_};
    }
    const bool closing = i < text.size() && text[i] == '/';
    if (closing) ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && IsAsciiLetter(text[i])) ++i;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    const std::size_t gt = text.find_first_of("<>", i);
    const bool delimited = gt != std::string_view::npos && text[gt] == '>' &&
                           (i == gt || text[i] == '/' || (!closing && IsXmlSpace(text[i])));
    if (name.empty() || !delimited || (closing && Trim(text.substr(i, gt - i)).size() != 0)) {
      pos_ = lt + 1;
      return {Kind::Other, {}, lt, pos_};
    }
    pos_ = gt + 1;
    const Kind kind = closing ? Kind::Close : (text[gt - 1] == '/' ? Kind::Empty : Kind::Open);
    return {kind, name, lt, pos_};
  }

  std::size_t pos_ = 0;
  bool peeked_ = false;
  Tag next_;
};

bool GameEnginePropertyList::RecoverEntries(std::string_view text, LoadContext& ctx) {
  using Kind = TagScanner::Kind;
  TagScanner tags(text);
  // Up to the root document: its <dict>, or its first key when the root's own tag is damaged.
  for (;;) {
    const TagScanner::Tag& t = tags.Peek();
    if (t.kind == Kind::End) return false;
    if (t.name == "key" && (t.kind == Kind::Open || t.kind == Kind::Empty)) break;
    const bool rootDict = t.kind == Kind::Open && t.name == "dict";
    tags.Next();
    if (rootDict) break;
  }
  const std::size_t before = entries_.size();
  try {
    RecoverDict(tags, ctx);
  } catch (const ParseFailure&) {
    // Nested too deep: the entries recovered before it stay.
  }
  return entries_.size() > before;
}

void GameEnginePropertyList::RecoverDict(TagScanner& tags, LoadContext& ctx) {
  using Kind = TagScanner::Kind;
  DepthGuard depth(ctx.depth, ctx.depthReported, ctx.salvage, ctx.messages);
  for (;;) {
    const TagScanner::Tag t = tags.Peek();
    if (t.kind == Kind::End) return;
    if (t.kind == Kind::Close) {
      if (t.name == "plist") return;  // left for the documents around this one to end on
      tags.Next();
      if (t.name == "dict") return;
      continue;  // a closing tag whose element is damaged
    }
    if (t.kind == Kind::Other || (t.name != "key" && !IsValueElement(t.name))) {
      tags.Next();
      continue;
    }
    if (t.name != "key") {
      // A value whose key is damaged: read past it.
      RecoverValue(tags, ctx);
      ctx.Skip("<" + std::string(t.name) + ">", "a value without its key");
      continue;
    }
    // The key, whole, then its value.
    tags.Next();
    std::optional<std::string> key;
    if (t.kind == Kind::Empty) {
      key = std::string();
    } else if (tags.NextIs(Kind::Close, "key")) {
      std::string_view element = tags.Span(t, tags.Next());
      pugi::xml_document doc;
      if (LooksIntact(element) && doc.load_buffer(element.data(), element.size(), kParseFlags, pugi::encoding_utf8))
        key = InnerText(doc.first_child());
    }
    if (!key || key->empty()) {
      ctx.Skip(key ? "<empty key>" : "<damaged key>", key ? "empty key" : "the key does not read");
      continue;  // its value, when intact, is read past as a value without its key
    }
    ctx.path.push_back(*key);
    std::optional<PlistValue> value = RecoverValue(tags, ctx);
    ctx.path.pop_back();
    if (!value) {
      ctx.Skip(*key, "the value does not read");
      continue;
    }
    ValueObject holder(std::move(*value));
    if (!AddKeyValue(*key, &holder, ctx)) ctx.Skip(*key, "could not be combined with an earlier entry");
  }
}

std::optional<PlistValue> GameEnginePropertyList::RecoverValue(TagScanner& tags, LoadContext& ctx) {
  using Kind = TagScanner::Kind;
  const TagScanner::Tag open = tags.Peek();
  if ((open.kind != Kind::Open && open.kind != Kind::Empty) || !IsValueElement(open.name)) return std::nullopt;
  tags.Next();
  if (open.kind == Kind::Empty) return RecoverElement(tags.Span(open, open), ctx);
  if (open.name == "dict") {
    auto d = std::make_shared<GameEnginePropertyList>();
    d->RecoverDict(tags, ctx);
    return PlistValue(std::move(d));
  }
  if (open.name == "array") return PlistValue(RecoverArray(tags, ctx));
  // A plain value: its text, then its own closing tag. Without that, whatever follows is
  // left for the caller (the next key, most often).
  if (!tags.NextIs(Kind::Close, open.name)) return std::nullopt;
  return RecoverElement(tags.Span(open, tags.Next()), ctx);
}

std::shared_ptr<PlistArray> GameEnginePropertyList::RecoverArray(TagScanner& tags, LoadContext& ctx) {
  using Kind = TagScanner::Kind;
  DepthGuard depth(ctx.depth, ctx.depthReported, ctx.salvage, ctx.messages);
  auto array = std::make_shared<PlistArray>();
  for (int index = 0;;) {
    const TagScanner::Tag t = tags.Peek();
    if (t.kind == Kind::End) break;
    // Its end, or the end of the document around it (this array's own end is damaged).
    if (t.kind == Kind::Close && t.name == "array") {
      tags.Next();
      break;
    }
    if ((t.kind == Kind::Close && (t.name == "dict" || t.name == "plist")) || t.name == "key") break;
    if (t.kind == Kind::Close || t.kind == Kind::Other || !IsValueElement(t.name)) {
      tags.Next();
      continue;
    }
    if (std::optional<PlistValue> item = RecoverValue(tags, ctx))
      array->items.push_back(std::move(*item));
    else
      ctx.SkipItem(index, "the item does not read");
    ++index;
  }
  return array;
}

std::optional<PlistValue> GameEnginePropertyList::RecoverElement(std::string_view element, LoadContext& ctx) {
  if (!LooksIntact(element)) return std::nullopt;
  pugi::xml_document doc;
  if (!doc.load_buffer(element.data(), element.size(), kParseFlags, pugi::encoding_utf8)) return std::nullopt;
  pugi::xml_node node = doc.first_child();
  if (!node || node.next_sibling()) return std::nullopt;
  ValueObject value;
  try {
    if (!LoadValue(node, value, ctx) || !value.val) return std::nullopt;
  } catch (const ParseFailure&) {
    return std::nullopt;
  }
  return std::move(*value.val);
}

// ---------------------------------------------------------------------------------------
// Combining

bool GameEnginePropertyList::AddKeyValueToDict(std::string_view key, ValueObject* value) {
  LoadContext ctx;
  return AddKeyValue(std::string(key), value, ctx);
}

bool GameEnginePropertyList::AddKeyValue(std::string key, ValueObject* value, LoadContext& ctx) {
  if (key.empty() || !value || !value->val) {
    ctx.Error("GameEnginePropertyList: attempted to AddKeyValueToDict() with null objects.");
    return false;
  }
  PlistValue& incoming = *value->val;
  PlistValue* existing = Lookup(key);
  // 1. A new key: add the entry.
  if (!existing) {
    Append(std::move(key), std::move(incoming));
    return true;
  }
  // 2. Another kind: the new value replaces the old one.
  if (existing->index() != incoming.index()) {
    ctx.Warning(
        "GameEnginePropertyList: value type mismatch for overlapping key (will replace old value with new one): " +
        TextOf(incoming) + ", " + TextOf(*existing) + ", " + key);
    *existing = std::move(incoming);
    return true;
  }
  // 3. Two documents: merge entry by entry.
  if (auto* oldDoc = std::get_if<std::shared_ptr<GameEnginePropertyList>>(existing)) {
    auto newDoc = std::get<std::shared_ptr<GameEnginePropertyList>>(incoming);
    if (!*oldDoc || !newDoc) {
      *existing = std::move(incoming);
      return true;
    }
    for (const auto& e : newDoc->entries_) {
      ValueObject v(e.value);
      if (!(*oldDoc)->AddKeyValue(e.key, &v, ctx)) {
        ctx.Error("GameEnginePropertyList: failed to add key value to dict: " + e.key + ", " + TextOf(e.value) + ", " +
                  TextOf(*existing));
        return false;
      }
    }
    return true;
  }
  // 4. Two arrays: append the new items.
  if (auto* oldArray = std::get_if<std::shared_ptr<PlistArray>>(existing)) {
    auto newArray = std::get<std::shared_ptr<PlistArray>>(incoming);
    if (!*oldArray) {
      *existing = std::move(incoming);
    } else if (newArray) {
      for (const auto& item : newArray->items) (*oldArray)->items.push_back(item);
    }
    return true;
  }
  // 5. The same plain kind: the new value wins.
  *existing = std::move(incoming);
  return true;
}

// ---------------------------------------------------------------------------------------
// Saving

namespace {

/// Text of an element the way the XML writer escapes it, except that a carriage return is
/// written as a character reference: written as it is, every reader would turn it into a
/// line feed.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        if (u < 32 && c != '\t' && c != '\n') {
          out += "&#";
          out.push_back(static_cast<char>('0' + u / 10));
          out.push_back(static_cast<char>('0' + u % 10));
          out.push_back(';');
        } else {
          out.push_back(c);
        }
    }
  }
}

void AppendElement(std::string& out, const char* name, std::string_view text) {
  out += '<';
  out += name;
  if (text.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  AppendEscaped(out, text);
  out += "</";
  out += name;
  out += '>';
}

}  // namespace

// The text is written directly, element by element, as the node writer below
// (SaveDictToPlistNode and its helpers) would make an XML writer print it (but for carriage
// returns, see AppendEscaped): the same document without building a node tree first.
std::string GameEnginePropertyList::SaveToString() const {
  std::string out;
  out.reserve(256 + entries_.size() * 48);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE ";
  out += kDocType;
  out += "><plist version=\"1.0\">";
  if (!AppendDict(out)) {
    Log::Error("GameEnginePropertyList: failed to save plist data to root dict node: GameEnginePropertyList");
    return {};
  }
  out += "</plist>";
  return out;
}

bool GameEnginePropertyList::AppendDict(std::string& out) const {
  if (entries_.empty()) {
    out += "<dict/>";
    return true;
  }
  out += "<dict>";
  for (const auto& e : entries_) {
    AppendElement(out, "key", e.key);
    if (!AppendValue(out, e.value)) {
      Log::Error("GameEnginePropertyList: failed to save value to plist node: {}", e.key);
      return false;
    }
  }
  out += "</dict>";
  return true;
}

bool GameEnginePropertyList::AppendValue(std::string& out, const PlistValue& value) const {
  switch (KindOf(value)) {
    case PlistKind::String:
      AppendElement(out, "string", std::get<std::string>(value));
      return true;
    case PlistKind::Int:
      AppendElement(out, "integer", std::to_string(std::get<std::int32_t>(value)));
      return true;
    case PlistKind::Float:
      AppendElement(out, "real", FormatFloat(std::get<float>(value)));
      return true;
    case PlistKind::Double:
      AppendElement(out, "real", FormatDouble(std::get<double>(value)));
      return true;
    case PlistKind::Bool:
      out += std::get<bool>(value) ? "<true/>" : "<false/>";
      return true;
    case PlistKind::Date:
      AppendElement(out, "date", std::get<DateTime>(value).ToIsoUtc());
      return true;
    case PlistKind::Dict: {
      const auto& d = std::get<std::shared_ptr<GameEnginePropertyList>>(value);
      return d && d->AppendDict(out);
    }
    case PlistKind::Array: {
      const auto& a = std::get<std::shared_ptr<PlistArray>>(value);
      if (!a) return false;
      if (a->items.empty()) {
        out += "<array/>";
        return true;
      }
      out += "<array>";
      for (const auto& item : a->items)
        if (!AppendValue(out, item)) return false;
      out += "</array>";
      return true;
    }
  }
  return false;
}

bool GameEnginePropertyList::SaveToFile(const std::filesystem::path& file,
                                        std::optional<std::string_view> encryptKey) const {
  std::string text = SaveToString();
  if (text.empty()) return false;
  if (text.size() > ParseLimits::maxDocumentBytes) {
    // It would not load again: keep the file that does.
    Log::Error("GameEnginePropertyList: the document is larger than {} bytes and is not saved to {}",
               ParseLimits::maxDocumentBytes, file.string());
    return false;
  }
  if (!encryptKey) return GameEngineStorage::WriteToFileAtomically(file, text);
  auto bytes = GameEngineCrypt::encrypt(text, *encryptKey);
  if (!bytes) {
    Log::Error("GameEnginePropertyList: failed to encrypt the document for {}", file.string());
    return false;
  }
  return GameEngineStorage::WriteToFileAtomically(
      file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool GameEnginePropertyList::SaveDictToPlistNode(pugi::xml_node node) const {
  if (!node) {
    Log::Error("GameEnginePropertyList: attempted to save a null plist dict node.");
    return false;
  }
  pugi::xml_node dict = node.append_child("dict");
  for (const auto& e : entries_) {
    dict.append_child("key").append_child(pugi::node_pcdata).set_value(e.key.c_str());
    if (!SaveValueToPlistNode(dict, e.value)) {
      Log::Error("GameEnginePropertyList: failed to save value to plist node: {}", e.key);
      return false;
    }
  }
  return true;
}

bool GameEnginePropertyList::SaveValueToPlistNode(pugi::xml_node node, const PlistValue& value) const {
  auto textElement = [&](const char* name, const std::string& text) {
    pugi::xml_node e = node.append_child(name);
    if (!text.empty()) e.append_child(pugi::node_pcdata).set_value(text.c_str());
  };
  switch (KindOf(value)) {
    case PlistKind::String:
      textElement("string", std::get<std::string>(value));
      return true;
    case PlistKind::Int:
      textElement("integer", std::to_string(std::get<std::int32_t>(value)));
      return true;
    case PlistKind::Float:
      textElement("real", FormatFloat(std::get<float>(value)));
      return true;
    case PlistKind::Double:
      textElement("real", FormatDouble(std::get<double>(value)));
      return true;
    case PlistKind::Bool:
      node.append_child(std::get<bool>(value) ? "true" : "false");
      return true;
    case PlistKind::Date:
      textElement("date", std::get<DateTime>(value).ToIsoUtc());
      return true;
    case PlistKind::Dict: {
      const auto& d = std::get<std::shared_ptr<GameEnginePropertyList>>(value);
      return d && d->SaveDictToPlistNode(node);
    }
    case PlistKind::Array: {
      const auto& a = std::get<std::shared_ptr<PlistArray>>(value);
      return a && SaveArrayToPlistNode(node, *a);
    }
  }
  return false;
}

bool GameEnginePropertyList::SaveArrayToPlistNode(pugi::xml_node node, const PlistArray& array) const {
  pugi::xml_node a = node.append_child("array");
  for (const auto& item : array.items)
    if (!SaveValueToPlistNode(a, item)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------
// Reading values

const PlistValue* GameEnginePropertyList::FindPath(std::string_view keyOrPath) const {
  Looked(keyOrPath);
  if (keyOrPath.find('/') == std::string_view::npos) return Lookup(keyOrPath);
  const GameEnginePropertyList* doc = this;
  const PlistValue* found = nullptr;
  while (true) {
    size_t slash = keyOrPath.find('/');
    std::string_view segment = keyOrPath.substr(0, slash);
    if (segment.empty() || !doc) return nullptr;
    found = doc->Lookup(segment);
    if (!found) return nullptr;
    if (slash == std::string_view::npos) return found;
    keyOrPath.remove_prefix(slash + 1);
    auto* nested = std::get_if<std::shared_ptr<GameEnginePropertyList>>(found);
    // A plain value in the middle of a path: nothing below it.
    doc = nested ? nested->get() : nullptr;
  }
}

std::optional<PlistValue> GameEnginePropertyList::GetValue(std::string_view key) const {
  if (const PlistValue* v = FindPath(key)) return *v;
  return std::nullopt;
}

std::optional<PlistValue> GameEnginePropertyList::GetValueForPath(std::string_view path,
                                                                  std::optional<PlistValue> def) const {
  Looked(path);
  const GameEnginePropertyList* doc = this;
  while (true) {
    size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    if (segment.empty() || !doc) return def;
    const PlistValue* found = doc->Lookup(segment);
    if (!found) return def;
    if (slash == std::string_view::npos) return *found;
    path.remove_prefix(slash + 1);
    auto* nested = std::get_if<std::shared_ptr<GameEnginePropertyList>>(found);
    doc = nested ? nested->get() : nullptr;
  }
}

std::shared_ptr<GameEnginePropertyList> GameEnginePropertyList::getPropertyList(std::string_view key) const {
  const PlistValue* v = FindPath(key);
  if (!v) return nullptr;
  auto* d = std::get_if<std::shared_ptr<GameEnginePropertyList>>(v);
  return d ? *d : nullptr;
}

std::string GameEnginePropertyList::getString(std::string_view key, std::string_view def) const {
  const PlistValue* v = FindPath(key);
  return v ? TextOf(*v) : std::string(def);
}

bool GameEnginePropertyList::getBool(std::string_view key, bool def) const {
  const PlistValue* v = FindPath(key);
  if (!v) return def;
  switch (KindOf(*v)) {
    case PlistKind::String:
      return EqualsIgnoringCase(std::get<std::string>(*v), "yes");
    case PlistKind::Bool:
      return std::get<bool>(*v);
    case PlistKind::Int:
      return std::get<std::int32_t>(*v) != 0;
    case PlistKind::Float:
      return std::get<float>(*v) != 0;
    case PlistKind::Double:
      return std::get<double>(*v) != 0;
    default:
      ConversionFailure(key, *v, "a boolean");
  }
}

std::int32_t GameEnginePropertyList::getInt(std::string_view key, std::int32_t def) const {
  const PlistValue* v = FindPath(key);
  if (!v) return def;
  auto fromReal = [&](double d) {
    // Nearest integer, halves to the even neighbour (the default rounding mode).
    double r = std::nearbyint(d);
    if (!(r >= static_cast<double>(INT32_MIN) && r <= static_cast<double>(INT32_MAX)))
      ConversionFailure(key, *v, "a 32-bit integer");
    return static_cast<std::int32_t>(r);
  };
  switch (KindOf(*v)) {
    case PlistKind::Int:
      return std::get<std::int32_t>(*v);
    case PlistKind::Float:
      return fromReal(std::get<float>(*v));
    case PlistKind::Double:
      return fromReal(std::get<double>(*v));
    case PlistKind::Bool:
      return std::get<bool>(*v) ? 1 : 0;
    case PlistKind::String:
      if (auto i = ParseInt(std::get<std::string>(*v))) return *i;
      ConversionFailure(key, *v, "a 32-bit integer");
    default:
      ConversionFailure(key, *v, "a 32-bit integer");
  }
}

double GameEnginePropertyList::getDouble(std::string_view key, double def) const {
  const PlistValue* v = FindPath(key);
  if (!v) return def;
  switch (KindOf(*v)) {
    case PlistKind::Int:
      return std::get<std::int32_t>(*v);
    case PlistKind::Float:
      return std::get<float>(*v);
    case PlistKind::Double:
      return std::get<double>(*v);
    case PlistKind::Bool:
      return std::get<bool>(*v) ? 1.0 : 0.0;
    case PlistKind::String:
      if (auto d = ParseDouble(std::get<std::string>(*v))) return *d;
      ConversionFailure(key, *v, "a number");
    default:
      ConversionFailure(key, *v, "a number");
  }
}

float GameEnginePropertyList::getFloat(std::string_view key, float def) const {
  if (!FindPath(key)) return def;
  return static_cast<float>(getDouble(key, def));
}

DateTime GameEnginePropertyList::getDate(std::string_view key, DateTime date) const {
  const PlistValue* v = FindPath(key);
  if (!v) return date;
  if (auto d = std::get_if<DateTime>(v)) return *d;
  if (auto s = std::get_if<std::string>(v))
    if (auto d = DateTime::Parse(*s)) return *d;
  ConversionFailure(key, *v, "a date");
}

namespace {

template <typename T, typename Read>
T ReadOr(std::string_view reader, std::string_view key, T def, const char* kind, Read read) {
  try {
    return read();
  } catch (const PropertyListConversionError&) {
    Log::Warning("{}: the stored '{}' is not {}; the default is used", reader, key, kind);
    return def;
  }
}

}  // namespace

bool GameEnginePropertyList::getBoolOr(std::string_view reader, std::string_view key, bool def) const {
  return ReadOr(reader, key, def, "a boolean", [&] { return getBool(key, def); });
}

std::int32_t GameEnginePropertyList::getIntOr(std::string_view reader, std::string_view key, std::int32_t def) const {
  return ReadOr(reader, key, def, "a whole number", [&] { return getInt(key, def); });
}

float GameEnginePropertyList::getFloatOr(std::string_view reader, std::string_view key, float def) const {
  return ReadOr(reader, key, def, "a number", [&] { return getFloat(key, def); });
}

DateTime GameEnginePropertyList::getDateOr(std::string_view reader, std::string_view key, DateTime def) const {
  return ReadOr(reader, key, def, "a date", [&] { return getDate(key, def); });
}

// ---------------------------------------------------------------------------------------
// Writing values

std::string GameEnginePropertyList::setString(std::string_view key, std::string v) {
  Set(key, v);
  return v;
}

bool GameEnginePropertyList::setBool(std::string_view key, bool v) {
  Set(key, v);
  return v;
}

std::int32_t GameEnginePropertyList::setInt(std::string_view key, std::int32_t v) {
  Set(key, v);
  return v;
}

double GameEnginePropertyList::setDouble(std::string_view key, double v) {
  Set(key, v);
  return v;
}

DateTime GameEnginePropertyList::setDate(std::string_view key, DateTime date) {
  Set(key, date);
  return date;
}

std::int32_t GameEnginePropertyList::addInt(std::string_view key, std::int32_t v) {
  PlistValue* existing = Find(key);
  if (!existing) return setInt(key, v);
  auto* i = std::get_if<std::int32_t>(existing);
  if (!i) ConversionFailure(key, *existing, "a 32-bit integer");
  // Wraps around like the platform's unchecked 32-bit addition.
  auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(*i) + static_cast<std::uint32_t>(v));
  *existing = sum;
  return sum;
}

// ---------------------------------------------------------------------------------------
// Maintenance and text forms

void GameEnginePropertyList::Dump(int intend) const {
  std::string pad(static_cast<size_t>(intend > 0 ? intend : 0), ' ');
  for (const auto& e : entries_) {
    Log::Info("{}'{}' => '{}'", pad, e.key, TextOf(e.value));
    if (auto d = std::get_if<std::shared_ptr<GameEnginePropertyList>>(&e.value))
      if (*d) (*d)->Dump(intend + 2);
  }
}

void GameEnginePropertyList::RemoveKeys(
    const std::function<bool(const GameEnginePropertyList&, const Entry&)>& removeKeyFunction) {
  std::vector<bool> doomed(entries_.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (removeKeyFunction(*this, entries_[i])) doomed[i] = any = true;
  if (!any) return;
  std::deque<Entry> kept;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!doomed[i]) kept.push_back(std::move(entries_[i]));
  entries_ = std::move(kept);
  Reindex();
}

std::string GameEnginePropertyList::TextOf(const PlistValue& value) {
  switch (KindOf(value)) {
    case PlistKind::String:
      return std::get<std::string>(value);
    case PlistKind::Int:
      return std::to_string(std::get<std::int32_t>(value));
    case PlistKind::Float:
      return FormatFloat(std::get<float>(value));
    case PlistKind::Double:
      return FormatDouble(std::get<double>(value));
    case PlistKind::Bool:
      return std::get<bool>(value) ? "True" : "False";
    case PlistKind::Date:
      return std::get<DateTime>(value).ToGeneralLocal();
    case PlistKind::Dict:
      return "GameEnginePropertyList";
    case PlistKind::Array:
      return "Array";
  }
  return {};
}

std::string GameEnginePropertyList::FormatFloat(float v) { return FormatReal(v, 7); }

std::string GameEnginePropertyList::FormatDouble(double v) { return FormatReal(v, 15); }

std::optional<std::int32_t> GameEnginePropertyList::ParseInt(std::string_view text) {
  std::string_view s = Trim(text);
  if (!StripPlus(s) || s.empty()) return std::nullopt;
  std::int32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> GameEnginePropertyList::ParseDouble(std::string_view text) {
  std::string_view s = Trim(text);
  if (!StripPlus(s) || s.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ptr != s.data() + s.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    if (!IsUnderflow(s)) return std::nullopt;  // too large does not convert
    return s.front() == '-' ? -0.0 : 0.0;      // too small reads as zero
  }
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

std::optional<float> GameEnginePropertyList::ParseFloat(std::string_view text) {
  std::string_view s = Trim(text);
  if (!StripPlus(s) || s.empty()) return std::nullopt;
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ptr != s.data() + s.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    if (!IsUnderflow(s)) return std::nullopt;
    return s.front() == '-' ? -0.0f : 0.0f;
  }
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}
