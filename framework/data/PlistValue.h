#pragma once
// The values a property-list document holds, and the error its getters raise when a value
// cannot be turned into the kind asked for. These travel together with
// GameEnginePropertyList.
//
// The kind is part of the value: a 32-bit integer and a 32-bit real are different kinds,
// and documents combine by kind (see GameEnginePropertyList::AddKeyValueToDict).

#include "framework/data/DateTime.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

class GameEnginePropertyList;
struct PlistArray;

/// The kinds, in the order of the alternatives of PlistValue.
enum class PlistKind { String = 0, Int = 1, Float = 2, Double = 3, Bool = 4, Date = 5, Dict = 6, Array = 7 };

/// One value: text, 32-bit integer, 32-bit real, 64-bit real, boolean, date-time, nested
/// document or array. Documents and arrays are shared, like the objects of the format's
/// original platform: a nested document read from a document is the one inside it.
using PlistValue = std::variant<std::string, std::int32_t, float, double, bool, DateTime,
                                std::shared_ptr<GameEnginePropertyList>, std::shared_ptr<PlistArray>>;

/// An ordered list of values of any kinds.
struct PlistArray {
  std::vector<PlistValue> items;
};

inline PlistKind KindOf(const PlistValue& v) { return static_cast<PlistKind>(v.index()); }

/// A stored value that cannot be turned into the kind a getter asked for (a text that is
/// not a number, a document asked for as a number, a number out of range).
class PropertyListConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
