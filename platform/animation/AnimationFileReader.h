#pragma once
// Strict reading of the animation data files (controllers, clips, meshes): every value is
// checked for its kind, unknown keys are errors, and a failure names the file and the JSON
// pointer of the bad entry ("content/animators/Menu.json: /layers/0/states/2/clip: ...").

#include "platform/core/FieldCodec.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class AnimationFileReader {
 public:
  explicit AnimationFileReader(std::string file) : file_(std::move(file)) {}

  const std::string& file() const { return file_; }
  /// Throws a LoadError at the current position.
  [[noreturn]] void Fail(const std::string& message) const;
  /// The JSON pointer of the current position.
  std::string Pointer() const;

  /// Descends into a member or element for the lifetime of the scope.
  class Scope {
   public:
    Scope(AnimationFileReader& r, std::string key) : r_(r) { r_.path_.push_back(std::move(key)); }
    Scope(AnimationFileReader& r, size_t index) : Scope(r, std::to_string(index)) {}
    ~Scope() { r_.path_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    AnimationFileReader& r_;
  };

  /// Fails unless `j` is an object whose keys are all among `allowed`.
  void Object(const nlohmann::json& j, std::initializer_list<std::string_view> allowed);
  /// Fails unless `j` is an array.
  void Array(const nlohmann::json& j);
  /// A required member of an object (fails naming it when missing).
  const nlohmann::json& Require(const nlohmann::json& obj, const char* key);

  // Optional members with a default.
  float Number(const nlohmann::json& obj, const char* key, float fallback);
  int Integer(const nlohmann::json& obj, const char* key, int fallback);
  bool Bool(const nlohmann::json& obj, const char* key, bool fallback);
  std::string String(const nlohmann::json& obj, const char* key, const std::string& fallback);

  // Plain values at the current position.
  float Number(const nlohmann::json& j);
  std::string String(const nlohmann::json& j);
  /// An array of exactly `count` numbers (count 0: any length).
  std::vector<float> Numbers(const nlohmann::json& j, size_t count = 0);

 private:
  std::string file_;
  std::vector<std::string> path_;
};
