#pragma once
/// Queries against the 2D physics world and its settings. The world steps in fixed steps of
/// `kFixedTimeStep` seconds of scaled time, in the frame's physics phase; a long frame runs at
/// most `kMaxStepsPerFrame` of them and lets the rest of its time go.

#include <cstdint>

#include "engine/core/layer_mask.h"
#include "engine/core/math.h"

namespace Engine {

class Collider2D;

/// What a cast found: the collider, the point of contact and the surface normal there.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector2 point;
  Vector2 normal;
  /// Where along the cast the hit lies, 0 at its start and 1 at its end.
  float fraction = 0;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  static constexpr float kFixedTimeStep = 0.02f;
  static constexpr int32_t kMaxStepsPerFrame = 5;

  /// The first collider (triggers included only when `hitTriggers`) that the segment from
  /// `from` to `to` crosses, among the layers of `mask`. A collider the segment starts inside
  /// is not hit: the segment has to enter it.
  [[nodiscard]] static RaycastHit2D Linecast(Vector2 from, Vector2 to,
                                             LayerMask mask = LayerMask{-1},
                                             bool hitTriggers = false);
  /// A collider (on the layers of `mask`) containing the world point, or nullptr.
  [[nodiscard]] static Collider2D* OverlapPoint(Vector2 point, LayerMask mask = LayerMask{-1},
                                                bool hitTriggers = false);
  /// A collider (on the layers of `mask`) overlapping the circle, or nullptr.
  [[nodiscard]] static Collider2D* OverlapCircle(Vector2 center, float radius,
                                                 LayerMask mask = LayerMask{-1},
                                                 bool hitTriggers = false);
  /// Gravity of the world, in units per second squared.
  [[nodiscard]] static Vector2 Gravity();
  static void SetGravity(Vector2 gravity);
  /// Whether objects on these two layers collide (all pairs do unless switched off).
  static void IgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore = true);
  [[nodiscard]] static bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB);

  /// Box2D bodies alive: one per enabled rigid body and per enabled collider without one.
  [[nodiscard]] static int32_t BodyCount();
  /// Box2D joints alive.
  [[nodiscard]] static int32_t JointCount();
};

}  // namespace Engine
