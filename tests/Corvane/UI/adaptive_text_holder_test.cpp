/*
 * Checks how a text holder finds the text component it writes to, and what it does when there is
 * none. Small concrete holders are put on scene objects; creation looks for a text of the holder's
 * kind on the same object unless one is set already, and Reset looks again regardless. Text and
 * SetText then go through that cached component.
 */
#include "Corvane/UI/adaptive_text_holder.h"

#include <string>

#include <gtest/gtest.h>

#include "Corvane/exceptions.h"
#include "engine/backend/headless_runner.h"
#include "engine/core/exceptions.h"
#include "engine/core/lifetime.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text.h"

namespace {

// The shared holder part over the bare base: what the concrete widgets add to it.
class RichHolder : public Corvane::UI::RichTextHolder<Corvane::UI::AdaptiveTextHolder> {};
class PlainHolder : public Corvane::UI::PlainTextHolder<Corvane::UI::AdaptiveTextHolder> {};

// Implements the pure text access but builds on neither the rich nor the plain part, so the base
// cannot tell which kind of text to look for.
class NeitherHolder : public Corvane::UI::AdaptiveTextHolder {
 public:
  [[nodiscard]] std::string Text() const override { return {}; }
  void SetText(const std::string&) override {}
};

class AdaptiveTextHolder : public ::testing::Test {
 protected:
  AdaptiveTextHolder() { runner.CreateScene(); }
  Engine::HeadlessRunner runner;
};

// The plain use: a holder finds its kind of text on its object and writes through it.
TEST_F(AdaptiveTextHolder, EachKindFindsItsOwnTextAtCreation) {
  Engine::SceneObject* object = Engine::SceneObject::Create("Label");
  auto* rich = object->AddComponent<Engine::RichTextLabel>();
  auto* plain = object->AddComponent<Engine::Text>();
  // The texts are added before the holders because the object is active, so the search runs as
  // soon as a holder is added.
  auto* richHolder = object->AddComponent<RichHolder>();
  auto* plainHolder = object->AddComponent<PlainHolder>();
  EXPECT_EQ(richHolder->CachedText(), rich);
  EXPECT_EQ(plainHolder->CachedText(), plain);
  richHolder->SetText("<b>7</b>");
  EXPECT_EQ(rich->GetText(), "<b>7</b>");
  EXPECT_EQ(richHolder->Text(), "<b>7</b>");
}

TEST_F(AdaptiveTextHolder, ATextSetAtAuthoringStaysAtCreationButNotOnReset) {
  Engine::SceneObject* elsewhere = Engine::SceneObject::Create("Elsewhere");
  auto* authored = elsewhere->AddComponent<Engine::Text>();
  Engine::SceneObject* object = Engine::SceneObject::Create("Holder");
  // Creation waits until the object is activated, which leaves time to set a text from another
  // object first.
  object->SetActive(false);
  auto* own = object->AddComponent<Engine::Text>();
  auto* holder = object->AddComponent<PlainHolder>();
  holder->SetCachedText(authored);
  object->SetActive(true);  // creation
  EXPECT_EQ(holder->CachedText(), authored);
  // Reset does not respect the earlier choice: it searches the holder's own object and replaces
  // the authored text.
  holder->Reset();
  EXPECT_EQ(holder->CachedText(), own);
}

TEST_F(AdaptiveTextHolder, ResetWithoutATextOfItsKindLeavesItEmpty) {
  Engine::SceneObject* object = Engine::SceneObject::Create("Holder");
  object->AddComponent<Engine::Text>();  // plain, but the holder wants rich
  auto* holder = object->AddComponent<RichHolder>();
  EXPECT_EQ(holder->CachedText(), nullptr);
  holder->Reset();
  EXPECT_EQ(holder->CachedText(), nullptr);
}

TEST_F(AdaptiveTextHolder, AHolderWhoseTextIsGoneReadsEmptyAndWritesNothing) {
  Engine::SceneObject* object = Engine::SceneObject::Create("Holder");
  auto* plain = object->AddComponent<Engine::Text>();
  auto* holder = object->AddComponent<PlainHolder>();
  holder->SetText("12");
  ASSERT_EQ(holder->Text(), "12");
  Engine::DestroyImmediate(plain);
  // The cached text reads as null once the component is destroyed, so the holder must check it
  // before each use.
  EXPECT_EQ(holder->CachedText(), nullptr);
  EXPECT_EQ(holder->Text(), "");
  holder->SetText("13");  // nothing to write into, and no crash
  EXPECT_EQ(holder->Text(), "");
}

TEST_F(AdaptiveTextHolder, AHolderOfNeitherKindThrowsAtCreationAndOnReset) {
  Engine::SceneObject* object = Engine::SceneObject::Create("Holder");
  // Kept inactive, so that creation does not throw inside AddComponent, outside the try block
  // below.
  object->SetActive(false);
  auto* holder = object->AddComponent<NeitherHolder>();
  try {
    holder->Reset();
    FAIL() << "Reset accepted a holder of neither kind";
  } catch (const Engine::Exception& e) {
    EXPECT_STREQ(e.what(), Corvane::Exceptions::AdaptiveTextHolderExpected);
  }
  // Called directly, since the object is never activated and creation would not run by itself.
  EXPECT_THROW(holder->Awake(), Engine::Exception);
}

}  // namespace
