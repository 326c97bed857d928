#pragma once
/// Renderers: components that the cameras draw. Drawing order is by sorting layer (in the
/// order the layers were defined), then by the order within the layer, lower first.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

/// The project's sorting layers. "Default" (id 0) always exists and comes first.
class SortingLayer {
 public:
  /// Adds a layer after the existing ones, or returns the id of the one already named so.
  static int32_t Define(const std::string& name);
  /// The layer's id, or 0 ("Default") for a name that is not defined.
  [[nodiscard]] static int32_t NameToID(const std::string& name);
  /// The layer's name, or "" for an id that is not defined.
  [[nodiscard]] static std::string IDToName(int32_t id);
  /// Position of the layer in the drawing order (0 first); unknown ids sort as "Default".
  [[nodiscard]] static int32_t GetLayerValueFromID(int32_t id);
};

class DrawContext;

class Renderer : public Component {
 public:
  Renderer();
  /// A copy is a new renderer: it draws after every renderer made before it.
  Renderer(const Renderer& other);
  ~Renderer() override;

  /// Draws into a camera's view; the cameras call it in drawing order.
  virtual void Draw(DrawContext& /*context*/) {}
  /// The world box (x and y) that drawing stays inside; false when the renderer cannot tell,
  /// and then it is always drawn. Cameras skip renderers whose box is outside their view.
  [[nodiscard]] virtual bool WorldBounds(Vector2& /*min*/, Vector2& /*max*/) const { return false; }
  /// The target rows (half-open) that drawing paints over with opaque pixels from edge to
  /// edge; false when there are none. Cameras do not paint their background there.
  [[nodiscard]] virtual bool OpaqueRows(const DrawContext& /*context*/, int& /*rowBegin*/,
                                        int& /*rowEnd*/) const {
    return false;
  }
  /// Breaks ties of sorting layer and order: renderers made earlier draw first.
  [[nodiscard]] uint64_t CreationIndex() const { return creationIndex_; }
  /// Every renderer that exists, active or not, in creation order.
  [[nodiscard]] static std::span<Renderer* const> All();

  [[nodiscard]] int32_t SortingLayerID() const { return sortingLayerId_; }
  void SetSortingLayerID(int32_t id) { sortingLayerId_ = id; }
  [[nodiscard]] std::string SortingLayerName() const {
    return SortingLayer::IDToName(sortingLayerId_);
  }
  /// An undefined name puts the renderer on "Default".
  void SetSortingLayerName(const std::string& name) {
    sortingLayerId_ = SortingLayer::NameToID(name);
  }
  [[nodiscard]] int32_t SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int32_t order) { sortingOrder_ = order; }

  void Serialize(FieldVisitor& v) override;

 private:
  int32_t sortingLayerId_ = 0;
  int32_t sortingOrder_ = 0;
  uint64_t creationIndex_ = 0;
};

}  // namespace Engine
