/*
 * Hooks scene loading so that each activator in a loaded scene can switch its own object on or
 * off. The start-up hook adds the load listener, the listener walks the scene's roots, and the
 * check applies the action chosen for the running platform. An action of `DoNothing` leaves the
 * object as it was.
 */
#include "Corvane/system_dependent_object_activator.h"

#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene.h"

namespace Corvane {

void SystemDependentObjectActivator::RegisterStartupHooks() {
  Engine::Application::AddStartupHook(Engine::StartupStage::BeforeSceneLoad, [] {
    Engine::SceneManager::SceneLoaded().AddListener([](Engine::Scene* scene,
                                                       Engine::LoadSceneMode) {
      if (scene == nullptr) return;
      for (Engine::SceneObject* root : scene->GetRootObjects()) {
        // `true` includes inactive objects, without which an object saved as inactive could not be
        // switched on here.
        for (auto* activator : root->GetComponentsInChildren<SystemDependentObjectActivator>(true))
          activator->Check();
      }
    });
  });
}

SystemDependentObjectActivator::Action SystemDependentObjectActivator::ActionForPlatform() const {
  using P = Engine::RuntimePlatform;
  switch (Engine::Application::Platform()) {
    // Editors count as desktop, so the phone actions take no effect there.
    case P::OSXEditor:
    case P::OSXPlayer:
    case P::WindowsPlayer:
    case P::WindowsEditor:
    case P::LinuxPlayer:
    case P::LinuxEditor:
      return IfDesktop;
    case P::IPhonePlayer:
      return IfIOs;
    case P::Android:
      return IfAndorid;
    default:
      return Action::DoNothing;
  }
}

void SystemDependentObjectActivator::Check() {
  // With nothing configured the platform is not asked.
  if (IfDesktop == Action::DoNothing && IfAndorid == Action::DoNothing &&
      IfIOs == Action::DoNothing)
    return;
  switch (ActionForPlatform()) {
    case Action::Activate:
      GetSceneObject()->SetActive(true);
      break;
    case Action::Deactivate:
      GetSceneObject()->SetActive(false);
      break;
    default:
      break;
  }
}

void SystemDependentObjectActivator::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(
      v, "IfDesktop", IfDesktop,
      {.header = "Awake, OnEnable will still be called, even if Deactivate is selected!"});
  Engine::Field(v, "IfAndorid", IfAndorid);
  Engine::Field(v, "IfIOs", IfIOs);
}

}  // namespace Corvane
