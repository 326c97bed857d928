#include "engine/ui/event_system.h"

#include <algorithm>
#include <vector>

namespace Engine {
namespace {
// Enabled event systems in the order they were enabled; weak, so a system gone with its
// engine run reads as empty.
std::vector<Ref<EventSystem>> gEnabled;

void Forget(const EventSystem* system) {
  std::erase_if(gEnabled, [system](const Ref<EventSystem>& ref) {
    EventSystem* target = ref.Get();
    return target == nullptr || target == system;
  });
}
}  // namespace

EventSystem* EventSystem::Current() {
  for (auto it = gEnabled.rbegin(); it != gEnabled.rend(); ++it)
    if (EventSystem* system = it->Get()) return system;
  return nullptr;
}

void EventSystem::SetSelectedGameObject(SceneObject* object) { selected_ = object; }

void EventSystem::OnEnable() {
  Forget(this);
  gEnabled.emplace_back(this);
}

void EventSystem::OnDisable() { Forget(this); }

}  // namespace Engine
