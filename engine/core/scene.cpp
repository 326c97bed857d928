/*
 * Scene loading is a queue and a build step over one shared `Scenes` subsystem. `LoadScene` only
 * checks the name and queues it; `Runtime::Frame` drains the queue through `ProcessPendingLoads`,
 * and `LoadSceneNow` unloads, builds, activates and announces, in that order. Objects created
 * without a parent find their scene through the same state. Unloading destroys the roots, then
 * buries the `Scene` itself.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <map>

#include "engine/core/field_visitor.h"
#include "engine/core/internal/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace Engine {
namespace {

struct PendingLoad {
  std::string name;
  LoadSceneMode mode;
};

/// The scene manager's run state: registered builders, loaded scenes, pending loads.
struct Scenes final : Subsystem {
  std::map<std::string, SceneManager::Builder, std::less<>> registry;
  std::vector<std::unique_ptr<Scene>> loaded;
  Scene* active = nullptr;
  Scene* building = nullptr;
  std::vector<PendingLoad> pending;
  Event<Scene*, LoadSceneMode> sceneLoaded;
};

Scenes& Data() { return Runtime::Get<Scenes>(); }

// Kept outside `Scenes`, so hooks outlive `Runtime::Shutdown`, while the registry goes with the
// subsystem.
std::vector<void (*)()>& BeforeBuildHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

void DestroyRoots(Scene* scene) {
  // Newest first, so that objects made later (and possibly depending on earlier ones) go first.
  while (scene->RootCount() > 0) {
    // Read afresh each pass, since destroying a root may change the list; the loop ends only when
    // `DestroyNow` has emptied `roots_`.
    auto roots = scene->GetRootObjects();
    internal::Lifecycle::DestroyNow(roots.back());
  }
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> roots;
  roots.reserve(roots_.size());
  for (const auto& r : roots_) roots.push_back(r.get());
  return roots;
}

SceneObject* Scene::CreateObject(std::string name) {
  auto object = SceneObject::CreateDetached(std::move(name));
  return internal::Lifecycle::Adopt(std::move(object), this, nullptr);
}

void SceneReference::Serialize(FieldVisitor& v) { Field(v, "SceneName", SceneName); }

void SceneManager::RegisterScene(const std::string& name, Builder build) {
  Data().registry[name] = std::move(build);
}

bool SceneManager::HasScene(const std::string& name) { return Data().registry.contains(name); }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  if (!HasScene(name)) {
    Log::Error("Scene \"" + name + "\" cannot be loaded: no scene of that name is registered.");
    return;
  }
  Data().pending.push_back({name, mode});
}

void SceneManager::LoadScene(const SceneReference& scene, LoadSceneMode mode) {
  if (!scene.IsAssigned()) {
    Log::Error("A scene cannot be loaded through an unassigned scene reference; set its scene.");
    return;
  }
  LoadScene(scene.SceneName, mode);
}

void SceneManager::ProcessPendingLoads() {
  Scenes& d = Data();
  while (!d.pending.empty()) {
    // Dequeued before loading, so a load that throws is not retried; those behind it wait for the
    // next frame. A load requested by a builder joins this same loop.
    PendingLoad load = d.pending.front();
    d.pending.erase(d.pending.begin());
    LoadSceneNow(load.name, load.mode);
  }
}

Scene* SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  Scenes& d = Data();
  auto it = d.registry.find(name);
  if (it == d.registry.end())
    throw Exception("Scene \"" + name +
                    "\" cannot be loaded: no scene of that name is registered.");
  const Builder build = it->second;  // the builder may register scenes itself
  // The lookup comes first, so an unknown name throws and leaves the loaded scenes standing.
  if (mode == LoadSceneMode::Single) UnloadAll();
  for (void (*hook)() : BeforeBuildHooks()) hook();
  d.loaded.push_back(std::make_unique<Scene>(name));
  Scene* scene = d.loaded.back().get();
  // Restores the slot even when the builder throws, and allows nesting: if building A loads B, the
  // slot goes A, B, A, null.
  struct BuildingScope {
    Scene*& slot;
    Scene* previous;
    ~BuildingScope() { slot = previous; }
  } building{d.building, d.building};
  d.building = scene;
  build(*scene);
  d.building = building.previous;
  // Objects count as active only inside a loaded scene, so those the builder made have waited for
  // this flag; the loop below brings them up.
  scene->loaded_ = true;
  if (mode == LoadSceneMode::Single || d.active == nullptr) d.active = scene;
  // By index with the size reread, because a callback may add roots and reallocate the vector.
  for (std::size_t i = 0; i < scene->roots_.size(); ++i)
    internal::Lifecycle::Refresh(scene->roots_[i].get());
  d.sceneLoaded.Invoke(scene, mode);
  return scene;
}

// Loaded from the start, so objects come alive as they are added; no hook runs and `SceneLoaded`
// is not raised.
Scene* SceneManager::CreateScene(const std::string& name) {
  Scenes& d = Data();
  d.loaded.push_back(std::make_unique<Scene>(name));
  Scene* scene = d.loaded.back().get();
  scene->loaded_ = true;
  if (d.active == nullptr) d.active = scene;
  return scene;
}

void SceneManager::UnloadScene(Scene* scene) {
  Scenes& d = Data();
  auto it = std::find_if(d.loaded.begin(), d.loaded.end(),
                         [&](const auto& s) { return s.get() == scene; });
  if (it == d.loaded.end()) return;
  DestroyRoots(scene);
  std::unique_ptr<Scene> owned = std::move(*it);
  d.loaded.erase(it);
  // With A, B and C loaded and B active, unloading B makes A active. The erase comes first, so
  // `front` cannot be the scene that is going.
  if (d.active == scene) d.active = d.loaded.empty() ? nullptr : d.loaded.front().get();
  // Objects of the scene sit in the graveyard until the end of the frame; they still point at it.
  scene->loaded_ = false;
  // A `Scene` is not an `Object`, so this holder carries it into the graveyard and owns it there.
  struct SceneHolder final : Object {
    std::unique_ptr<Scene> scene;
  };
  auto holder = std::make_unique<SceneHolder>();
  holder->scene = std::move(owned);
  holder->Invalidate();
  internal::Lifecycle::Bury(std::move(holder));
}

void SceneManager::UnloadAll() {
  while (!Data().loaded.empty()) UnloadScene(Data().loaded.back().get());
}

Scene* SceneManager::GetActiveScene() { return Data().active; }

Scene* SceneManager::SceneForNewObjects() {
  const Scenes& d = Data();
  return d.building != nullptr ? d.building : d.active;
}

void SceneManager::SetActiveScene(Scene* scene) {
  // Null or a scene still being built leaves the active scene unchanged.
  if (scene != nullptr && scene->IsLoaded()) Data().active = scene;
}

std::size_t SceneManager::SceneCount() { return Data().loaded.size(); }

Scene* SceneManager::GetSceneAt(std::size_t index) { return Data().loaded.at(index).get(); }

// Names may repeat, as after two additive loads of one scene; the earliest loaded wins.
Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (const auto& s : Data().loaded) {
    if (s->Name() == name) return s.get();
  }
  return nullptr;
}

void SceneManager::AddBeforeBuildHook(void (*hook)()) { BeforeBuildHooks().push_back(hook); }

Event<Scene*, LoadSceneMode>& SceneManager::SceneLoaded() { return Data().sceneLoaded; }

}  // namespace Engine
