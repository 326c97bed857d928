/*
 * Colours the roster's portraits from the stored progression and lets the player wear the
 * character whose page is showing. An index in CharacterViews doubles as a scroll page number, so
 * Refresh and UseNewSkin both depend on the list following the page order. Both look progress up
 * by key and count a character as unlocked from 1.0.
 */
#include "TheGame/UI/characters_view.h"

#include <algorithm>

#include "TheGame/persistent_data_storage.h"
#include "engine/core/field_visitor.h"

namespace TheGame::UI {
namespace {

// Gives the first entry with this key, or null when there is none. The result points into
// Progression, so use it before that container changes.
const CharacterProgress* ProgressOf(const PersistentDataStorage& storage, CharacterKeys key) {
  const auto it = std::find_if(storage.Progression.begin(), storage.Progression.end(),
                               [key](const CharacterProgress& entry) { return entry.Key == key; });
  return it == storage.Progression.end() ? nullptr : &*it;
}

}  // namespace

void CharactersView::CharacterView::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "Key", Key);
  Engine::Field(v, "PortraitImage", PortraitImage);
}

void CharactersView::Refresh() {
  const PersistentDataStorage* storage = PersistentDataStorage::Instance();
  Engine::ScrollSnap& scroll = CharactersScroll.Required("CharactersView.CharactersScroll");
  for (std::size_t i = 0; i < CharacterViews.size(); ++i) {
    const CharacterView& view = CharacterViews[i];
    // When no view has the current key, StartingPage keeps its earlier value.
    if (view.Key == storage->CurrentCharacter()) scroll.StartingPage = static_cast<int32_t>(i);
    const CharacterProgress* progress = ProgressOf(*storage, view.Key);
    // A character without an entry has no progress at all: it shows locked.
    const bool unlocked = progress != nullptr && progress->Progress() >= 1.0f;
    if (Engine::Image* portrait = view.PortraitImage.Get())
      portrait->SetColor(unlocked ? Engine::Color{1, 1, 1, 1} : Engine::Color{0, 0, 0, 1});
  }
}

void CharactersView::UseNewSkin() {
  const int32_t page = CharactersScroll.Required("CharactersView.CharactersScroll").CurrentPage();
  // The range check comes before the cast to size_t, where -1 would turn into a huge index.
  if (page < 0 || page >= static_cast<int32_t>(CharacterViews.size())) return;
  const CharacterKeys key = CharacterViews[static_cast<std::size_t>(page)].Key;
  PersistentDataStorage* storage = PersistentDataStorage::Instance();
  const CharacterProgress* progress = ProgressOf(*storage, key);
  if (progress == nullptr || progress->Progress() < 1.0f) return;
  storage->SetCurrentCharacter(key);
  storage->SaveToFile(true);
}

void CharactersView::Serialize(Engine::FieldVisitor& v) {
  Engine::Field(v, "CharactersScroll", CharactersScroll);
  Engine::Field(v, "CharacterViews", CharacterViews);
}

}  // namespace TheGame::UI
