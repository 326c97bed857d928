#pragma once
/// Animation events: calls a clip makes, at a time of its own, on the components of the
/// animator's scene object, by method name.
///
/// A component answers them by overriding `Component::OnAnimationEvent`; a table maps the
/// method names to member functions and hands them the event's argument:
///
///   bool OnAnimationEvent(const std::string& method) override {
///     static const auto table = Engine::AnimationEventTable<Lifter>()
///                                   .On("Footstep", &Lifter::Footstep)
///                                   .On("Shout", &Lifter::Shout);  // void Shout(const
///                                   std::string&)
///     return table.Dispatch(*this, method);
///   }

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class FieldVisitor;

/// One call a clip makes when its playing time passes `time` (seconds into the clip).
struct AnimationEvent {
  AnimationEvent() = default;
  AnimationEvent(float time_, std::string method_, std::string stringParameter_ = {},
                 float floatParameter_ = 0, int32_t intParameter_ = 0)
      : time(time_),
        method(std::move(method_)),
        stringParameter(std::move(stringParameter_)),
        floatParameter(floatParameter_),
        intParameter(intParameter_) {}

  float time = 0;
  std::string method;
  std::string stringParameter;
  float floatParameter = 0;
  int32_t intParameter = 0;

  /// The event being delivered while `OnAnimationEvent` runs, nullptr at any other time.
  [[nodiscard]] static const AnimationEvent* Current();

  void Serialize(FieldVisitor& v);
};

namespace internal {
/// Makes `event` the current one for the scope's lifetime (the animator delivering it).
class CurrentAnimationEventScope {
 public:
  explicit CurrentAnimationEventScope(const AnimationEvent* event);
  ~CurrentAnimationEventScope();
  CurrentAnimationEventScope(const CurrentAnimationEventScope&) = delete;
  CurrentAnimationEventScope& operator=(const CurrentAnimationEventScope&) = delete;

 private:
  const AnimationEvent* previous_;
};
}  // namespace internal

/// Maps animation event method names to member functions of component class `T`. A member may
/// take nothing, the event's float, int or string argument, or the whole event.
template <class T>
class AnimationEventTable {
 public:
  AnimationEventTable& On(std::string method, void (T::*member)()) {
    return Add(std::move(method), [member](T& t, const AnimationEvent&) { (t.*member)(); });
  }
  AnimationEventTable& On(std::string method, void (T::*member)(float)) {
    return Add(std::move(method),
               [member](T& t, const AnimationEvent& e) { (t.*member)(e.floatParameter); });
  }
  AnimationEventTable& On(std::string method, void (T::*member)(int32_t)) {
    return Add(std::move(method),
               [member](T& t, const AnimationEvent& e) { (t.*member)(e.intParameter); });
  }
  AnimationEventTable& On(std::string method, void (T::*member)(const std::string&)) {
    return Add(std::move(method),
               [member](T& t, const AnimationEvent& e) { (t.*member)(e.stringParameter); });
  }
  AnimationEventTable& On(std::string method, void (T::*member)(const AnimationEvent&)) {
    return Add(std::move(method), [member](T& t, const AnimationEvent& e) { (t.*member)(e); });
  }

  /// Calls the member registered for `method` with the current event's argument; returns
  /// whether there is one.
  bool Dispatch(T& target, const std::string& method) const {
    for (const Entry& entry : entries_) {
      if (entry.method != method) continue;
      static const AnimationEvent kNone;
      const AnimationEvent* current = AnimationEvent::Current();
      entry.call(target, current != nullptr ? *current : kNone);
      return true;
    }
    return false;
  }

 private:
  struct Entry {
    std::string method;
    std::function<void(T&, const AnimationEvent&)> call;
  };
  AnimationEventTable& Add(std::string method, std::function<void(T&, const AnimationEvent&)> f) {
    entries_.push_back({std::move(method), std::move(f)});
    return *this;
  }
  std::vector<Entry> entries_;
};

}  // namespace Engine
