#pragma once
/// `MenuFinder`: drives a menu that a scene or object template cannot refer to directly, found
/// at run time by a search rule.

#include "Corvane/UI/menu_base2.h"
#include "Corvane/UI/menu_methods.h"
#include "Corvane/component_search_rule.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Corvane::UI {

/// Forwards the six menu operations to `Menu`; each does nothing while `Menu` is empty.
class MenuFinder : public Engine::Component, public IMenuMethods {
 public:
  Engine::Ref<MenuBase2> Menu;  ///< filled at run time. `ReadOnlyAttribute`
  ComponentSearchRule FindBy;   ///< editor-set; picks the menu

  /// When `Menu` is empty: the first loaded menu, active or not, that `FindBy` accepts. A found
  /// menu stays for the finder's life; a menu set in the editor is never searched for.
  void OnEnable() override;

  void Switch() override;
  void Switch(bool animate) override;
  void Open() override;
  void Open(bool animate) override;
  void Close() override;
  void Close(bool animate) override;

  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace Corvane::UI
