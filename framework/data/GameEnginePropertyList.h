#pragma once
// The one structured-document type of the game: a table from case-insensitive keys to typed
// values (text, 32-bit integer, 32-bit real, 64-bit real, boolean, date-time, nested
// document, array), read and written as an XML property list. The save game and the
// downloaded app configuration are such documents.
//
// Getters take a key or a path "A/B/C" (each segment compared ignoring case) and a default
// for a missing value; a value that exists but cannot be converted to the kind asked for
// raises PropertyListConversionError. Setters store under the key exactly as passed, so
// "A/B" is one flat key there.
//
// Number text is always in the locale-independent form with a "." separator, whatever the
// process locale says: a document written on one device reads the same on every other and
// in every other property-list tool. Dates are written in UTC ("2024-03-05T13:30:00.0000000Z").
//
// Loading never raises: it logs and returns false. A failed LoadFromString keeps the entries
// read before the failure; LoadSalvaging instead keeps every entry that can be read and
// reports the ones it skipped (the save game uses it so one bad entry loses nothing else).
// When the text is no well-formed XML at all (a damaged cipher block garbles 16 bytes of a
// store, a copy is cut off), LoadSalvaging still picks out, in order, every key whose value
// reads intact around the damage.
// Nesting is limited to ParseLimits::maxDepth levels (256) and input to
// ParseLimits::maxDocumentBytes (16 MiB), so no document can exhaust the stack or memory; a
// document too large to load again is not saved either.

#include "framework/data/PlistValue.h"
#include "framework/data/ValueObject.h"
#include "platform/core/Log.h"

#include <pugixml.hpp>

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class GameEnginePropertyList {
 public:
  struct Entry {
    std::string key;  ///< the key text of the first insertion
    PlistValue value;
  };

  /// What LoadSalvaging found.
  struct SalvageResult {
    /// False when the text is not a well-formed property list (not XML, no plist/dict root).
    bool parsed = false;
    /// True when the text is no well-formed XML and entries were still recovered from it:
    /// every key whose value reads intact, in order (the document holds them).
    bool recovered = false;
    /// "Key" or "Outer/Inner" (and "Key[3]" for array items) of every entry left out, with why.
    std::vector<std::pair<std::string, std::string>> skipped;
  };

  GameEnginePropertyList() = default;
  /// Copies are deep: nested documents and arrays are copied too.
  GameEnginePropertyList(const GameEnginePropertyList& other);
  GameEnginePropertyList& operator=(const GameEnginePropertyList& other);
  // Moving keeps the entries where they are, so the index stays valid.
  GameEnginePropertyList(GameEnginePropertyList&&) noexcept = default;
  GameEnginePropertyList& operator=(GameEnginePropertyList&&) noexcept = default;

  // The table.
  std::size_t Count() const { return entries_.size(); }
  bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
  /// The value stored under exactly this key (ignoring case; no path), null when missing.
  const PlistValue* Find(std::string_view key) const;
  PlistValue* Find(std::string_view key);
  /// Stores under the key as passed, replacing a value of any kind.
  void Set(std::string_view key, PlistValue value);
  bool Remove(std::string_view key);
  void Clear();
  /// Entries in the table's own order (insertion order).
  const std::deque<Entry>& entries() const { return entries_; }

  // Loading.
  /// Reads a property list's text and combines its entries into this document.
  bool LoadFromString(std::string_view text);
  /// The same, with the messages collected in `messages` instead of logged: for a load off the
  /// main thread, whose caller logs them on the main thread afterwards.
  bool LoadFromString(std::string_view text, std::vector<LogEntry>& messages);
  /// Clears the document, then reads the file, decrypting it first when a key is given.
  bool LoadFromFile(const std::filesystem::path& file, std::optional<std::string_view> decryptKey = std::nullopt);
  /// Reads a `dict` element's key/value pairs into this document.
  bool LoadDictFromPlistNode(pugi::xml_node node);
  /// Reads one value element into `value`.
  bool LoadValueFromPlistNode(pugi::xml_node node, ValueObject& value);
  /// Reads an `array` element's items, creating the array when `array` is null.
  bool LoadArrayFromPlistNode(pugi::xml_node node, std::shared_ptr<PlistArray>& array);
  /// Reads as much of a property list's text as can be read into this document: entries
  /// whose values do not convert are skipped, everything else is kept; text that is no
  /// well-formed XML is searched for the entries that are still intact. Logs nothing.
  SalvageResult LoadSalvaging(std::string_view text);

  // Combining.
  /// Adds or combines one entry (see the rules in the .cpp). False for an empty key or holder.
  bool AddKeyValueToDict(std::string_view key, ValueObject* value);

  // Saving.
  /// Writes the document atomically, encrypted when a key is given. False when the text
  /// cannot be built, encrypted or written (each failure logs).
  bool SaveToFile(const std::filesystem::path& file, std::optional<std::string_view> encryptKey = std::nullopt) const;
  /// The document's property-list text (one line, UTF-8); empty when it cannot be built.
  std::string SaveToString() const;
  bool SaveDictToPlistNode(pugi::xml_node node) const;
  bool SaveValueToPlistNode(pugi::xml_node node, const PlistValue& value) const;
  bool SaveArrayToPlistNode(pugi::xml_node node, const PlistArray& array) const;

  // Reading values. A key containing "/" is a path.
  std::optional<PlistValue> GetValue(std::string_view key) const;
  /// Follows the path segment by segment; `def` when a segment is missing or empty.
  std::optional<PlistValue> GetValueForPath(std::string_view path, std::optional<PlistValue> def) const;
  /// The nested document at the key or path; null when missing or not a document.
  std::shared_ptr<GameEnginePropertyList> getPropertyList(std::string_view key) const;
  /// The value's text form: booleans "True"/"False", numbers with ".", dates in local time.
  std::string getString(std::string_view key, std::string_view def) const;
  /// Strings are true only when they equal "yes" (any case); numbers when not zero.
  bool getBool(std::string_view key, bool def) const;
  /// Reals are rounded to the nearest integer, halves to even; strings are parsed.
  std::int32_t getInt(std::string_view key, std::int32_t def) const;
  double getDouble(std::string_view key, double def) const;
  float getFloat(std::string_view key, float def) const;
  DateTime getDate(std::string_view key, DateTime date) const;

  // Reading values that came from outside (the save game): a stored value of the wrong kind
  // is answered with `def` and a warning naming `reader` and the key, instead of raising.
  bool getBoolOr(std::string_view reader, std::string_view key, bool def) const;
  std::int32_t getIntOr(std::string_view reader, std::string_view key, std::int32_t def) const;
  float getFloatOr(std::string_view reader, std::string_view key, float def) const;
  DateTime getDateOr(std::string_view reader, std::string_view key, DateTime def) const;

  // Writing values; each returns the value stored.
  std::string setString(std::string_view key, std::string v);
  bool setBool(std::string_view key, bool v);
  std::int32_t setInt(std::string_view key, std::int32_t v);
  double setDouble(std::string_view key, double v);
  DateTime setDate(std::string_view key, DateTime date);
  /// Adds `v` to the integer under the key (an absent entry counts as 0); returns the sum.
  std::int32_t addInt(std::string_view key, std::int32_t v);

  // Maintenance.
  /// Logs one info line per entry, nested documents indented by two more blanks.
  void Dump(int intend = 0) const;
  /// Removes every entry for which the predicate returns true (decided before removing).
  void RemoveKeys(const std::function<bool(const GameEnginePropertyList&, const Entry&)>& removeKeyFunction);

  /// Told of every lookup by key or path that a reader makes (the getters, Find, addInt;
  /// not the loading and writing inside the document itself), with the document looked in.
  using LookupObserver = std::function<void(const GameEnginePropertyList&, std::string_view keyOrPath)>;
  /// Test hook: sets the one observer of lookups (none to stop), so a test can learn which
  /// keys the game reads from a document.
  static void SetLookupObserver(LookupObserver observer);

  /// A value's text form, as getString gives it.
  static std::string TextOf(const PlistValue& value);
  /// Number text in the locale-independent form used everywhere in property lists.
  static std::string FormatFloat(float v);
  static std::string FormatDouble(double v);
  static std::optional<std::int32_t> ParseInt(std::string_view text);
  static std::optional<float> ParseFloat(std::string_view text);
  static std::optional<double> ParseDouble(std::string_view text);

 private:
  struct LoadContext;
  struct TagScanner;
  // Not noexcept on purpose: the standard table then keeps each entry's hash instead of
  // computing it again for every entry it passes.
  struct CaseInsensitiveHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const;
  };
  struct CaseInsensitiveEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };

  bool LoadText(std::string_view text, const std::string& source, LoadContext& ctx, bool textIsOurs = false);
  bool LoadDict(pugi::xml_node node, LoadContext& ctx);
  bool LoadValue(pugi::xml_node node, ValueObject& value, LoadContext& ctx);
  bool LoadArray(pugi::xml_node node, std::shared_ptr<PlistArray>& array, LoadContext& ctx);
  bool AddKeyValue(std::string key, ValueObject* value, LoadContext& ctx);
  // Recovering entries from text that is no well-formed XML.
  bool RecoverEntries(std::string_view text, LoadContext& ctx);
  void RecoverDict(TagScanner& tags, LoadContext& ctx);
  std::optional<PlistValue> RecoverValue(TagScanner& tags, LoadContext& ctx);
  std::shared_ptr<PlistArray> RecoverArray(TagScanner& tags, LoadContext& ctx);
  std::optional<PlistValue> RecoverElement(std::string_view element, LoadContext& ctx);
  const PlistValue* FindPath(std::string_view keyOrPath) const;
  /// Find without telling the lookup observer (for the document's own work).
  const PlistValue* Lookup(std::string_view key) const;
  PlistValue* Lookup(std::string_view key);
  void Looked(std::string_view keyOrPath) const;
  bool AppendDict(std::string& out) const;
  bool AppendValue(std::string& out, const PlistValue& value) const;
  void Reindex();
  /// Adds an entry whose key is known to be absent.
  void Append(std::string key, PlistValue value);

  // Entries stay where they are while entries are added (a deque), so the index can refer to
  // their key text; removing entries rebuilds the index.
  std::deque<Entry> entries_;
  std::unordered_map<std::string_view, std::size_t, CaseInsensitiveHash, CaseInsensitiveEqual> index_;
};
