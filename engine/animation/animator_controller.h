#pragma once
/// Animator controller assets: the state machine an animator plays.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/serialization/field_visitor.h"

namespace Engine {

enum class AnimatorControllerParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

/// A parameter the controller's transitions and blends read, with its starting value.
struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int32_t defaultInt = 0;
  bool defaultBool = false;

  void Serialize(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "type", type);
    Field(v, "defaultFloat", defaultFloat);
    Field(v, "defaultInt", defaultInt);
    Field(v, "defaultBool", defaultBool);
  }
};

/// The states, transitions and parameters of an animator, shared by every animator using it.
class AnimatorController : public DataAsset {
 public:
  using DataAsset::DataAsset;

  std::vector<AnimatorControllerParameter> Parameters;

  void Serialize(FieldVisitor& v) override { Field(v, "Parameters", Parameters); }
};

/// The rig description an animator maps its curves onto.
class Avatar : public DataAsset {
 public:
  using DataAsset::DataAsset;
};

}  // namespace Engine
