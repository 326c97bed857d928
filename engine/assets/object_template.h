#pragma once
/// An object template: an authored scene-object tree that the code copies into scenes.

#include <memory>
#include <string>

#include "engine/assets/data_asset.h"
#include "engine/core/scene_object.h"

namespace Engine {

class ObjectTemplate : public DataAsset {
 public:
  /// A template whose root object carries the same name.
  explicit ObjectTemplate(std::string name = "Template")
      : DataAsset(name), root_(SceneObject::CreateDetached(std::move(name))) {}

  /// Renames the template and its root object together.
  void SetName(std::string name) override {
    root_->SetName(name);
    DataAsset::SetName(std::move(name));
  }

  /// The tree to fill at authoring time; it never runs lifecycle hooks itself.
  [[nodiscard]] SceneObject* Root() const { return root_.get(); }

 private:
  std::unique_ptr<SceneObject> root_;
};

}  // namespace Engine
