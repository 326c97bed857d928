/*
 * Keeps a flag telling whether a collider on the masked layers touches this trigger. An enter can
 * set the flag but not clear it; an exit works it out again from the contacts that remain, so
 * leaving one of two surfaces keeps it true.
 */
#include "TheGame/surface_trigger.h"

#include "Corvane/extension_methods.h"
#include "engine/core/field_visitor.h"

namespace TheGame {

bool SurfaceTrigger::OnSurface(const Engine::Collider2D* collider) const {
  return collider != nullptr &&
         Corvane::ExtensionMethods::Contains(SurfaceLayerMask, collider->GetSceneObject());
}

void SurfaceTrigger::Awake() {
  // A collider assigned beforehand is kept.
  if (!CachedCollider2D) CachedCollider2D = GetComponent<Engine::Collider2D>();
}

void SurfaceTrigger::Reset() {
  CachedCollider2D = GetComponent<Engine::Collider2D>();
  if (Engine::Collider2D* own = CachedCollider2D.Get()) own->SetIsTrigger(true);
}

void SurfaceTrigger::OnTriggerEnter2D(Engine::Collider2D* other) {
  if (OnSurface(other)) SetInContact(true);
}

void SurfaceTrigger::OnTriggerExit2D(Engine::Collider2D* /*other*/) {
  // Stays false without an own collider, so the exit then clears the flag.
  bool touching = false;
  if (const Engine::Collider2D* own = CachedCollider2D.Get()) {
    own->GetContacts(_contacts);
    for (const Engine::Collider2D* contact : _contacts) touching = touching || OnSurface(contact);
  }
  SetInContact(touching);
}

void SurfaceTrigger::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "SurfaceLayerMask", SurfaceLayerMask.value);
  Engine::Field(v, "CachedCollider2D", CachedCollider2D);
}

}  // namespace TheGame
