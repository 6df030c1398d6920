/*
 * Finds content by name in an ordered list of folders, builds it once and hands out shared
 * pointers from a cache. Templates are built here through SceneFormat into a private scene that
 * does not run; other assets go through a table of loaders keyed by type, filled by static
 * initialisers before any lookup. A lookup tries the cache, then the folders, then the build, and
 * only a success is cached, so a failed name is tried again on the next call. Building a template
 * can re-enter LoadTemplateOrError for the templates placed inside it.
 */
#include "platform/core/Resources.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <map>

#ifndef CRITTERS_CONTENT_DIR
#define CRITTERS_CONTENT_DIR "content"
#endif

namespace fs = std::filesystem;

namespace {
// The table is a function-local static, so it exists as soon as the first static initialiser
// registers a loader, whatever order the source files are initialised in.
std::map<std::type_index, AssetLoader>& Loaders() {
  static std::map<std::type_index, AssetLoader> loaders;
  return loaders;
}

/// Reads a content file within the document limit; false with `error` naming the file.
bool ReadContentFile(const fs::path& file, std::string& text, std::string& error) {
  const ReadStatus read = Files::ReadTextBounded(file, text, ParseLimits::maxDocumentBytes);
  if (read == ReadStatus::Ok) return true;
  error = file.string() + ": " + Files::Describe(read, ParseLimits::maxDocumentBytes);
  return false;
}
}  // namespace

int RegisterAssetLoader(std::type_index type, AssetLoader loader) {
  // emplace leaves an existing entry alone, so the first loader stays and the error names its
  // folder.
  auto [it, added] = Loaders().emplace(type, std::move(loader));
  if (!added) {
    // Which of two loaders wins would depend on the link order: refuse the second.
    Log::Error("Resources: a second loader for the assets of \"{}\" is refused", it->second.folder);
  }
  return static_cast<int>(Loaders().size());
}

AssetLoader JsonAssetLoader(
    std::string folder,
    std::function<std::shared_ptr<Asset>(const nlohmann::json& doc, const std::string& file, std::string& error)>
        build) {
  AssetLoader loader;
  loader.folder = std::move(folder);
  loader.extensions = {".json"};
  loader.load = [build = std::move(build)](const fs::path& file, const std::string&,
                                           std::string& error) -> std::shared_ptr<Asset> {
    std::string text;
    if (!ReadContentFile(file, text, error)) return nullptr;
    try {
      std::shared_ptr<Asset> a = build(ParseJsonFile(text, file.string()), file.string(), error);
      // An error text set by the build function is kept; the general one only fills in when it
      // returned null without giving a reason.
      if (!a && error.empty()) error = file.string() + ": cannot be loaded";
      return a;
    } catch (const LoadError& e) {
      error = e.what();
      return nullptr;
    }
  };
  return loader;
}

Resources::Resources(Engine& engine) : engine_(engine), store_(std::make_unique<Scene>("Resources", -1, false)) {
  for (const auto& d : engine.options().contentDirs) dirs_.emplace_back(d);
  if (engine.options().builtInContent) dirs_.emplace_back(CRITTERS_CONTENT_DIR);
}

Resources::~Resources() {
  // Templates hold raw pointers to objects owned by the store's scene, so the caches are emptied
  // before that scene goes.
  templates_.clear();
  assets_.clear();
  store_.reset();
}

Resources& Resources::Get() { return Engine::Current().resources(); }

std::optional<fs::path> Resources::Find(const fs::path& relative) const {
  std::error_code ec;
  for (const auto& d : dirs_) {
    fs::path p = d / relative;
    // The error_code overload makes a path that cannot be examined count as not found instead of
    // throwing.
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

std::optional<fs::path> Resources::FindAsset(const std::string& folder, const std::string& name,
                                             const std::vector<std::string>& extensions) const {
  // Names never climb out of their folder.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return std::nullopt;
  // Folders are the outer loop: a file in an earlier folder wins even if its extension comes later
  // in the list.
  for (const auto& d : dirs_)
    for (const auto& ext : extensions) {
      std::error_code ec;
      fs::path p = d / folder / (name + ext);
      if (fs::is_regular_file(p, ec)) return p;
    }
  return std::nullopt;
}

bool Resources::TemplateExists(const std::string& name) const {
  return templates_.count(name) || FindAsset("templates", name, {".json"}).has_value();
}

void Resources::AddTemplate(const std::string& name, std::shared_ptr<Template> t) {
  t->name = name;
  templates_[name] = std::move(t);
}

std::shared_ptr<Template> Resources::LoadTemplate(const std::string& name) {
  std::string error;
  auto t = LoadTemplateOrError(name, error);
  if (!t) Log::Error("Resources: {}", error);
  return t;
}

std::shared_ptr<Template> Resources::LoadTemplateOrError(const std::string& name, std::string& error,
                                                         std::optional<LoadError>* inFile) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  // Catches cycles: while A is being built and places B, the list holds A and B, so B placing A
  // fails here instead of recursing without end.
  if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), name) != loadingTemplates_.end()) {
    error = "template \"" + name + "\" contains itself";
    return nullptr;
  }
  auto file = FindAsset("templates", name, {".json"});
  if (!file) {
    error = "no template named \"" + name + "\"";
    return nullptr;
  }
  std::string text;
  if (!ReadContentFile(*file, text, error)) return nullptr;
  // Pushed only after the early returns above, so each push is matched by the pop at the end.
  loadingTemplates_.push_back(name);
  std::shared_ptr<Template> t;
  try {
    nlohmann::json doc = ParseJsonFile(text, file->string());
    Widget* root = BuildTemplateObject(doc, file->string(), *store_);
    t = std::make_shared<Template>();
    t->name = name;
    t->root = root;
    templates_[name] = t;
  } catch (const LoadError& e) {
    // Only errors from parsing or building reach inFile; a missing, unreadable or self-containing
    // template sets just the text.
    error = e.what();
    if (inFile) inFile->emplace(e);
  }
  loadingTemplates_.pop_back();
  return t;
}

// Returns null without logging, as the error text is dropped here. The static cast holds for what
// the text loader builds, since it makes TextAsset objects.
std::shared_ptr<TextAsset> Resources::LoadText(const std::string& name) {
  std::string error;
  auto a = LoadAsset(typeid(TextAsset), name, error);
  return std::static_pointer_cast<TextAsset>(a);
}

std::shared_ptr<Asset> Resources::Cached(std::type_index type, const std::string& name) const {
  auto it = assets_.find(std::make_pair(type, name));
  return it == assets_.end() ? nullptr : it->second;
}

void Resources::Add(std::type_index type, std::shared_ptr<Asset> asset) {
  std::string n = asset->name;
  // Replaces an asset cached under the same type and name; holders of the old shared pointer keep
  // the old one.
  assets_[{type, n}] = std::move(asset);
}

std::shared_ptr<Asset> Resources::LoadAsset(std::type_index type, const std::string& name, std::string& error) {
  auto key = std::make_pair(type, name);
  if (auto it = assets_.find(key); it != assets_.end()) return it->second;
  auto lit = Loaders().find(type);
  if (lit == Loaders().end()) {
    error = "no loader for this kind of asset (\"" + name + "\")";
    return nullptr;
  }
  const AssetLoader& loader = lit->second;
  auto file = FindAsset(loader.folder, name, loader.extensions);
  if (!file) {
    error = "no " + loader.folder + " asset named \"" + name + "\"";
    return nullptr;
  }
  std::shared_ptr<Asset> a = loader.load(*file, name, error);
  if (!a) {
    if (error.empty()) error = file->string() + ": cannot be loaded";
    return nullptr;
  }
  a->name = name;
  assets_[key] = a;
  return a;
}

// The empty extension is tried first, so "notes.txt" finds that very file, while "notes" goes on
// to "notes.txt", "notes.csv" and so on.
[[maybe_unused]] static const int kTextLoader = RegisterAssetLoader(
    typeid(TextAsset),
    AssetLoader{"text",
                {"", ".txt", ".csv", ".json", ".xml", ".plist"},
                [](const fs::path& file, const std::string&, std::string& error) -> std::shared_ptr<Asset> {
                  auto t = std::make_shared<TextAsset>();
                  if (!ReadContentFile(file, t->text, error)) return nullptr;
                  return t;
                }});
