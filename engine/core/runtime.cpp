#include "engine/core/runtime.h"

#include <array>
#include <stdexcept>

#include "engine/core/internal/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace Engine {
namespace {

constexpr std::size_t kPhaseCount = static_cast<std::size_t>(FramePhase::Render) + 1;

/// The runtime's own bookkeeping: which subsystems exist, in which order they came, and who
/// runs in which phase. Plain arrays, so that nothing here is destroyed at exit.
struct Root {
  std::size_t slotCount = 1;  // slot 0 is never handed out: it reads as "not numbered yet"
  std::array<std::size_t, Runtime::kMaxSubsystems> order{};
  std::size_t created = 0;
  std::array<std::array<Subsystem*, Runtime::kMaxSubsystems>, kPhaseCount> subscribers{};
  std::array<std::size_t, kPhaseCount> subscriberCount{};
  bool inFrame = false;
};
constinit Root gRoot;

std::vector<std::string>& LeftAliveList() {
  static std::vector<std::string> list;
  return list;
}

[[gnu::noinline]] void RunSubscribers(FramePhase phase) {
  const auto p = static_cast<std::size_t>(phase);
  auto& subs = gRoot.subscribers[p];
  // A subsystem that a frame step creates subscribes at the end and runs in this same pass.
  for (std::size_t i = 0; i < gRoot.subscriberCount[p]; ++i) {
    try {
      subs[i]->Run(phase);
    } catch (const std::exception& e) {
      Log::Error(std::string("A frame step of the engine failed: ") + e.what());
    }
  }
}

inline void RunPhase(FramePhase phase) {
  if (gRoot.subscriberCount[static_cast<std::size_t>(phase)] != 0) RunSubscribers(phase);
}

/// Names every object still in the object table, with its class and scene object.
void ReportLeftAlive() {
  std::vector<std::string>& names = LeftAliveList();
  names.clear();
  for (const Object* object : ObjectTable::LiveObjects()) names.push_back(object->ToString());
  if (names.empty()) return;
  std::string message = std::to_string(names.size()) + " object" + (names.size() == 1 ? "" : "s") +
                        " still alive after shutdown:";
  for (const std::string& name : names) message += " \"" + name + "\";";
  message.pop_back();
  Log::Warning(message);
}

}  // namespace

// ---------------------------------------------------------------- Runtime

bool Runtime::InFrame() { return gRoot.inFrame; }

void Runtime::Frame(float unscaledDelta) {
  internal::Lifecycle::SetInFrame(true);
  struct Leave {
    ~Leave() { internal::Lifecycle::SetInFrame(false); }
  } leave;
  Time::BeginFrame(unscaledDelta);
  RunPhase(FramePhase::Input);
  RunPhase(FramePhase::Physics);
  try {
    SceneManager::ProcessPendingLoads();
  } catch (const std::exception& e) {
    Log::Error(std::string("Scene load failed: ") + e.what());
  }
  internal::Lifecycle::RunStarts();
  internal::Lifecycle::RunUpdates();
  internal::Lifecycle::RunRoutines();
  RunPhase(FramePhase::Routines);
  RunPhase(FramePhase::Tweens);
  RunPhase(FramePhase::Animation);
  RunPhase(FramePhase::AfterAnimation);
  internal::Lifecycle::RunLateUpdates();
  RunPhase(FramePhase::Render);
  internal::Lifecycle::FlushDestroyed();
}

std::size_t Runtime::NewSlot() {
  if (gRoot.slotCount == kMaxSubsystems)
    throw std::logic_error("More subsystem classes than Runtime::kMaxSubsystems; raise it.");
  return gRoot.slotCount++;
}

void Runtime::Add(std::size_t slot, std::unique_ptr<Subsystem> subsystem) {
  slots_[slot] = subsystem.release();
  gRoot.order[gRoot.created++] = slot;
}

void Runtime::Subscribe(FramePhase phase, Subsystem* subsystem) {
  const auto p = static_cast<std::size_t>(phase);
  gRoot.subscribers[p][gRoot.subscriberCount[p]++] = subsystem;
}

void Runtime::Shutdown() {
  // Callbacks that throw while everything goes are reported, as inside a frame: shutdown runs
  // from destructors, where an escaping exception would end the process.
  internal::Lifecycle::SetInFrame(true);
  // The scenes go first, while every room they use still stands.
  SceneManager::UnloadAll();
  internal::Lifecycle::FlushDestroyed();
  // Subsystems go in reverse order of creation: later ones may use earlier ones. One that a
  // destructor brings back to life is created anew and goes in the next round.
  for (int round = 0; round < 4 && gRoot.created > 0; ++round) {
    gRoot.subscriberCount = {};
    const auto order = gRoot.order;
    const std::size_t count = gRoot.created;
    gRoot.created = 0;
    for (std::size_t i = count; i-- > 0;) {
      Subsystem* gone = slots_[order[i]];
      slots_[order[i]] = nullptr;
      delete gone;
    }
  }
  gRoot.subscriberCount = {};
  internal::Lifecycle::SetInFrame(false);
  ReportLeftAlive();
}

const std::vector<std::string>& Runtime::LeftAlive() { return LeftAliveList(); }

namespace internal {
void Lifecycle::SetInFrame(bool inFrame) { gRoot.inFrame = inFrame; }
bool Lifecycle::InCallbackGuard() { return gRoot.inFrame; }
}  // namespace internal

}  // namespace Engine
