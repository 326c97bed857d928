/*
 * Connects animators to the frame loop and to the playback that does the animating. Construction
 * queues an animator for compiling, which happens once it is in a scene; enabling lists it with
 * the shared system, which sorts the list after additions and ticks it in the animation phase.
 * Calls on layers and states go through Playback(), which builds and compiles on demand, while
 * parameters and IK goals live on the animator itself. A new controller or avatar only marks the
 * playback as out of date, so the work is done at a later use.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>

#include "engine/animation/internal/animator_playback.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Engine {
namespace internal {

/// Ticks the enabled animators of active objects in the animation phase, in scene order.
/// Animators switched off during the walk leave holes that are closed after it; those switched
/// on join next frame.
class AnimatorSystem final : public Subsystem {
 public:
  AnimatorSystem() { Runtime::Subscribe(FramePhase::Animation, this); }
  // Animators can outlive the system. With the flag left set, OnEnable would take them for listed
  // and not add them to a later system.
  ~AnimatorSystem() override {
    for (Animator* a : animators_) {
      if (a != nullptr) a->registered_ = false;
    }
  }
  AnimatorSystem(const AnimatorSystem&) = delete;
  AnimatorSystem& operator=(const AnimatorSystem&) = delete;

  /// The system of the running engine, or nullptr: switching an animator off never creates one.
  static AnimatorSystem* Instance() { return Runtime::Find<AnimatorSystem>(); }

  // Appending during a walk is fine: Run goes by index, so a reallocation does not disturb it, and
  // its count was taken beforehand.
  void Add(Animator* animator) {
    animators_.push_back(animator);
    animator->registered_ = true;
    unsorted_ = true;
  }

  void Remove(Animator* animator) {
    animator->registered_ = false;
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it == animators_.end()) return;
    // Erasing here would shift the later entries under Run's loop. With index 2 being ticked,
    // erasing entry 1 moves entry 3 to index 2, and the loop would go on at 3 and miss it.
    if (walking_) {
      *it = nullptr;
      holes_ = true;
    } else {
      animators_.erase(it);
    }
  }

  void AwaitPrepare(Animator* animator) {
    unprepared_.push_back(animator);
    animator->awaitingPrepare_ = true;
  }
  void CancelPrepare(Animator* animator) {
    animator->awaitingPrepare_ = false;
    std::erase(unprepared_, animator);
  }

  void Run(FramePhase) override {
    // A nested call does nothing; it would otherwise sort the list or close the holes while the
    // outer loop is still indexing it.
    if (walking_) return;
    Prepare();
    if (unsorted_) Sort();
    walking_ = true;
    // Taken once, so animators added by a tick wait for the next frame, when they have been sorted
    // in.
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Animator* animator = animators_[i];
      // Checked right before each tick, since an earlier animator's callbacks may have switched
      // this one off or left a hole in its place.
      if (animator != nullptr && animator->IsActiveAndEnabled()) animator->Tick();
    }
    walking_ = false;
    if (holes_) {
      // Erasing keeps the remaining order, so no new sort is needed.
      std::erase(animators_, nullptr);
      holes_ = false;
    }
  }

 private:
  /// Compiles the animators that have joined a loaded scene since the last frame, active or
  /// not: a menu or an effect shown later in the level then starts without compiling (and
  /// allocating) on the frame it appears.
  void Prepare() {
    // `i` moves on only past animators that are not in a scene yet; they stay queued and are tried
    // again next frame.
    for (std::size_t i = 0; i < unprepared_.size();) {
      Animator* animator = unprepared_[i];
      const SceneObject* owner = animator->GetSceneObject();
      if (owner == nullptr || owner->GetScene() == nullptr) {
        ++i;
        continue;
      }
      // The last entry takes the freed place, as the order of this list does not matter. It now
      // sits at `i`, which is why `i` stays.
      unprepared_[i] = unprepared_.back();
      unprepared_.pop_back();
      // Cleared as soon as the animator has left the list, so its destructor does not search for
      // it there.
      animator->awaitingPrepare_ = false;
      (void)animator->Playback();
    }
  }

  /// Pre-order of the scenes' trees: scene index, then the sibling index at each depth. The
  /// keys and the order live in members, so that an animator waking up mid-level allocates
  /// nothing once they have grown.
  void Sort() {
    unsorted_ = false;
    keyDigits_.clear();
    keys_.clear();
    for (std::size_t a = 0; a < animators_.size(); ++a) {
      Animator* animator = animators_[a];
      const std::size_t begin = keyDigits_.size();
      // Collected from the animator up to its root, with the scene index added last; the reversal
      // then puts the most significant digit first. A child at sibling index 2 under a root at
      // index 1 in scene 0 pushes 2, 1, 0 and ends up as 0, 1, 2.
      for (const Transform* t = animator->GetTransform(); t != nullptr; t = t->Parent())
        keyDigits_.push_back(static_cast<std::size_t>(t->GetSiblingIndex()));
      const Scene* scene = animator->GetSceneObject()->GetScene();
      std::size_t sceneIndex = 0;
      // A scene that is not in the manager's list ends at SceneCount() and so sorts after all the
      // listed ones.
      while (sceneIndex < SceneManager::SceneCount() &&
             SceneManager::GetSceneAt(sceneIndex) != scene)
        ++sceneIndex;
      keyDigits_.push_back(sceneIndex);
      std::reverse(keyDigits_.begin() + static_cast<std::ptrdiff_t>(begin), keyDigits_.end());
      keys_.push_back({begin, keyDigits_.size() - begin, a, animator});
    }
    const auto digits = [&](const Key& k) {
      return std::span<const std::size_t>(keyDigits_.data() + k.begin, k.length);
    };
    // The first place breaks ties, as a stable sort would (which would want a buffer).
    std::sort(keys_.begin(), keys_.end(), [&](const Key& a, const Key& b) {
      const auto x = digits(a), y = digits(b);
      // A key that is the beginning of another compares as smaller, so a parent at {0, 1} ticks
      // before its child at {0, 1, 2}.
      if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())) return true;
      if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end())) return false;
      return a.place < b.place;
    });
    for (std::size_t i = 0; i < keys_.size(); ++i) animators_[i] = keys_[i].animator;
  }

  struct Key {
    // An offset rather than a pointer, because `keyDigits_` may reallocate while the later keys
    // are appended.
    std::size_t begin = 0, length = 0;  // in keyDigits_
    std::size_t place = 0;              // in animators_ before sorting
    Animator* animator = nullptr;
  };
  std::vector<std::size_t> keyDigits_;
  std::vector<Key> keys_;
  std::vector<Animator*> animators_;
  std::vector<Animator*> unprepared_;
  // Set by Add and cleared by Sort, so the order is worked out again only after an animator has
  // joined.
  bool unsorted_ = false;
  bool walking_ = false;
  // True while `animators_` holds a nullptr, which only happens between a removal during a walk
  // and the end of that walk.
  bool holes_ = false;
};

}  // namespace internal

// ---------------------------------------------------------------- life

Animator::Animator() { Runtime::Get<internal::AnimatorSystem>().AwaitPrepare(this); }

// Takes over the settings, the current parameter values and the IK goals. The playback and the
// list flags are not copied: the copy compiles its own playback and is listed by its own OnEnable.
Animator::Animator(const Animator& other)
    : Component(other),
      controller_(other.controller_),
      avatar_(other.avatar_),
      parameters_(other.parameters_),
      parametersReady_(other.parametersReady_),
      speed_(other.speed_),
      updateMode_(other.updateMode_),
      keepStateOnDisable_(other.keepStateOnDisable_) {
  std::copy(std::begin(other.ikGoals_), std::end(other.ikGoals_), std::begin(ikGoals_));
  Runtime::Get<internal::AnimatorSystem>().AwaitPrepare(this);
}

// The system holds raw pointers in two lists, so the animator must leave both before its memory
// goes. Instance() may be nullptr when the engine is shutting down.
Animator::~Animator() {
  if (awaitingPrepare_) {
    if (auto* system = internal::AnimatorSystem::Instance()) system->CancelPrepare(this);
  }
  if (registered_) {
    if (auto* system = internal::AnimatorSystem::Instance()) system->Remove(this);
  }
}

void Animator::Awake() {
  // Values set before Awake, or copied from another animator, have already marked the parameters
  // ready and must not fall back to the defaults.
  if (!parametersReady_) ResetParameters();
}

void Animator::OnEnable() {
  // The check prevents a second entry, which would tick the animator twice a frame.
  if (!registered_) Runtime::Get<internal::AnimatorSystem>().Add(this);
}

void Animator::OnDisable() {
  if (registered_) {
    if (auto* system = internal::AnimatorSystem::Instance()) system->Remove(this);
  }
  // Only the playback starts over; the parameters keep their values.
  if (!keepStateOnDisable_ && playback_) playback_->Restart();
}

void Animator::Tick() {
  const float delta =
      updateMode_ == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDelta() : Time::Delta();
  // A delta of 0.02 s at speed 2 advances the playback by 0.04 s; speed 0 still ticks, with a
  // delta of 0.
  Playback().Tick(delta * speed_);
}

// Const because the getters need it too, hence the const_cast: the first query may have to create
// the playback.
internal::AnimatorPlayback& Animator::Playback() const {
  if (!playback_)
    playback_ = std::make_unique<internal::AnimatorPlayback>(const_cast<Animator&>(*this));
  // During a tick the playback is still working on its layers, so an out-of-date one is returned
  // as it is and compiled on the first use after the tick.
  if (!playback_->compiled && !playback_->ticking) playback_->Compile();
  return *playback_;
}

// The parameters switch at once and lose their values, even if the controller is the same. When
// called from a callback during a tick, they already belong to the new controller while the old
// layers finish.
void Animator::SetController(AnimatorController* controller) {
  controller_ = controller;
  ResetParameters();
  // Compiled on next use; a controller swapped from inside the animator's own callbacks takes
  // over once the current tick is done.
  if (playback_) playback_->compiled = false;
}

void Animator::SetAvatar(Avatar* avatar) {
  avatar_ = avatar;
  // Only the limbs depend on the avatar here, so the compiled layers and their current states
  // stay.
  if (playback_) playback_->limbsBound = false;
}

void Animator::Rebind() {
  if (playback_) playback_->Rebind();
}

// Stores the setup only; the speed, parameter values and IK goals are not written.
void Animator::Serialize(FieldVisitor& v) {
  Field(v, "controller", controller_);
  Field(v, "avatar", avatar_);
  Field(v, "updateMode", updateMode_);
  Field(v, "keepStateOnDisable", keepStateOnDisable_);
}

// ---------------------------------------------------------------- parameters

void Animator::ResetParameters() {
  parameters_.clear();
  // Set even without a controller, so lookups do not reset again each time; SetController refills
  // the list.
  parametersReady_ = true;
  const AnimatorController* controller = controller_.Get();
  if (controller == nullptr) return;
  for (const auto& p : controller->Parameters) {
    float start = 0;
    switch (p.type) {
      case AnimatorControllerParameterType::Float:
        start = p.defaultFloat;
        break;
      case AnimatorControllerParameterType::Int:
        // Every type shares one float field. Whole numbers up to 16,777,216 fit in it exactly.
        start = static_cast<float>(p.defaultInt);
        break;
      case AnimatorControllerParameterType::Bool:
        start = p.defaultBool ? 1.0f : 0.0f;
        break;
      case AnimatorControllerParameterType::Trigger:
        start = 0;
        break;
    }
    parameters_.push_back({p.name, p.type, start});
  }
}

// The first parameter of that name decides. A missing name or another type gives a warning and
// nullptr, on which the setters do nothing and the getters return 0 or false. The pointer is good
// only until the next ResetParameters, which rebuilds the vector.
Animator::Parameter* Animator::Find(std::string_view name,
                                    AnimatorControllerParameterType type) const {
  if (!parametersReady_) const_cast<Animator*>(this)->ResetParameters();
  for (auto& p : parameters_) {
    if (p.name != name) continue;
    if (p.type == type) return &p;
    Log::Warning("Animator of \"" + Name() + "\": parameter \"" + std::string(name) +
                 "\" is of another type.");
    return nullptr;
  }
  Log::Warning("Animator of \"" + Name() + "\": parameter \"" + std::string(name) +
               "\" does not exist.");
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Float)) p->number = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Parameter* p = Find(name, AnimatorControllerParameterType::Float);
  return p ? p->number : 0.0f;
}
void Animator::SetInteger(std::string_view name, int32_t value) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Int))
    p->number = static_cast<float>(value);
}
int32_t Animator::GetInteger(std::string_view name) const {
  const Parameter* p = Find(name, AnimatorControllerParameterType::Int);
  return p ? static_cast<int32_t>(p->number) : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Bool))
    p->number = value ? 1.f : 0.f;
}
bool Animator::GetBool(std::string_view name) const {
  const Parameter* p = Find(name, AnimatorControllerParameterType::Bool);
  return p && p->number != 0;
}
void Animator::SetTrigger(std::string_view name) {
  // A flag, not a counter: setting it twice before it is cleared counts as once.
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Trigger)) p->number = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Parameter* p = Find(name, AnimatorControllerParameterType::Trigger)) p->number = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  const Parameter* p = Find(name, AnimatorControllerParameterType::Trigger);
  return p && p->number != 0;
}
// Matches the name whatever its type and does not warn, so it suits probing for optional
// parameters.
bool Animator::HasParameter(std::string_view name) const {
  if (!parametersReady_) const_cast<Animator*>(this)->ResetParameters();
  for (const auto& p : parameters_) {
    if (p.name == name) return true;
  }
  return false;
}

// ---------------------------------------------------------------- layers and states

int32_t Animator::StringToHash(std::string_view name) {
  // 32-bit FNV-1a: each byte is xored in before the multiplication, and the product wraps around
  // in unsigned arithmetic.
  uint32_t hash = 2166136261u;
  for (const char c : name) {
    // The cast gives bytes above 127 the same hash whether the platform's `char` is signed or not.
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<int32_t>(hash);
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int32_t hash = Animator::StringToHash(name);
  // A state answers to its short name as well as its full path. Only hashes are compared, not the
  // texts.
  return hash == shortNameHash || hash == fullPathHash;
}

// Guards the unchecked vector indexing of the layer calls. Counting the layers goes through
// Playback(), so the check may itself compile the controller.
int Animator::CheckedLayer(int layer) const {
  const int count = GetLayerCount();
  if (layer < 0 || layer >= count)
    throw std::out_of_range("Animator of \"" + Name() + "\" has no layer " + std::to_string(layer) +
                            " (it has " + std::to_string(count) + ").");
  return layer;
}

int Animator::GetLayerCount() const { return static_cast<int>(Playback().layers.size()); }

std::string Animator::GetLayerName(int layer) const {
  return Playback().layers[CheckedLayer(layer)].name;
}

// Returns -1 for an unknown name. Play and the cross-fades read a negative layer as a search of
// all layers, whereas the weight calls throw on it.
int Animator::GetLayerIndex(std::string_view name) const {
  const auto& layers = Playback().layers;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  return Playback().layers[CheckedLayer(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  internal::CompiledLayer& l = Playback().layers[CheckedLayer(layer)];
  // The base layer's weight cannot be changed; the call is ignored, though the index has been
  // checked by then.
  if (layer == 0) return;
  l.weight = Mathf::Clamp01(weight);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  internal::AnimatorPlayback& p = Playback();
  internal::CompiledLayer& l = p.layers[CheckedLayer(layer)];
  if (l.states.empty()) return {};
  // Before the layer has started, its default state is reported from a fresh slot, so callers see
  // where it will begin.
  if (!l.started || l.current.state < 0) {
    internal::StateSlot start;
    start.state = l.defaultState;
    return p.Info(l, start);
  }
  return p.Info(l, l.current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  internal::AnimatorPlayback& p = Playback();
  internal::CompiledLayer& l = p.layers[CheckedLayer(layer)];
  // Without a transition there is no next state, and a default-constructed info is returned.
  if (!l.inTransition) return {};
  return p.Info(l, l.next);
}

bool Animator::IsInTransition(int layer) const {
  return Playback().layers[CheckedLayer(layer)].inTransition;
}

namespace {

/// The layer and state a name refers to, or {-1, -1} after a warning.
std::pair<int32_t, int32_t> Resolve(const Animator& animator, internal::AnimatorPlayback& p,
                                    std::string_view stateName, int layer) {
  const int32_t hash = Animator::StringToHash(stateName);
  // A negative layer searches from layer 0 up and the first match wins: with three layers, -1
  // covers 0 to 2, while 2 covers only layer 2. The caller must have checked a layer that is not
  // negative, as it is used as an index below.
  const int32_t first = layer < 0 ? 0 : layer;
  const int32_t last = layer < 0 ? static_cast<int32_t>(p.layers.size()) - 1 : layer;
  for (int32_t l = first; l <= last; ++l) {
    const int32_t state = p.FindState(p.layers[l], hash);
    if (state >= 0) return {l, state};
  }
  Log::Warning("Animator of \"" + animator.Name() + "\": there is no state \"" +
               std::string(stateName) + "\"" +
               (layer < 0 ? std::string() : " in layer " + std::to_string(layer)) + ".");
  return {-1, -1};
}

}  // namespace

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  internal::AnimatorPlayback& p = Playback();
  // Has to come before Resolve. A layer that does not exist throws, whereas an unknown state only
  // logs a warning and leaves the playback as it was.
  if (layer >= 0) CheckedLayer(layer);
  const auto [l, state] = Resolve(*this, p, stateName, layer);
  if (l >= 0) p.Play(l, state, normalizedTime);
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer,
                         float normalizedTimeOffset) {
  internal::AnimatorPlayback& p = Playback();
  if (layer >= 0) CheckedLayer(layer);
  const auto [l, state] = Resolve(*this, p, stateName, layer);
  // `false` marks the duration as normalized; CrossFadeInFixedTime passes `true` for seconds.
  if (l >= 0) p.CrossFade(l, state, normalizedDuration, false, normalizedTimeOffset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer,
                                    float normalizedTimeOffset) {
  internal::AnimatorPlayback& p = Playback();
  if (layer >= 0) CheckedLayer(layer);
  const auto [l, state] = Resolve(*this, p, stateName, layer);
  if (l >= 0) p.CrossFade(l, state, seconds, true, normalizedTimeOffset);
}

// Lists the behaviours layer by layer, then state by state. The compiled states own them, so the
// pointers should not be kept across a change of controller.
std::vector<StateMachineBehaviour*> Animator::GetAllBehaviours() const {
  std::vector<StateMachineBehaviour*> all;
  for (const auto& layer : Playback().layers) {
    for (const auto& state : layer.states) {
      for (const auto& behaviour : state.behaviours) all.push_back(behaviour.get());
    }
  }
  return all;
}

// ---------------------------------------------------------------- IK goals

namespace {
std::size_t GoalIndex(AvatarIKGoal goal) {
  const auto index = static_cast<int32_t>(goal);
  // An enum can be cast from any integer, so the value is checked before it indexes the fixed
  // array of goals.
  if (index < 0 || index >= kAvatarIKGoalCount)
    throw std::out_of_range("There is no IK goal " + std::to_string(index) + ".");
  return static_cast<std::size_t>(index);
}
}  // namespace

// Goals are stored on the animator and not in the playback, so they survive SetController and
// Rebind can't be needed to keep them.
void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 position) {
  ikGoals_[GoalIndex(goal)].position = position;
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
  return ikGoals_[GoalIndex(goal)].position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion rotation) {
  ikGoals_[GoalIndex(goal)].rotation = rotation;
}
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
  return ikGoals_[GoalIndex(goal)].rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  // Weights are limited to 0..1 when stored, so 1.5 reads back as 1.
  ikGoals_[GoalIndex(goal)].positionWeight = Mathf::Clamp01(weight);
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
  return ikGoals_[GoalIndex(goal)].positionWeight;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  ikGoals_[GoalIndex(goal)].rotationWeight = Mathf::Clamp01(weight);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
  return ikGoals_[GoalIndex(goal)].rotationWeight;
}

}  // namespace Engine
