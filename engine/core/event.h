#pragma once
/// `Event<Args...>`: a list of callbacks raised synchronously on the main thread, in the order
/// they were added. Listeners may be added and removed from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/main_thread.h"
#include "engine/core/object.h"

namespace Engine {

namespace internal {
/// A subscription id never handed out before in this process; safe from any thread.
[[nodiscard]] uint64_t NextSubscriptionId();
/// Logs that an event refused `count` raises made off the main thread.
void ReportRaisesOffMainThread(int count);
}  // namespace internal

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

/// The listener list belongs to the main thread, which raises, copies and counts. Another
/// thread's AddListener and RemoveListener calls are handed over through a lock-free list and
/// applied by the main thread at the event's next use there (any call, a raise first of all),
/// so a raise pays one atomic load for them. A raise already running when such a removal
/// arrives may still call that listener once. A raise from another thread calls nobody and is
/// logged on the main thread. The event must outlive calls from other threads.
template <class... Args>
class Event : public EventBase {
 public:
  using Function = std::function<void(Args...)>;

  Event() = default;
  Event(const Event& other) {
    // Requests only arrive through non-const calls, so a const event never has any to apply.
    const_cast<Event&>(other).ApplyRequests();
    listeners_ = other.listeners_;
    pending_ = other.pending_;
    DropDead();
  }
  ~Event() override {
    int refused = 0;
    for (Request* r = requests_.exchange(nullptr, std::memory_order_acquire); r != nullptr;) {
      refused += r->kind == RequestKind::RefusedRaise ? 1 : 0;
      delete std::exchange(r, r->next);
    }
    if (refused > 0) internal::ReportRaisesOffMainThread(refused);
  }

  /// While this event is being raised, the current listeners are dropped at once and the new
  /// ones take their place when the raise ends.
  Event& operator=(const Event& other) {
    if (this == &other) return *this;
    ApplyRequests();
    const_cast<Event&>(other).ApplyRequests();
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
    listener.id = internal::NextSubscriptionId();
    listener.function = std::move(function);
    return Add(std::move(listener));
  }

  /// Adds a (target, member function) listener; it is skipped once the target is destroyed.
  template <class T>
  Subscription AddListener(T* target, void (T::*method)(Args...)) {
    static_assert(std::is_base_of_v<Object, T>, "member listeners need an engine object target");
    static_assert(sizeof(method) <= kMethodSize, "member function pointer too large");
    Listener listener;
    listener.id = internal::NextSubscriptionId();
    listener.target = static_cast<Object*>(target)->GetHandle();
    std::memcpy(listener.method.data(), &method, sizeof(method));
    listener.call = [](Object* object, const MethodBytes& bytes, Args... args) {
      void (T::*m)(Args...);
      std::memcpy(&m, bytes.data(), sizeof(m));
      (static_cast<T*>(object)->*m)(args...);
    };
    return Add(std::move(listener));
  }

  /// Removes one subscription; returns whether it was found. From another thread the removal
  /// is handed to the main thread, and the result says only whether there was one to hand.
  bool RemoveListener(Subscription subscription) {
    if (!IsMainThread()) {
      if (!subscription) return false;
      Listener request;
      request.id = subscription.id;
      Hand(RequestKind::Remove, std::move(request));
      return true;
    }
    ApplyRequests();
    return KillSubscription(subscription.id);
  }

  /// Removes the first listener with this target and member function. From another thread it
  /// is handed to the main thread (and returns true), as the removal of a subscription is.
  template <class T>
  bool RemoveListener(T* target, void (T::*method)(Args...)) {
    Listener request;
    std::memcpy(request.method.data(), &method, sizeof(method));
    request.target = static_cast<Object*>(target)->GetHandle();
    if (!IsMainThread()) {
      Hand(RequestKind::RemoveMember, std::move(request));
      return true;
    }
    ApplyRequests();
    return KillMember(request);
  }

  void RemoveAllListeners() {
    if (!IsMainThread()) {
      Hand(RequestKind::RemoveAll);
      return;
    }
    ApplyRequests();
    KillAll();
  }

  /// Main thread only.
  [[nodiscard]] std::size_t ListenerCount() const {
    const_cast<Event&>(*this).ApplyRequests();  // see the copy constructor
    std::size_t count = pending_.size();
    for (const auto& listener : listeners_) count += listener.id != 0 ? 1 : 0;
    return count;
  }

  /// Calls every listener present when the call began. Listeners added meanwhile wait for the
  /// next call; listeners removed meanwhile are not called. Main thread only.
  void Invoke(Args... args) {
    if (!IsMainThread() || requests_.load(std::memory_order_acquire) != nullptr) [[unlikely]] {
      if (!PrepareRaise()) return;
    }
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
    ApplyRequests();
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

  enum class RequestKind : uint8_t { Add, Remove, RemoveMember, RemoveAll, RefusedRaise };

  /// A call from another thread, waiting for the main thread.
  struct Request {
    RequestKind kind;
    Listener listener;
    Request* next = nullptr;
  };

  Subscription Add(Listener listener) {
    const Subscription subscription{listener.id};
    if (!IsMainThread()) {
      Hand(RequestKind::Add, std::move(listener));
      return subscription;
    }
    ApplyRequests();
    Store(std::move(listener));
    return subscription;
  }

  void Store(Listener listener) {
    (invoking_ > 0 ? pending_ : listeners_).push_back(std::move(listener));
  }

  /// Out of the raise's way: refuses a raise off the main thread, or applies requests first.
  [[gnu::cold, gnu::noinline]] bool PrepareRaise() {
    if (!IsMainThread()) {
      Hand(RequestKind::RefusedRaise);
      return false;
    }
    TakeRequests();
    return true;
  }

  /// Pushes a request; the release pairs with the main thread's acquire in ApplyRequests.
  [[gnu::noinline]] void Hand(RequestKind kind, Listener listener = {}) {
    auto* request = new Request{kind, std::move(listener), nullptr};
    request->next = requests_.load(std::memory_order_relaxed);
    while (!requests_.compare_exchange_weak(request->next, request, std::memory_order_release,
                                            std::memory_order_relaxed)) {
    }
  }

  /// Applies what other threads handed over; on the main thread only.
  void ApplyRequests() {
    if (requests_.load(std::memory_order_acquire) != nullptr) [[unlikely]]
      TakeRequests();
  }

  [[gnu::noinline]] void TakeRequests() {
    // Pushed newest first: turned around, each thread's calls apply in the order it made them.
    Request* oldest = nullptr;
    for (Request* r = requests_.exchange(nullptr, std::memory_order_acquire); r != nullptr;) {
      Request* next = r->next;
      r->next = oldest;
      oldest = r;
      r = next;
    }
    int refused = 0;
    for (Request* r = oldest; r != nullptr;) {
      switch (r->kind) {
        case RequestKind::Add:
          Store(std::move(r->listener));
          break;
        case RequestKind::Remove:
          KillSubscription(r->listener.id);
          break;
        case RequestKind::RemoveMember:
          KillMember(r->listener);
          break;
        case RequestKind::RemoveAll:
          KillAll();
          break;
        case RequestKind::RefusedRaise:
          ++refused;
          break;
      }
      Request* next = r->next;
      delete r;
      r = next;
    }
    if (refused > 0) internal::ReportRaisesOffMainThread(refused);
  }

  bool KillSubscription(uint64_t id) {
    return id != 0 && KillFirst([&](const Listener& l) { return l.id == id; });
  }

  bool KillMember(const Listener& like) {
    return KillFirst([&](const Listener& l) {
      return l.call && l.target == like.target && l.method == like.method;
    });
  }

  void KillAll() {
    for (auto& listener : listeners_) listener.id = 0;
    pending_.clear();
    if (invoking_ == 0) DropDead();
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
  std::atomic<Request*> requests_{nullptr};
  int invoking_ = 0;
};

}  // namespace Engine
