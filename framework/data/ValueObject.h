#pragma once
// The holder through which the property-list reader hands a freshly read value back to its
// caller: `val` is empty until a value has been read.

#include "framework/data/PlistValue.h"

#include <optional>
#include <utility>

class ValueObject {
 public:
  ValueObject() = default;
  explicit ValueObject(PlistValue value) : val(std::move(value)) {}

  /// The value read, none yet when empty.
  std::optional<PlistValue> val;
};
