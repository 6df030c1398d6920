#pragma once
// Base of every named resource loaded from the content folders (templates, text, animator
// controllers, sounds, pictures, materials). Assets are shared and immutable once loaded.

#include <string>

class Asset {
 public:
  virtual ~Asset() = default;
  /// The name it was loaded under (file name without folder and extension).
  std::string name;
};
