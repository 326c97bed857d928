#pragma once
/// Data assets: named records of designer-edited values that live for the whole run.

#include "engine/core/object.h"

namespace Engine {

class FieldVisitor;

class DataAsset : public Object {
 public:
  using Object::Object;
  /// The asset's serialized fields, in declaration order.
  virtual void Serialize(FieldVisitor& /*visitor*/) {}
};

}  // namespace Engine
