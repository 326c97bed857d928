#pragma once
/// `AssetActionMapHandler`: an action-map handler whose map lives in a shared action asset,
/// found by name or, failing that, by id.

#include <string>

#include "Corvane/Inputs/action_map_handler_base.h"
#include "engine/core/object.h"

namespace Corvane::Inputs {

class AssetActionMapHandler : public ActionMapHandlerBase {
 public:
  [[nodiscard]] Engine::InputActionAsset* Actions() const { return _actions.Get(); }
  [[nodiscard]] const std::string& ActionMapName() const { return _actionMapName; }
  [[nodiscard]] const std::string& ActionMapGuid() const { return _actionMapGuid; }
  /// Authoring: the asset and the wanted map's name or id text.
  void SetActions(Engine::InputActionAsset* asset) { _actions = asset; }
  void SetActionMapName(std::string name) { _actionMapName = std::move(name); }
  void SetActionMapGuid(std::string guid) { _actionMapGuid = std::move(guid); }

  /// The cached map while its name and id still match; otherwise looked up again (and, when
  /// nothing is found, whatever was cached before).
  Engine::InputActionMap* ActionMap() override;
  /// Looks the map up, then brings the event lists in step.
  void OnValidate() override;
  void Serialize(Engine::FieldVisitor& v) override;

 private:
  void LookUpActionMap();
  [[nodiscard]] Engine::InputActionMap* Cached() const;

  Engine::Ref<Engine::InputActionAsset> _actions;
  std::string _actionMapName;
  std::string _actionMapGuid;
  // The map belongs to the asset: it is only used while the asset it came from lives.
  Engine::InputActionMap* _actionMap = nullptr;
  Engine::Ref<Engine::InputActionAsset> _actionMapOwner;
};

}  // namespace Corvane::Inputs
