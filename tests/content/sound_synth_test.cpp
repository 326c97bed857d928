/*
 * Checks sounds that are computed from JSON recipes, first the synthesizer and then the shipped
 * set. The synthesizer tests pass small recipes straight to the render functions and compare
 * sample counts, peaks and seeds, so they need no runner. The game sound tests create a
 * `HeadlessRunner` before `LoadSounds`, because they read the load's errors from its log, and then
 * fetch clips by name, family or location.
 */
#include "content/sound_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/game_content.h"
#include "content/game_sounds.h"
#include "engine/backend/headless_runner.h"

namespace {

// The largest distance from zero on either side; an empty buffer gives 0.
float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

TEST(SoundSynth, RendersARecipeToItsLengthAndPeak) {
  const auto recipe = nlohmann::json::parse(R"({"seconds": 0.5, "peak": 0.4, "layers": [
      {"wave": "sine", "freq": [440, 220], "attack": 0.01, "release": 0.3},
      {"wave": "noise", "release": 0.1, "filter": {"type": "lowpass", "cutoff": 800}}]})");
  const std::vector<float> a = Content::RenderSound(recipe, 24000, 7);
  // Half a second at 24000 samples a second.
  ASSERT_EQ(a.size(), 12000u);
  EXPECT_FLOAT_EQ(Peak(a), 0.4f);
  EXPECT_EQ(a.back(), 0.0f);  // both layers have ended
  EXPECT_EQ(Content::RenderSound(recipe, 24000, 7), a);
  EXPECT_NE(Content::RenderSound(recipe, 24000, 8), a);  // the noise follows the seed
}

TEST(SoundSynth, AMalformedRecipeThrows) {
  // The first recipe lacks its length and the second has a word for a frequency. Both must surface
  // as the JSON library's own exception.
  EXPECT_THROW((void)Content::RenderSound(nlohmann::json::parse(R"({"layers": []})"), 24000, 1),
               nlohmann::json::exception);
  EXPECT_THROW(
      (void)Content::RenderSound(
          nlohmann::json::parse(R"({"seconds": 1, "layers": [{"freq": "high"}]})"), 24000, 1),
      nlohmann::json::exception);
}

TEST(SoundSynth, NamesNotes) {
  EXPECT_FLOAT_EQ(*Content::NoteFrequency("A4"), 440.0f);
  // Nine semitones below A4: 440 times 2 to the power of -9/12.
  EXPECT_NEAR(*Content::NoteFrequency("C4"), 261.63f, 0.01f);
  EXPECT_NEAR(*Content::NoteFrequency("F#2"), 92.50f, 0.01f);
  EXPECT_NEAR(*Content::NoteFrequency("Bb1"), 58.27f, 0.01f);
  // Among these are a missing octave, an unknown letter, a second digit, a lower-case letter and
  // the dot that marks an empty step in a track.
  for (const char* bad : {"", "A", "H2", "A#", "A44", "a4", "."})
    EXPECT_FALSE(Content::NoteFrequency(bad)) << bad;
}

TEST(SoundSynth, MusicLoopsOverItsStepsAtTheLocationsTempo) {
  const auto music = nlohmann::json::parse(R"({"bpm": 120, "steps": 16, "peak": 0.3, "tracks": [
      {"wave": "triangle", "notes": "C3 - . . E3 . . . G3 . . . C4 - - -", "release": 0.3},
      {"drum": "kick", "freq": [120, 40], "release": 0.2, "pattern": "x . . . x . . ."}]})");
  const auto plain = Content::RenderMusic(music, nlohmann::json::object(), 24000, 1);
  EXPECT_EQ(plain.size(), 48000u);  // 16 sixteenths at 120 bpm: two seconds
  EXPECT_FLOAT_EQ(Peak(plain), 0.3f);
  // The last note's tail wraps to the start, so the loop joins without a gap.
  EXPECT_NE(plain.front(), 0.0f);
  const auto faster = Content::RenderMusic(
      music, nlohmann::json::parse(R"({"bpm": 160, "transpose": 3})"), 24000, 1);
  // The location's 160 bpm replaces the recipe's 120: sixteen sixteenths last 1.5 seconds. The
  // transposition changes no length.
  EXPECT_EQ(faster.size(), 36000u);
}

TEST(GameSounds, EveryShippedRecipeRendersAndTheFamiliesHaveVariants) {
  Engine::HeadlessRunner runner;
  Content::LoadSounds(Content::DefaultFolder());
  EXPECT_TRUE(runner.Log().Errors().empty());
  for (const char* name : {"Thud", "Whoosh", "Tick", "Stop", "Tap", "Click", "Hover"}) {
    Engine::AudioClip* clip = Content::Sound(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_GT(clip->Frames(), 0u) << name;
    // Below full scale, so no sample reaches the limit.
    EXPECT_LT(Peak(*clip->Samples()), 1.0f) << name;
  }
  for (const char* family : {"Cheer", "Groan", "Footstep", "Clink", "Pop"})
    EXPECT_GE(Content::SoundFamily(family).size(), 2u) << family;
  for (int location = 0; location < 5; ++location) {
    Engine::AudioClip* music = Content::LocationMusic(location);
    ASSERT_NE(music, nullptr);
    EXPECT_GT(music->Length(), 5.0f);
    // The same pointer on the second call shows that the clip is kept.
    EXPECT_EQ(Content::LocationMusic(location), music);  // rendered once
  }
  EXPECT_NE(Content::LocationMusic(0)->Frames(), Content::LocationMusic(1)->Frames());
}

TEST(GameSounds, MissingRecipesLeaveTheGameSilentWithAnError) {
  Engine::HeadlessRunner runner;
  Content::LoadSounds(runner.DataFolder());
  // One error for the whole set, not one for each sound.
  EXPECT_EQ(runner.Log().Errors().size(), 1u);
  EXPECT_EQ(Content::Sound("Thud"), nullptr);
  EXPECT_EQ(Content::LocationMusic(0), nullptr);
}

}  // namespace
