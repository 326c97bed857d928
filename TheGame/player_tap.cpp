#include "TheGame/player_tap.h"

#include <cstdint>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"

namespace TheGame {
namespace {

// Belongs to the run: a new run starts with no tap, whatever frame numbers it repeats.
struct NotedTap final : Engine::Subsystem {
  int64_t frame = -1;
  Engine::InputDeviceKind device = Engine::InputDeviceKind::None;
};

NotedTap& Noted() { return Engine::Runtime::Get<NotedTap>(); }

}  // namespace

void NotePlayerTap(Engine::InputDeviceKind device) {
  NotedTap& tap = Noted();
  tap.frame = Engine::Time::FrameCount();
  tap.device = device;
}

bool PlayerTapDown() {
  const NotedTap* tap = Engine::Runtime::Find<NotedTap>();
  if (tap == nullptr || tap->frame != Engine::Time::FrameCount()) return false;
  const Engine::EventSystem* events = Engine::EventSystem::Current();
  if (events == nullptr) return true;
  using Kind = Engine::InputDeviceKind;
  if (tap->device == Kind::Mouse || tap->device == Kind::Touchscreen)
    return !events->PrimaryPressOverUi();
  // While keys navigate a screen's buttons they are the screen's.
  return !events->SendNavigationEvents;
}

}  // namespace TheGame
