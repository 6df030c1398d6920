/*
 * Runs scene changes in two phases. Stage finds a scene file, parses it and builds its objects in
 * the engine's staging scene while the active scene stays in place; Activate then clears the
 * active scene, moves the staged roots into a new one and wakes them. An operation's step_ carries
 * its state: 0 is a fresh background load, 1 parsed, 2 built and waiting for activation, while -1
 * and -2 ask for both staging steps in one call. Queued loads advance in ProcessLoads, and
 * LoadSceneNow bypasses the queue.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"

// Owns the staged roots until Activate takes them over. If a load is dropped before that, the
// destructor destroys whichever roots still exist.
struct StagedScene {
  std::string file;
  nlohmann::json doc;
  std::vector<Ref<Widget>> roots;
  nlohmann::json settings = nlohmann::json::object();
  ~StagedScene() {
    for (auto& r : roots)
      if (Widget* w = r.Get()) Engine::DestroyDetached(w);
  }
};

SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      active_(std::make_unique<Scene>("Untitled", -1, true)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1, true)) {
  ReloadBuildList();
}

SceneManager::~SceneManager() {
  // Dropped before the scenes are cleared, so staged objects of loads that no caller still holds
  // go first.
  loads_.clear();
  active_->Clear();
  persistent_->Clear();
}

SceneManager& SceneManager::Get() { return Engine::Current().scenes(); }

void SceneManager::ReloadBuildList() {
  buildList_.clear();
  auto file = engine_.resources().Find("build.json");
  // Content without a build.json is accepted silently: the list stays empty and scenes load by
  // name with index -1.
  if (!file) return;
  std::string text;
  if (const ReadStatus read = Files::ReadTextBounded(*file, text, ParseLimits::maxDocumentBytes);
      read != ReadStatus::Ok) {
    Log::Error("SceneManager: {}: {}; the build list is empty", file->string(),
               Files::Describe(read, ParseLimits::maxDocumentBytes));
    return;
  }
  try {
    auto j = nlohmann::json::parse(text);
    for (const auto& s : j.at("scenes")) buildList_.push_back(s.get<std::string>());
  } catch (const std::exception& e) {
    Log::Error("SceneManager: {}: the build list cannot be read: {}", file->string(), e.what());
    // Entries read before the error are thrown away too, so a list whose third entry is not a
    // string ends up empty, not two long.
    buildList_.clear();
  }
}

int SceneManager::BuildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

// An empty result means there is no such index; both index overloads test for it before loading.
std::string SceneManager::NameOf(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return {};
  return buildList_[static_cast<size_t>(buildIndex)];
}

std::vector<Scene*> SceneManager::RunningScenes() const { return {active_.get(), persistent_.get()}; }

void SceneManager::LoadScene(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = name;
  op->index_ = BuildIndexOf(name);
  op->step_ = -1;  // all steps at the end of this frame
  loads_.push_back(op);
}

void SceneManager::LoadScene(int buildIndex) {
  std::string name = NameOf(buildIndex);
  if (name.empty()) {
    Log::Error("SceneManager: no scene with build index {}", buildIndex);
    return;
  }
  LoadScene(name);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = name;
  op->index_ = BuildIndexOf(name);
  loads_.push_back(op);
  return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  std::string name = NameOf(buildIndex);
  if (name.empty()) {
    // The failed operation is returned already done and is not queued, so callers can poll it and
    // read error() like any other.
    auto op = std::make_shared<SceneLoadOperation>();
    op->done_ = true;
    op->progress_ = 1;
    op->error_ = "no scene with build index " + std::to_string(buildIndex);
    Log::Error("SceneManager: {}", op->error_);
    return op;
  }
  return LoadSceneAsync(name);
}

// Returns false once the operation has failed, with error_ set and done_ true. A background load
// returns after parsing at progress 0.3 and builds on its next call, ending at 0.9; a negative
// step_ falls through from parsing to building.
bool SceneManager::Stage(SceneLoadOperation& op) {
  // Step 0: find, read and parse the file. Step 1: build the objects (not yet running).
  try {
    if (op.step_ <= 0) {
      const bool atOnce = op.step_ < 0;
      op.staged_ = std::make_unique<StagedScene>();
      auto file = engine_.resources().FindAsset("scenes", op.name_, {".json"});
      if (!file) throw LoadError("", "", "no scene named \"" + op.name_ + "\"");
      op.staged_->file = file->string();
      std::string text;
      if (const ReadStatus read = Files::ReadTextBounded(*file, text, ParseLimits::maxDocumentBytes);
          read != ReadStatus::Ok)
        throw LoadError(op.staged_->file, "", Files::Describe(read, ParseLimits::maxDocumentBytes));
      op.staged_->doc = ParseJsonFile(text, op.staged_->file);
      op.progress_ = 0.3f;
      if (!atOnce) {
        op.step_ = 1;
        return true;
      }
    }
    auto roots = BuildSceneObjects(op.staged_->doc, op.staged_->file, engine_.stagingScene());
    for (Widget* w : roots) op.staged_->roots.emplace_back(w);
    if (op.staged_->doc.contains("settings")) op.staged_->settings = op.staged_->doc["settings"];
    // Frees the parsed tree, which is no longer needed, because activation may be held back for
    // many frames.
    op.staged_->doc = nullptr;
    op.progress_ = 0.9f;
    op.step_ = 2;
    return true;
  } catch (const LoadError& e) {
    op.error_ = e.what();
    op.staged_.reset();
    op.done_ = true;
    op.progress_ = 1;
    if (op.step_ != -2) Log::Error("SceneManager: {}", op.error_);
    return false;
  }
}

// Needs an operation that Stage has brought to step 2. Systems hear of the unload while the old
// objects still exist, and of the load after the new ones have woken.
void SceneManager::Activate(SceneLoadOperation& op) {
  for (auto& s : engine_.systems_) s->SceneUnloading(*active_);
  active_->Clear();
  active_ = std::make_unique<Scene>(op.name_, op.index_, true);
  active_->settings = op.staged_->settings;
  // The clock restarts before any object wakes, so delays started by start-up code count from the
  // new scene's zero.
  engine_.StartSceneClock();
  // Every object of the scene is in place before the first Awake, so start-up code finds
  // the objects of other roots by name or type.
  std::vector<Ref<Widget>> moved;
  for (auto& r : op.staged_->roots)
    if (Widget* w = r.Get()) {
      engine_.MoveToScene(w, active_.get(), false);
      moved.emplace_back(w);
    }
  // Waking one root can run code that destroys another, so each reference is read again just
  // before use.
  for (auto& r : moved)
    if (Widget* w = r.Get()) engine_.WakeTree(w);
  // Emptied before the reset, or the StagedScene destructor would destroy the objects just moved.
  op.staged_->roots.clear();
  op.staged_.reset();
  op.progress_ = 1;
  op.done_ = true;
  for (auto& s : engine_.systems_) s->SceneLoaded(*active_);
}

void SceneManager::ProcessLoads() {
  // One step per pending load per frame; a plain LoadScene does all of them at once.
  // At most one scene is activated per frame.
  bool activated = false;
  // Waking objects may queue further loads, so the loop uses an index and its own shared_ptr copy,
  // which survive growth of the vector. A plain LoadScene queued that way is staged in this same
  // pass but waits at step 2 for the next frame.
  for (size_t i = 0; i < loads_.size(); ++i) {
    auto op = loads_[i];
    if (op->done_) continue;
    if (op->step_ == -1) {
      if (!Stage(*op)) continue;
    } else if (op->step_ < 2) {
      Stage(*op);
      // A background load therefore takes at least three passes: parse, build, activate.
      continue;
    }
    if (op->step_ == 2 && op->allowSceneActivation && !activated) {
      Activate(*op);
      activated = true;
    }
  }
  std::erase_if(loads_, [](const auto& op) { return op->done_; });
}

// The operation lives on the stack and stays out of the queue, so loads already pending are kept
// and may still replace this scene later.
std::string SceneManager::LoadSceneNow(const std::string& name) {
  SceneLoadOperation op;
  op.name_ = name;
  op.index_ = BuildIndexOf(name);
  op.step_ = -2;  // at once; the caller reports the error
  if (!Stage(op)) return op.error_;
  Activate(op);
  return {};
}

Scene* SceneManager::CreateEmptyScene(const std::string& name) {
  for (auto& s : engine_.systems_) s->SceneUnloading(*active_);
  active_->Clear();
  active_ = std::make_unique<Scene>(name, BuildIndexOf(name), true);
  engine_.StartSceneClock();
  for (auto& s : engine_.systems_) s->SceneLoaded(*active_);
  return active_.get();
}
