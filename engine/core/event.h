#pragma once
/// `Event<Args...>`: a list of callbacks raised synchronously, in the order they were added.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace Engine {

/// Untyped face of an event, so that object copies can remap listener targets.
class EventBase {
 public:
  virtual ~EventBase() = default;
  /// Points every (target, member) listener at `map(target)` instead.
  virtual void RemapTargets(const std::function<Handle(Handle)>& map) = 0;
};

/// Identifies one subscription; zero is "none".
struct Subscription {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event : public EventBase {
 public:
  using Function = std::function<void(Args...)>;

  Event() = default;
  Event(const Event& other) : listeners_(other.listeners_), pending_(other.pending_) { DropDead(); }
  /// While this event is being raised, the current listeners are dropped at once and the new
  /// ones take their place when the raise ends.
  Event& operator=(const Event& other) {
    if (this == &other) return *this;
    std::vector<Listener> incoming;
    for (const auto* list : {&other.listeners_, &other.pending_}) {
      for (const auto& listener : *list) {
        if (listener.id != 0) incoming.push_back(listener);
      }
    }
    if (invoking_ > 0) {
      for (auto& listener : listeners_) listener.id = 0;
      pending_ = std::move(incoming);
    } else {
      listeners_ = std::move(incoming);
      pending_.clear();
    }
    return *this;
  }

  /// Adds a function listener.
  Subscription AddListener(Function function) {
    Listener listener;
    listener.id = NextId();
    listener.function = std::move(function);
    return Add(std::move(listener));
  }

  /// Adds a (target, member function) listener; it is skipped once the target is destroyed.
  template <class T>
  Subscription AddListener(T* target, void (T::*method)(Args...)) {
    static_assert(std::is_base_of_v<Object, T>, "member listeners need an engine object target");
    static_assert(sizeof(method) <= kMethodSize, "member function pointer too large");
    Listener listener;
    listener.id = NextId();
    listener.target = static_cast<Object*>(target)->GetHandle();
    std::memcpy(listener.method.data(), &method, sizeof(method));
    listener.call = [](Object* object, const MethodBytes& bytes, Args... args) {
      void (T::*m)(Args...);
      std::memcpy(&m, bytes.data(), sizeof(m));
      (static_cast<T*>(object)->*m)(args...);
    };
    return Add(std::move(listener));
  }

  /// Removes one subscription; returns whether it was found.
  bool RemoveListener(Subscription subscription) {
    return KillFirst([&](const Listener& l) { return l.id == subscription.id; });
  }

  /// Removes the first listener with this target and member function.
  template <class T>
  bool RemoveListener(T* target, void (T::*method)(Args...)) {
    MethodBytes bytes{};
    std::memcpy(bytes.data(), &method, sizeof(method));
    const Handle handle = static_cast<Object*>(target)->GetHandle();
    return KillFirst(
        [&](const Listener& l) { return l.call && l.target == handle && l.method == bytes; });
  }

  void RemoveAllListeners() {
    for (auto& listener : listeners_) listener.id = 0;
    pending_.clear();
    if (invoking_ == 0) DropDead();
  }

  [[nodiscard]] std::size_t ListenerCount() const {
    std::size_t count = pending_.size();
    for (const auto& listener : listeners_) count += listener.id != 0 ? 1 : 0;
    return count;
  }

  /// Calls every listener present when the call began. Listeners added meanwhile wait for the
  /// next call; listeners removed meanwhile are not called.
  void Invoke(Args... args) {
    ++invoking_;
    const std::size_t count = listeners_.size();
    struct Guard {
      Event* self;
      ~Guard() {
        if (--self->invoking_ == 0) self->DropDead();
      }
    } guard{this};
    // Additions go to pending_ and removals only mark, so `listeners_` stays put meanwhile.
    for (std::size_t i = 0; i < count; ++i) {
      const Listener& listener = listeners_[i];
      if (listener.id == 0) continue;
      if (listener.call) {
        if (Object* target = ObjectTable::Resolve(listener.target))
          listener.call(target, listener.method, args...);
      } else {
        listener.function(args...);
      }
    }
  }

  void RemapTargets(const std::function<Handle(Handle)>& map) override {
    for (auto& listener : listeners_) {
      if (listener.call) listener.target = map(listener.target);
    }
  }

 private:
  static constexpr std::size_t kMethodSize = 2 * sizeof(void*);
  using MethodBytes = std::array<unsigned char, kMethodSize>;
  using Call = void (*)(Object*, const MethodBytes&, Args...);

  struct Listener {
    uint64_t id = 0;
    Function function;
    Handle target;
    MethodBytes method{};
    Call call = nullptr;
  };

  static uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
  }

  Subscription Add(Listener listener) {
    const Subscription subscription{listener.id};
    (invoking_ > 0 ? pending_ : listeners_).push_back(std::move(listener));
    return subscription;
  }

  template <class Match>
  bool KillFirst(Match match) {
    for (auto& listener : listeners_) {
      if (listener.id != 0 && match(listener)) {
        listener.id = 0;
        if (invoking_ == 0) DropDead();
        return true;
      }
    }
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (match(*it)) {
        pending_.erase(it);
        return true;
      }
    }
    return false;
  }

  void DropDead() {
    std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
    for (auto& listener : pending_) listeners_.push_back(std::move(listener));
    pending_.clear();
  }

  std::vector<Listener> listeners_;
  std::vector<Listener> pending_;
  int invoking_ = 0;
};

}  // namespace Engine
