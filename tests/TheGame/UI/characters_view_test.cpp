/*
 * Checks the roster that lets the player page through characters and wear an unlocked one. `Make`
 * builds a snapping scroll with five pages in key order, so page number, `CharacterViews` index
 * and character key coincide. The tests set progress and worn character before enabling, then move
 * to a page and call `UseNewSkin`. The outcome is read from the storage, its change event and the
 * save file on disk.
 */
#include "TheGame/UI/characters_view.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "progress_views.h"

#include "engine/core/scene_object.h"
#include "engine/serialization/save_writer.h"
#include "engine/ui/rect_transform.h"

namespace {

using TheGame::CharacterKeys;

class CharactersView : public test::ProgressViews {
 protected:
  CharactersView() { Author({6, 6, 6, 6, 6}); }

  /// A roster of the five characters in key order, one page each.
  TheGame::UI::CharactersView* Make() {
    Engine::SceneObject* object = Engine::SceneObject::Create("Roster");
    // The viewport has the same 100 by 100 size as each page, so one page fills it.
    object->AddComponent<Engine::RectTransform>()->SetSizeDelta({100, 100});
    // Activated only after the list below is complete, because enabling colours the portraits and
    // picks the starting page.
    object->SetActive(false);
    auto* view = object->AddComponent<TheGame::UI::CharactersView>();
    view->CharactersScroll = object->AddComponent<Engine::ScrollSnap>();
    Engine::SceneObject* pages = Engine::SceneObject::Create("Pages", object->GetTransform());
    pages->AddComponent<Engine::RectTransform>();
    for (int i = 0; i < 5; ++i) {
      Engine::SceneObject* page = Engine::SceneObject::Create("Page", pages->GetTransform());
      page->AddComponent<Engine::RectTransform>()->SetSizeDelta({100, 100});
      view->CharacterViews.push_back(
          {static_cast<CharacterKeys>(i), page->AddComponent<Engine::Image>()});
    }
    object->SetActive(true);
    return view;
  }

  /// The progress file, once the save writer has put every queued save on disk.
  [[nodiscard]] std::filesystem::path SavedFile() const {
    // Saves are queued, so without the flush a test could find no file merely because the write
    // was still pending.
    Engine::SaveWriter::Flush();
    return runner.DataFolder() / TheGame::PersistentDataStorage::FileName;
  }
};

// The plain use: the list starts at the worn character; locked portraits are black.
TEST_F(CharactersView, StartsAtTheWornCharacterAndBlacksOutTheLocked) {
  Unlocks({1.0f, 1.0f, 0.5f, 0.0f, 0.0f});
  // This character's key is 1, hence the starting page 1 expected below.
  storage->SetCurrentCharacter(CharacterKeys::Woman);
  TheGame::UI::CharactersView* view = Make();
  EXPECT_EQ(view->CharactersScroll->StartingPage, 1);
  // Opaque white leaves a portrait as drawn and opaque black turns it into a silhouette. Half
  // progress is treated just like none.
  const Engine::Color expected[] = {
      {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(view->CharacterViews[i].PortraitImage->GetColor(), expected[i]) << "page " << i;
  // The starting page becomes the current page only after a frame, which is why the tests below
  // also step before calling `GoToPage`.
  runner.Step();
  EXPECT_EQ(view->CharactersScroll->CurrentPage(), 1);
}

TEST_F(CharactersView, UseNewSkinOnALockedPageChangesAndSavesNothing) {
  Unlocks({1.0f, 0.9f});
  TheGame::UI::CharactersView* view = Make();
  runner.Step();
  view->CharactersScroll->GoToPage(1);
  view->UseNewSkin();
  // Page 1 is at 0.9 and thus locked, so the character worn since the storage was reset stays on.
  EXPECT_EQ(storage->CurrentCharacter(), CharacterKeys::Thinman);
  EXPECT_FALSE(std::filesystem::exists(SavedFile()));
}

TEST_F(CharactersView, UseNewSkinWearsAnUnlockedPageAndSaves) {
  Unlocks({1.0f, 1.0f, 1.0f});
  TheGame::UI::CharactersView* view = Make();
  runner.Step();
  int announced = 0;
  storage->OnCurrentCharacterChange.AddListener([&](CharacterKeys) { ++announced; });
  view->CharactersScroll->GoToPage(2);
  view->UseNewSkin();
  EXPECT_EQ(storage->CurrentCharacter(), CharacterKeys::Blackman);
  EXPECT_EQ(announced, 1);
  ASSERT_TRUE(std::filesystem::exists(SavedFile()));

  // Deletes the first save, so that the file found afterwards can only come from the second call.
  std::filesystem::remove(SavedFile());
  view->UseNewSkin();  // already worn: saved again, not announced
  EXPECT_EQ(announced, 1);
  EXPECT_TRUE(std::filesystem::exists(SavedFile()));
}

TEST_F(CharactersView, APortraitWithoutProgressShowsLockedAndCannotBeWorn) {
  Unlocks({1, 1, 1, 1, 1});
  // The view still lists five portraits against four entries, so it has to cope with a key that
  // has no progress.
  storage->Progression.pop_back();  // Strongman has no entry
  TheGame::UI::CharactersView* view = Make();
  EXPECT_EQ(view->CharacterViews[4].PortraitImage->GetColor(), (Engine::Color{0, 0, 0, 1}));
  runner.Step();
  view->CharactersScroll->GoToPage(4);
  view->UseNewSkin();
  EXPECT_EQ(storage->CurrentCharacter(), CharacterKeys::Thinman);
}

}  // namespace
