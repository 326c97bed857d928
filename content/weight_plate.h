#pragma once
/// A weight plate on the barbell: how heavy it is and how it looks.

#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"

namespace Content {

class WeightPlate : public Engine::Component {
 public:
  float Kilograms = 20;
  /// Diameter and thickness in world units.
  float Diameter = 0.45f;
  float Thickness = 0.06f;
  Engine::Color Tint = Engine::Color::White();

  void Serialize(Engine::FieldVisitor& v) override {
    Engine::Field(v, "Kilograms", Kilograms);
    Engine::Field(v, "Diameter", Diameter);
    Engine::Field(v, "Thickness", Thickness);
    Engine::Field(v, "Tint", Tint);
  }
};

/// The look of a location's scenery.
class Scenery : public Engine::Component {
 public:
  std::string Theme;
  Engine::Color Ground = Engine::Color::White();
  Engine::Color Backdrop = Engine::Color::White();

  void Serialize(Engine::FieldVisitor& v) override {
    Engine::Field(v, "Theme", Theme);
    Engine::Field(v, "Ground", Ground);
    Engine::Field(v, "Backdrop", Backdrop);
  }
};

}  // namespace Content
