#pragma once
// Content loaded by name from the content folders: templates, text resources and every
// other asset kind that registers a loader (animator controllers, sounds, pictures...).
// A --content-dir folder is searched before the built-in one, so players can add or
// override scenes and templates.
//
// Layout of a content folder:
//   build.json                 {"scenes": ["Menu", "Level_1", ...]}
//   scenes/<Name>.json         scene files
//   templates/<Name>.json      template object trees
//   text/<Name>.<ext>          text resources
//   <folder>/<Name>.<ext>      other assets, folder and extensions given by their loader

#include "platform/core/Asset.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

class Engine;
class LoadError;
class Scene;
class Widget;

/// A template object tree; Instantiate copies it.
class Template : public Asset {
 public:
  Widget* root = nullptr;  // owned by the resource store's scene
};

/// A text resource.
class TextAsset : public Asset {
 public:
  std::string text;
};

struct AssetLoader {
  std::string folder;
  std::vector<std::string> extensions;  // e.g. ".json"; tried in order
  /// Builds the asset from its file; returns null and sets `error` on failure.
  std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, const std::string& name, std::string& error)>
      load;
};

/// Registers how assets of type T are found and loaded (once, from a static initialiser; a
/// second loader for the same type is refused with an error).
int RegisterAssetLoader(std::type_index type, AssetLoader loader);

/// A loader for assets written as JSON files ("<folder>/<Name>.json"): it reads and parses the
/// file (errors name it), then `build` makes the asset from the document. `build` reports a
/// failure by throwing LoadError or by returning null with `error` set.
AssetLoader JsonAssetLoader(
    std::string folder,
    std::function<std::shared_ptr<Asset>(const nlohmann::json& doc, const std::string& file, std::string& error)>
        build);

class Resources {
 public:
  explicit Resources(Engine& engine);
  ~Resources();

  static Resources& Get();

  const std::vector<std::filesystem::path>& contentDirs() const { return dirs_; }
  /// The first file `relative` found in the content folders.
  std::optional<std::filesystem::path> Find(const std::filesystem::path& relative) const;
  /// Finds "<folder>/<name><ext>" for the first extension that exists.
  std::optional<std::filesystem::path> FindAsset(const std::string& folder, const std::string& name,
                                                 const std::vector<std::string>& extensions) const;

  /// The template with this name, loaded on first use; null with an error logged when it
  /// is missing or broken (see LoadTemplateOrError).
  std::shared_ptr<Template> LoadTemplate(const std::string& name);
  /// As LoadTemplate, but returns the error instead of logging it. When the template's file
  /// itself is broken, `inFile` (if given) receives that error with its file and JSON path.
  std::shared_ptr<Template> LoadTemplateOrError(const std::string& name, std::string& error,
                                                std::optional<LoadError>* inFile = nullptr);
  bool TemplateExists(const std::string& name) const;

  /// A text resource ("text/<name>" with any extension); null when missing.
  std::shared_ptr<TextAsset> LoadText(const std::string& name);

  /// Any registered asset kind; null with `error` set when missing or broken.
  std::shared_ptr<Asset> LoadAsset(std::type_index type, const std::string& name, std::string& error);
  template <typename T>
  std::shared_ptr<T> Load(const std::string& name) {
    std::string error;
    return std::static_pointer_cast<T>(LoadAsset(typeid(T), name, error));
  }
  /// An asset of this kind already loaded (or added) under this name; null otherwise. Never
  /// touches the disk.
  std::shared_ptr<Asset> Cached(std::type_index type, const std::string& name) const;
  /// Adds an asset made in code (tests, generated content) under its name.
  void Add(std::type_index type, std::shared_ptr<Asset> asset);
  void AddTemplate(const std::string& name, std::shared_ptr<Template> t);

  /// The scene holding every loaded template's objects (never runs).
  Scene& store() { return *store_; }

 private:
  Engine& engine_;
  std::vector<std::filesystem::path> dirs_;
  std::unique_ptr<Scene> store_;
  std::map<std::string, std::shared_ptr<Template>> templates_;
  std::vector<std::string> loadingTemplates_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> assets_;
};
