#pragma once
/// `SurfaceTrigger`: a 2D trigger that tells whether it touches anything on a set of layers.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/layer_mask.h"
#include "engine/core/object.h"
#include "engine/physics/collider2d.h"

namespace TheGame {

class SurfaceTrigger : public Engine::Component {
 public:
  Engine::LayerMask SurfaceLayerMask;
  Engine::Ref<Engine::Collider2D> CachedCollider2D;

  /// Whether the trigger touches a collider on one of the surface layers.
  [[nodiscard]] bool InContact() const { return _inContact; }

  void Awake() override;
  /// Stores the own collider and makes it a trigger.
  void Reset() override;
  void OnTriggerEnter2D(Engine::Collider2D* other) override;
  void OnTriggerExit2D(Engine::Collider2D* other) override;
  void Serialize(Engine::FieldVisitor& v) override;

 protected:
  void SetInContact(bool value) { _inContact = value; }

 private:
  [[nodiscard]] bool OnSurface(const Engine::Collider2D* collider) const;

  bool _inContact = false;
  std::vector<Engine::Collider2D*> _contacts;  // scratch, reused between exits
};

}  // namespace TheGame
