#pragma once
/// Listeners that hold the objects they act on weakly, as the engine's references do: a
/// listener that outlives one of its objects does nothing instead of reaching a dead one.
///
///   gameplay->OnVictory.AddListener(
///       WhileAlive([](Menu& screen) { screen.Open(); }, victoryScreen));

#include <tuple>
#include <utility>

#include "engine/core/object.h"

namespace Content {

/// Calls `f` with every target (by reference), then the event's arguments, while all of the
/// targets exist.
template <class F, class... T>
auto WhileAlive(F f, T*... targets) {
  return [f = std::move(f), refs = std::make_tuple(Engine::Ref<T>(targets)...)](auto&&... args) {
    std::apply(
        [&](const auto&... ref) {
          if ((ref.Get() && ...)) f(*ref.Get()..., std::forward<decltype(args)>(args)...);
        },
        refs);
  };
}

}  // namespace Content
