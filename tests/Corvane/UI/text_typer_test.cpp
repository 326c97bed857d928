/*
 * Steps a typewriter component through frames and checks what its label shows and which events
 * fire. On activation the typer takes the label's text as its message and empties the label; after
 * an optional start delay each frame handles one UTF-16 unit until the message is complete. Start,
 * typed and complete events go into one journal, so their order can be compared as a whole. The
 * tests lay pauses, early finishing, re-enabling and outside edits over that run.
 */
#include "Corvane/UI/text_typer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless_runner.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text.h"

namespace {

using Entries = std::vector<std::string>;

/// A plain typer on a label holding `message`, its three events journaled with the label's
/// text at the time.
class TextTyper : public ::testing::Test {
 protected:
  TextTyper() { runner.CreateScene(); }

  Corvane::UI::TextTyperPlain* Make(const std::string& message, float startDelay = 0) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Tip");
    object->SetActive(false);
    label = object->AddComponent<Engine::Text>();
    // The message has to be on the label before activation, which is when the typer reads it.
    label->SetText(message);
    auto* typer = object->AddComponent<Corvane::UI::TextTyperPlain>();
    typer->TypeStartDelay = startDelay;
    typer->OnTypeStart.AddListener([this] { journal.push_back("start"); });
    // The label is read while the event fires, so an entry shows that the new character is already
    // written by then.
    typer->OnSymbolTyped.AddListener([this] { journal.push_back("typed " + label->GetText()); });
    typer->OnTypeComplete.AddListener([this] { journal.push_back("complete"); });
    object->SetActive(true);
    return typer;
  }

  Engine::HeadlessRunner runner;
  Engine::Text* label = nullptr;
  Entries journal;
};

// The plain use: enabled, it empties the label and types the message back, a character a frame.
TEST_F(TextTyper, TypesTheLabelsTextBackOneCharacterPerFrame) {
  Make("Lift");
  EXPECT_EQ(label->GetText(), "");
  runner.Step(3, 1.0f / 60);
  EXPECT_EQ(label->GetText(), "Lif");
  runner.Step(1, 1.0f / 60);
  EXPECT_EQ(journal,
            (Entries{"start", "typed L", "typed Li", "typed Lif", "typed Lift", "complete"}));
  runner.Step(5, 1.0f / 60);
  EXPECT_EQ(journal.size(), 6u);  // nothing more once complete
}

TEST_F(TextTyper, LongFramesStillTypeOnlyOneCharacterEach) {
  Make("abc");
  // A frame of 0.1 s is several times the pause of 0.0133 s per character, but the surplus is not
  // used to catch up.
  runner.Step(1, 0.1f);
  EXPECT_EQ(label->GetText(), "a");
  runner.Step(1, 0.1f);
  EXPECT_EQ(label->GetText(), "ab");
  runner.Step(1, 0.1f);
  EXPECT_EQ(journal.back(), "complete");
}

TEST_F(TextTyper, TheStartDelayEndsWithAFrameThatWritesNothing) {
  Make("ok", 0.5f);
  runner.Step(3, 0.2f);  // the delay's timer: 0.2, 0.4, 0.6
  EXPECT_EQ(label->GetText(), "");
  EXPECT_TRUE(journal.empty());
  // The third frame passed 0.5 s but only ended the delay; the start event and the first character
  // share this fourth frame.
  runner.Step(1, 0.2f);
  EXPECT_EQ(journal, (Entries{"start", "typed o"}));
}

TEST_F(TextTyper, APausedTyperStandsStillAndGoesOnWhereItWas) {
  auto* typer = Make("pause", 0.1f);
  runner.Step(1, 0.05f);  // half the delay
  typer->SetPause(true);
  // Ten paused frames last 0.5 s, five times the whole delay, so a timer that kept running would
  // have begun to type.
  runner.Step(10, 0.05f);
  EXPECT_EQ(label->GetText(), "");
  typer->SetPause(false);
  runner.Step(1, 0.05f);  // the frame the rest of the delay ends in writes nothing
  EXPECT_EQ(label->GetText(), "");
  runner.Step(2, 0.05f);
  EXPECT_EQ(label->GetText(), "pa");
  typer->SetPause(true);
  runner.Step(5, 0.05f);
  EXPECT_EQ(label->GetText(), "pa");
  typer->SetPause(false);
  runner.Step(3, 0.05f);
  EXPECT_EQ(label->GetText(), "pause");
  EXPECT_EQ(journal.back(), "complete");
}

TEST_F(TextTyper, FinishingAtOnceMidDelayWritesAllAndOnlyCompletes) {
  auto* typer = Make("Tap!", 1.0f);
  runner.Step(2, 0.1f);
  typer->TypeAllImmediately();
  EXPECT_EQ(label->GetText(), "Tap!");
  // The start event was still waiting for the delay, and finishing early skips it together with
  // the typed events.
  EXPECT_EQ(journal, (Entries{"complete"}));
  // Two more seconds go well past the delay of one, which shows that the interrupted run does not
  // start later.
  runner.Step(20, 0.1f);
  EXPECT_EQ(label->GetText(), "Tap!");
  EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TextTyper, AnEmptyLabelFiresNothingAndTakesTheStartDelay) {
  auto* typer = Make("", 0.75f);
  EXPECT_FLOAT_EQ(typer->ApproximateTime(), 0.75f);
  // Three seconds outlast the delay, and still not even the complete event fires for an empty
  // message.
  runner.Step(30, 0.1f);
  EXPECT_TRUE(journal.empty());
}

TEST_F(TextTyper, ApproximateTimeIsTheDelayAndAPausePerCharacter) {
  auto* typer = Make(std::string(100, 'x'), 1.0f);
  // 1.0 s of delay plus 100 characters at 0.0133 s each gives 2.33 s.
  EXPECT_NEAR(typer->ApproximateTime(), 2.33f, 1e-4f);
  // Counted in UTF-16 units: a Cyrillic letter is one, a character beyond the plane two.
  label->SetText("Жим\U0001F3CB");
  // The reset takes the label's new text as the message: three letters and one pair make the five
  // units counted below.
  typer->ResetTyper();
  EXPECT_NEAR(typer->ApproximateTime(), 1.0f + 5 * 0.0133f, 1e-5f);
}

TEST_F(TextTyper, ACharacterBeyondTheBasicPlaneAppearsWholeNeverHalf) {
  // Three visible characters but four UTF-16 units, so typing takes four frames.
  Make("a\U0001F3CBb");
  runner.Step(1, 1.0f / 60);
  EXPECT_EQ(label->GetText(), "a");
  runner.Step(1, 1.0f / 60);
  EXPECT_EQ(label->GetText(), "a");  // the first half writes no broken bytes
  runner.Step(1, 1.0f / 60);
  EXPECT_EQ(label->GetText(), "a\U0001F3CB");
  runner.Step(1, 1.0f / 60);
  EXPECT_EQ(label->GetText(), "a\U0001F3CBb");
  EXPECT_EQ(journal.back(), "complete");
}

TEST_F(TextTyper, TextWrittenBySomeoneElseStaysInFrontOfWhatFollows) {
  Make("xyz");
  runner.Step(1, 1.0f / 60);
  label->SetText(label->GetText() + "!");
  runner.Step(2, 1.0f / 60);
  // The typer appends to whatever the label holds and does not rewrite it from the message: "x!"
  // becomes "x!y", then "x!yz".
  EXPECT_EQ(label->GetText(), "x!yz");
}

TEST_F(TextTyper, EnablingAgainResumesOrRestartsByAutoReset) {
  auto* typer = Make("abcd");
  runner.Step(2, 1.0f / 60);
  // Without the reset, the position survives disabling: "ab" stays, the three disabled frames add
  // nothing, and the next enabled one types "c".
  typer->AutoResetOnEnable = false;
  typer->SetEnabled(false);
  runner.Step(3, 1.0f / 60);
  typer->SetEnabled(true);
  runner.Step(1, 1.0f / 60);
  EXPECT_EQ(label->GetText(), "abc");
  typer->AutoResetOnEnable = true;
  typer->SetEnabled(false);
  typer->SetEnabled(true);  // takes the partly typed "abc" as the new message
  EXPECT_EQ(typer->Message(), "abc");
  EXPECT_EQ(label->GetText(), "");
}

TEST_F(TextTyper, TheRichFormTypesIntoItsRichLabel) {
  Engine::SceneObject* object = Engine::SceneObject::Create("Rich");
  object->SetActive(false);
  auto* rich = object->AddComponent<Engine::RichTextLabel>();
  rich->SetText("<b>");
  auto* typer = object->AddComponent<Corvane::UI::TextTyperRich>();
  object->SetActive(true);
  EXPECT_EQ(typer->CachedText(), rich);
  // The tag counts as three ordinary characters and takes three frames; it is not skipped as
  // markup.
  runner.Step(3, 1.0f / 60);
  EXPECT_EQ(rich->GetText(), "<b>");
}

}  // namespace
