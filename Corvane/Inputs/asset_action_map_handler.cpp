/*
 * Finds the handler's map in an action asset and caches it together with the asset it came from. A
 * successful search writes the map's name and id back, so the next `ActionMap` call can match the
 * cache against them.
 */
#include "Corvane/Inputs/asset_action_map_handler.h"

#include "engine/core/field_visitor.h"

namespace Corvane::Inputs {

Engine::InputActionMap* AssetActionMapHandler::Cached() const {
  return _actionMapOwner ? _actionMap : nullptr;
}

Engine::InputActionMap* AssetActionMapHandler::ActionMap() {
  if (Engine::InputActionMap* map = Cached();
      map != nullptr && map->Name() == _actionMapName && map->Id() == _actionMapGuid)
    return map;
  LookUpActionMap();
  return Cached();
}

void AssetActionMapHandler::LookUpActionMap() {
  Engine::InputActionAsset* asset = _actions.Get();
  if (asset == nullptr) return;
  Engine::InputActionMap* found = nullptr;
  if (!_actionMapName.empty()) found = asset->FindActionMap(_actionMapName);
  // Covers a renamed map: the old name finds nothing, the id does, and the stored name is then
  // updated.
  if (found == nullptr) found = asset->FindActionMap(_actionMapGuid);
  if (found == nullptr) return;
  _actionMapName = found->Name();
  _actionMapGuid = found->Id();
  _actionMap = found;
  _actionMapOwner = asset;
}

void AssetActionMapHandler::OnValidate() {
  // `ActionMap` alone would keep a cached map that still matches, even after `_actions` was set to
  // another asset.
  LookUpActionMap();
  UpdateEvents();
}

void AssetActionMapHandler::Serialize(Engine::FieldVisitor& v) {
  ActionMapHandlerBase::Serialize(v);
  Engine::Field(v, "Actions", _actions);
  Engine::Field(v, "ActionMapName", _actionMapName);
  Engine::Field(v, "ActionMapGuid", _actionMapGuid);
}

}  // namespace Corvane::Inputs
