/*
 * Finds one menu by a search rule when enabled and passes open, close and switch calls on to it.
 * Until a menu is set or found, those calls do nothing.
 */
#include "Corvane/UI/menu_finder.h"

#include "Corvane/utils.h"
#include "engine/core/field_visitor.h"

namespace Corvane::UI {

void MenuFinder::OnEnable() {
  if (Menu) return;
  // The first match wins; with none, `Menu` stays empty and the next enable searches again.
  for (MenuBase2* menu : Utils::FindObjectsOfTypeAtSceneAll<MenuBase2>()) {
    if (FindBy.Evaluate(menu)) {
      Menu = menu;
      return;
    }
  }
}

void MenuFinder::Switch() {
  if (MenuBase2* menu = Menu.Get()) menu->Switch();
}
void MenuFinder::Switch(bool animate) {
  if (MenuBase2* menu = Menu.Get()) menu->Switch(animate);
}
void MenuFinder::Open() {
  if (MenuBase2* menu = Menu.Get()) menu->Open();
}
void MenuFinder::Open(bool animate) {
  if (MenuBase2* menu = Menu.Get()) menu->Open(animate);
}
void MenuFinder::Close() {
  if (MenuBase2* menu = Menu.Get()) menu->Close();
}
void MenuFinder::Close(bool animate) {
  if (MenuBase2* menu = Menu.Get()) menu->Close(animate);
}

void MenuFinder::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Menu", Menu);
  Engine::Field(v, "FindBy", FindBy);
}

}  // namespace Corvane::UI
