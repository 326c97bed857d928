#pragma once
/// `CharactersView`: the roster of character portraits, one page each in a scroll-snap list;
/// locked characters show black, unlocked ones in their own colours.

#include <vector>

#include "TheGame/keys.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_snap.h"

namespace TheGame::UI {

class CharactersView : public Engine::Component {
 public:
  /// One page of the list.
  struct CharacterView {
    CharacterKeys Key = CharacterKeys::Thinman;
    Engine::Ref<Engine::Image> PortraitImage;
    void Serialize(Engine::FieldVisitor& v);
  };

  Engine::Ref<Engine::ScrollSnap> CharactersScroll;
  /// The portraits, in the order of the list's pages.
  std::vector<CharacterView> CharacterViews;

  /// Starts the list at the worn character's page and colours each portrait by its lock.
  void Refresh();
  /// Wears the character of the current page when it is unlocked, and saves the progress (also
  /// when it was worn already). A locked page, a page without a portrait or a portrait whose
  /// character has no progress entry changes and saves nothing.
  void UseNewSkin();
  void OnEnable() override { Refresh(); }
  void Serialize(Engine::FieldVisitor& v) override;
};

}  // namespace TheGame::UI
