#include <algorithm>
#include <vector>

#include "engine/graphics/renderer.h"

namespace Engine {
namespace {
// Kept in creation order: new renderers go at the end.
std::vector<Renderer*> gRenderers;
uint64_t gNextCreationIndex = 1;
}  // namespace

Renderer::Renderer() : creationIndex_(gNextCreationIndex++) { gRenderers.push_back(this); }

Renderer::Renderer(const Renderer& other)
    : Component(other),
      sortingLayerId_(other.sortingLayerId_),
      sortingOrder_(other.sortingOrder_),
      creationIndex_(gNextCreationIndex++) {
  gRenderers.push_back(this);
}

Renderer::~Renderer() {
  auto it = std::find(gRenderers.begin(), gRenderers.end(), this);
  if (it != gRenderers.end()) gRenderers.erase(it);
}

std::span<Renderer* const> Renderer::All() { return gRenderers; }

}  // namespace Engine
