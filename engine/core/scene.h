#pragma once
/// Scenes: a named set of root scene objects, loaded single or additive.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/scene_object.h"

namespace Engine {

enum class LoadSceneMode : int32_t { Single = 0, Additive = 1 };

class FieldVisitor;

/// A scene named in authored data (a field set in the editor); empty until assigned.
struct SceneReference {
  std::string SceneName;

  /// A scene is named; whether it is registered is checked when it is loaded.
  [[nodiscard]] bool IsAssigned() const { return !SceneName.empty(); }
  void Serialize(FieldVisitor& v);
};

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] bool IsLoaded() const { return loaded_; }
  /// Root objects in order.
  [[nodiscard]] std::vector<SceneObject*> GetRootObjects() const;
  [[nodiscard]] std::size_t RootCount() const { return roots_.size(); }
  /// Creates a root object; in a loaded scene it is created and enabled at once.
  SceneObject* CreateObject(std::string name);

 private:
  friend class SceneObject;
  friend class Transform;
  friend class SceneManager;
  friend class internal::Lifecycle;

  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool loaded_ = false;
};

/// Loads scenes by name from code-built descriptions.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  /// Makes a scene loadable by name; `build` creates its objects.
  static void RegisterScene(const std::string& name, Builder build);
  [[nodiscard]] static bool HasScene(const std::string& name);

  /// Requests a load; it happens at the start of the next frame. Single unloads the others.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  /// As above for the referenced scene; an unassigned reference is logged and loads nothing.
  static void LoadScene(const SceneReference& scene, LoadSceneMode mode = LoadSceneMode::Single);
  /// Loads now: builds the scene, creates and enables its active objects in hierarchy order,
  /// then raises `SceneLoaded`. First frames follow in the frame loop.
  static Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  /// An empty loaded scene to build in code (tests and tools); becomes active if none is.
  static Scene* CreateScene(const std::string& name);
  static void UnloadScene(Scene* scene);

  /// Where objects created without a parent go: the scene being built while its builder
  /// runs, else the active scene.
  [[nodiscard]] static Scene* SceneForNewObjects();
  [[nodiscard]] static Scene* GetActiveScene();
  static void SetActiveScene(Scene* scene);
  [[nodiscard]] static std::size_t SceneCount();
  [[nodiscard]] static Scene* GetSceneAt(std::size_t index);
  [[nodiscard]] static Scene* GetSceneByName(const std::string& name);

  /// After every load, once the scene's objects were created and enabled, before first frames.
  static Event<Scene*, LoadSceneMode>& SceneLoaded();
  /// Runs `hook` before each scene is built, once the scenes it replaces are unloaded: a room
  /// above (the save writer) settles what the next scene will read. Kept for the program.
  static void AddBeforeBuildHook(void (*hook)());

  /// Loads queued by `LoadScene`; the frame loop calls it.
  static void ProcessPendingLoads();
  static void UnloadAll();
};

}  // namespace Engine
