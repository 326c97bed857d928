#pragma once
// A small UI scene for the UI tests: a screen of a given size, an overlay canvas that matches
// it pixel for pixel, an event system, and a helper that places elements.

#include "engine/backend/headless_runner.h"
#include "engine/graphics/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace test {

struct Placement {
  Engine::Vector2 anchorMin{0.5f, 0.5f};
  Engine::Vector2 anchorMax{0.5f, 0.5f};
  Engine::Vector2 pivot{0.5f, 0.5f};
  Engine::Vector2 position;
  Engine::Vector2 size{100, 100};
};

/// Anchored to the middle of the parent.
inline Placement Centered(Engine::Vector2 position, Engine::Vector2 size) {
  Placement p;
  p.position = position;
  p.size = size;
  return p;
}

class UiScene {
 public:
  explicit UiScene(int width = 800, int height = 600) {
    runner.CreateScene();
    Engine::Screen::SetResolution(width, height);
    canvasObject = Engine::SceneObject::Create("Canvas");
    canvasObject->AddComponent<Engine::RectTransform>();
    canvas = canvasObject->AddComponent<Engine::Canvas>();
    events = Engine::SceneObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
  }

  /// An element under `parent` (the canvas when empty), with an image unless `image` is false.
  Engine::SceneObject* Element(const char* name, const Placement& p,
                               Engine::SceneObject* parent = nullptr, bool image = true) {
    Engine::SceneObject* object = Engine::SceneObject::Create(
        name, (parent != nullptr ? parent : canvasObject)->GetTransform());
    auto* rect = object->AddComponent<Engine::RectTransform>();
    rect->SetAnchorMin(p.anchorMin);
    rect->SetAnchorMax(p.anchorMax);
    rect->SetPivot(p.pivot);
    rect->SetAnchoredPosition(p.position);
    rect->SetSizeDelta(p.size);
    if (image) object->AddComponent<Engine::Image>();
    return object;
  }

  static Engine::RectTransform* Rect(Engine::SceneObject* object) {
    return dynamic_cast<Engine::RectTransform*>(object->GetTransform());
  }

  /// A press and release at `at`, one frame each.
  void Click(Engine::Vector2 at) {
    runner.PointerDown(at);
    runner.Step();
    runner.PointerUp(at);
    runner.Step();
  }

  Engine::HeadlessRunner runner;
  Engine::SceneObject* canvasObject = nullptr;
  Engine::Canvas* canvas = nullptr;
  Engine::EventSystem* events = nullptr;
};

}  // namespace test
