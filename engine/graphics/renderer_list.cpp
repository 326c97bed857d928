#include <algorithm>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/graphics/renderer.h"

namespace Engine {
namespace {
/// Every renderer of the run, in creation order: new renderers go at the end.
struct RendererList final : Subsystem {
  std::vector<Renderer*> renderers;
  uint64_t nextCreationIndex = 1;
};
RendererList& List() { return Runtime::Get<RendererList>(); }
}  // namespace

Renderer::Renderer() : creationIndex_(List().nextCreationIndex++) {
  List().renderers.push_back(this);
}

Renderer::Renderer(const Renderer& other)
    : Component(other),
      sortingLayerId_(other.sortingLayerId_),
      sortingOrder_(other.sortingOrder_),
      creationIndex_(List().nextCreationIndex++) {
  List().renderers.push_back(this);
}

Renderer::~Renderer() {
  // A renderer that outlives its run (freed after Shutdown, or after main returns) finds no list.
  RendererList* list = Runtime::Find<RendererList>();
  if (list == nullptr) return;
  auto it = std::find(list->renderers.begin(), list->renderers.end(), this);
  if (it != list->renderers.end()) list->renderers.erase(it);
}

std::span<Renderer* const> Renderer::All() { return List().renderers; }

}  // namespace Engine
