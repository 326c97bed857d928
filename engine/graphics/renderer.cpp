/*
 * Keeps the run's sorting layers and saves a renderer's place among them. A layer's index in the
 * list is its drawing position, while its id is what renderers store.
 */
#include "engine/graphics/renderer.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/runtime.h"

namespace Engine {
namespace {
struct LayerEntry {
  int32_t id;
  std::string name;
};

struct SortingLayers final : Subsystem {
  std::vector<LayerEntry> layers{{0, "Default"}};
};
std::vector<LayerEntry>& Layers() { return Runtime::Get<SortingLayers>().layers; }

// The pointer leads into the vector, so it holds only until Define adds a layer.
const LayerEntry* FindById(int32_t id) {
  const auto& layers = Layers();
  auto it =
      std::find_if(layers.begin(), layers.end(), [id](const LayerEntry& e) { return e.id == id; });
  return it == layers.end() ? nullptr : &*it;
}
}  // namespace

int32_t SortingLayer::Define(const std::string& name) {
  auto& layers = Layers();
  for (const auto& entry : layers)
    if (entry.name == name) return entry.id;
  int32_t next = 0;
  // One above the highest id: with only "Default" (0) present, the first new layer gets 1.
  for (const auto& entry : layers) next = std::max(next, entry.id + 1);
  layers.push_back({next, name});
  return next;
}

int32_t SortingLayer::NameToID(const std::string& name) {
  for (const auto& entry : Layers())
    if (entry.name == name) return entry.id;
  return 0;
}

std::string SortingLayer::IDToName(int32_t id) {
  const LayerEntry* entry = FindById(id);
  return entry ? entry->name : std::string();
}

int32_t SortingLayer::GetLayerValueFromID(int32_t id) {
  const auto& layers = Layers();
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].id == id) return static_cast<int32_t>(i);
  // Ends after one more call because id 0 is in the list from the start; removing it would make
  // this recurse forever.
  return GetLayerValueFromID(0);
}

void Renderer::Serialize(FieldVisitor& v) {
  Component::Serialize(v);
  Field(v, "SortingLayerID", sortingLayerId_);
  Field(v, "SortingOrder", sortingOrder_);
}

}  // namespace Engine
