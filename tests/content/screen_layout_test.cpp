// Every screen's texts fit their boxes, and the boxes the screen, in every language on a
// desktop, a phone held upright and a wide phone on its side.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvane/UI/menu_base2.h"
#include "Corvane/localization.h"
#include "TheGame/application_settings.h"
#include "TheGame/persistent_data_storage.h"
#include "content/game_content.h"
#include "content/level_scene.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

using Corvane::Localization;
using Languages = Localization::Languages;

struct Layout {
  Languages language;
  int width;
  int height;
};

std::string Describe(const Layout& c) {
  return Localization::LanguageName(c.language) + "_" + std::to_string(c.width) + "x" +
         std::to_string(c.height);
}

/// Where a text sits, for the failure message.
std::string PathOf(const Engine::Transform* t) {
  std::string path;
  for (; t != nullptr; t = t->Parent()) path = "/" + t->GetSceneObject()->Name() + path;
  return path;
}

/// The widest word of `text` on one line, in the text's own type; CJK text breaks anywhere.
float WidestWord(const Engine::TextGraphic& text) {
  float widest = 0;
  std::istringstream words(text.PlainText());
  for (std::string word; words >> word;) {
    Engine::SceneObject* probe = Engine::SceneObject::Create("Probe");
    probe->AddComponent<Engine::RectTransform>()->SetSizeDelta({10000, 1000});
    auto* measure = probe->AddComponent<Engine::Text>();
    measure->SetFontSize(text.FontSize());
    measure->SetFontStyle(text.GetFontStyle());
    measure->SetFont(text.Font());
    measure->SetWrapText(false);
    measure->SetText(word);
    widest = std::max(widest, measure->PreferredSize().x);
    Engine::DestroyImmediate(probe);
  }
  return widest;
}

bool IsCjk(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0xE3 && c <= 0xE9) return true;  // lead bytes of the CJK blocks
  return false;
}

class ScreenLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(ScreenLayout, EveryTextFitsItsBoxOnScreen) {
  const Layout& c = GetParam();
  Engine::HeadlessRunner runner(Engine::HeadlessOptions{.width = c.width, .height = c.height});
  ASSERT_TRUE(Content::Load(Content::DefaultFolder()));
  TheGame::PersistentDataStorage::Instance()->Reset();
  TheGame::ApplicationSettings::Instance()->SetLanguage(c.language);
  runner.CreateScene("Level");
  (void)Content::BuildLevelScene(*Engine::SceneManager::GetActiveScene());
  runner.Step(2);
  // Every screen at once, opened all the way: a screen that pops in is smaller while closed,
  // so one measured unopened can hide a panel taller than the screen.
  Engine::SceneObject* canvas = nullptr;
  for (Engine::SceneObject* root : Engine::SceneManager::GetActiveScene()->GetRootObjects())
    if (root->Name() == "Canvas") canvas = root;
  ASSERT_NE(canvas, nullptr);
  const auto menus = canvas->GetComponentsInChildren<Corvane::UI::MenuBase2>(true);
  for (auto* menu : menus) menu->Open(false);
  runner.Step(60, 0.1f);  // past the longest start delay
  for (auto* menu : menus) {
    ASSERT_EQ(menu->CurrentState(), Corvane::UI::MenuBase2::MenuStates::Opened)
        << menu->GetSceneObject()->Name();
    ASSERT_TRUE(menu->GetSceneObject()->ActiveInHierarchy()) << menu->GetSceneObject()->Name();
  }

  int checked = 0;
  for (auto* text : canvas->GetComponentsInChildren<Engine::TextGraphic>()) {
    const std::string shown = text->PlainText();
    if (shown.empty()) continue;
    ++checked;
    const Engine::RectTransform* rect = text->GetComponent<Engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    const std::string where = PathOf(text->GetTransform()) + " \"" + shown + "\"";
    const Engine::Vector2 box = rect->Rect().Size();
    EXPECT_LE(text->PreferredSize().y, box.y + 0.5f) << where << ": too many lines";
    if (!IsCjk(shown)) {
      EXPECT_LE(WidestWord(*text), box.x + 0.5f) << where << ": a word is cut";
    }
    // The screens centre their texts: the drawn text is the preferred size around the centre.
    const Engine::LayoutRect screen = rect->ScreenRect();
    const float scale = box.x > 0 ? screen.width / box.x : 1;
    const Engine::Vector2 drawn{std::min(text->PreferredSize().x, box.x) * scale,
                                std::min(text->PreferredSize().y, box.y) * scale};
    const Engine::Vector2 centre = screen.Center();
    EXPECT_GE(centre.x - drawn.x / 2, -0.5f) << where << ": off the screen";
    EXPECT_LE(centre.x + drawn.x / 2, static_cast<float>(c.width) + 0.5f) << where;
    EXPECT_GE(centre.y - drawn.y / 2, -0.5f) << where;
    EXPECT_LE(centre.y + drawn.y / 2, static_cast<float>(c.height) + 0.5f) << where;
  }
  EXPECT_GT(checked, 20);
}

std::vector<Layout> EveryLayout() {
  std::vector<Layout> layouts;
  for (Languages lang : Localization::AllLanguages)
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{2340, 1080}})
      layouts.push_back({lang, w, h});
  return layouts;
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenLayout, ::testing::ValuesIn(EveryLayout()),
                         [](const auto& info) { return Describe(info.param); });

}  // namespace
