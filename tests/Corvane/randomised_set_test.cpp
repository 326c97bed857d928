/*
 * Checks how a weighted set chooses values: entries flagged as always given come first, then the
 * selection mode decides how many draws are made among the rest. Make builds a set, and
 * StubGenerator replaces the random source, so that a test can place a draw at a chosen point of
 * the range and see which range was asked for. The other tests use the default source, mostly
 * where the result does not depend on the draw. Values are pointers, so results are compared by
 * address and null can be an entry.
 */
#include "Corvane/randomised_set.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using Mode = Corvane::RandomValueSelectionMode;
using Set = Corvane::RandomisedSet<const int*>;

const int A = 1, B = 2, C = 3;

/// Hands out the given fractions of each range in turn, recording the ranges asked for.
struct StubGenerator {
  std::deque<float> fractions;
  std::vector<float> totals;
  // The returned function keeps a pointer to this stub, so the stub must outlive it.
  Set::Generator Get() {
    return [this](float min, float max) {
      totals.push_back(max);
      // Once the queue is empty, draws fall on the lower end of the range.
      const float f = fractions.empty() ? 0 : fractions.front();
      if (!fractions.empty()) fractions.pop_front();
      return min + (max - min) * f;
    };
  }
};

Set Make(Mode mode, std::vector<Corvane::RandomisedSetEntry<const int*>> values, int rounds = 0) {
  Set set;
  set.SelectionMode = mode;
  set.SelectionRounds = rounds;
  set.Values = std::move(values);
  return set;
}

// The plain use: one weighted draw after the always-entries.
TEST(RandomisedSet, SingleGivesTheAlwaysValuesThenOneWeightedDraw) {
  const Set set = Make(Mode::Single, {{&A, true, 0}, {&B, false, 1}, {&C, false, 3}});
  StubGenerator stub;
  stub.fractions = {0.2f};  // 0.8 of a total of 4: inside B's share
  EXPECT_EQ(set.SelectRandomValues(stub.Get()), (std::vector<const int*>{&A, &B}));
  EXPECT_EQ(stub.totals, std::vector<float>{4});
  stub.fractions = {0.5f};  // 2.0: past B, inside C's share
  EXPECT_EQ(set.SelectRandomValues(stub.Get()), (std::vector<const int*>{&A, &C}));
}

TEST(RandomisedSet, SingleDrawsEachCandidateByItsWeight) {
  const Set set = Make(Mode::Single, {{&B, false, 1}, {&C, false, 3}});
  // The fixed seed makes the run repeatable. C holds 3 of the total weight of 4, hence the
  // expected share of 0.75.
  Engine::Random::InitState(11);
  int c = 0;
  for (int i = 0; i < 4000; ++i) c += set.SelectRandomValues()[0] == &C;
  EXPECT_NEAR(c / 4000.0, 0.75, 0.03);
}

TEST(RandomisedSet, TheClosedRangeEndsPickTheFirstAndTheLastEntry) {
  const Set set = Make(Mode::Single, {{&A, false, 1}, {&B, false, 1}, {&C, false, 2}});
  StubGenerator stub;
  // These draws land on 0 and on the full total of 4. The second must still pick C, so a draw
  // equal to the total counts as inside the last share.
  stub.fractions = {0.0f, 1.0f};
  EXPECT_EQ(set.SelectRandomValues(stub.Get()), std::vector<const int*>{&A});
  EXPECT_EQ(set.SelectRandomValues(stub.Get()), std::vector<const int*>{&C});
}

TEST(RandomisedSet, AnEmptySetYieldsNothingInEveryMode) {
  // The last mode is no member of the enumeration; with no entries it is not an error.
  for (Mode mode : {Mode::Single, Mode::Every, Mode::SeveralWithRepeats, Mode::SeveralWithNoRepeats,
                    static_cast<Mode>(9)})
    EXPECT_TRUE(Make(mode, {}, 3).SelectRandomValues().empty());
}

TEST(RandomisedSet, EveryGivesEachValueInOrderSkippingNulls) {
  // This mode ignores both the flag and the weight: C has weight 0 and is still given, while the
  // null is left out although it is flagged.
  const Set set = Make(Mode::Every, {{&C, false, 0}, {nullptr, true, 5}, {&A, true, 1}});
  EXPECT_EQ(set.SelectRandomValues(), (std::vector<const int*>{&C, &A}));
}

TEST(RandomisedSet, WithNoRepeatsDrawsEachCandidateOnceAtMost) {
  const Set set = Make(Mode::SeveralWithNoRepeats, {{&A, false, 1}, {&B, false, 1}}, 5);
  StubGenerator stub;
  // The first draw is 0.9 of 2, so 1.8, past A's share and inside B's. B then drops out and A is
  // left with a total of 1. The five rounds end after two draws because no candidate remains.
  stub.fractions = {0.9f, 0.0f};
  EXPECT_EQ(set.SelectRandomValues(stub.Get()), (std::vector<const int*>{&B, &A}));
  EXPECT_EQ(stub.totals, (std::vector<float>{2, 1}));  // the weights are summed afresh
}

TEST(RandomisedSet, WithRepeatsDrawsItsRounds) {
  const Set one = Make(Mode::SeveralWithRepeats, {{&A, false, 1}}, 3);
  EXPECT_EQ(one.SelectRandomValues(), (std::vector<const int*>{&A, &A, &A}));
  const Set none = Make(Mode::SeveralWithRepeats, {{&A, true, 0}, {&B, false, 1}}, 0);
  EXPECT_EQ(none.SelectRandomValues(), std::vector<const int*>{&A});
}

TEST(RandomisedSet, NullsCountAsAlwaysValuesButNotAsDraws) {
  // The flagged null appears once in the result, while the two rounds that draw the other null add
  // nothing.
  const Set set = Make(Mode::SeveralWithRepeats, {{nullptr, true, 0}, {nullptr, false, 1}}, 2);
  EXPECT_EQ(set.SelectRandomValues(), std::vector<const int*>{nullptr});
}

TEST(RandomisedSet, ZeroWeightsAlwaysGiveTheFirstCandidate) {
  // The total is 0, so the draw can only be 0, and the first candidate takes it.
  const Set set = Make(Mode::Single, {{&B, false, 0}, {&C, false, 0}});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(set.SelectRandomValues(), std::vector<const int*>{&B});
}

TEST(RandomisedSet, OnlyAlwaysEntriesNeverLookAtTheMode) {
  const Set set = Make(static_cast<Mode>(42), {{&A, true, 0}, {nullptr, true, 0}});
  EXPECT_EQ(set.SelectRandomValues(), (std::vector<const int*>{&A, nullptr}));
}

TEST(RandomisedSet, AnUnknownModeOrAWalkThatFindsNothingFails) {
  const char* text = "Unexpected behaviour during selection from RandomisedSet";
  const auto expectFailure = [&](const Set& set, Set::Generator random) {
    try {
      (void)set.SelectRandomValues(random);
      ADD_FAILURE() << "no exception";
    } catch (const Engine::Exception& e) {
      EXPECT_STREQ(e.what(), text);
    }
  };
  // For a total of 1 this gives 1.5, so the walk over the weights ends without reaching an entry.
  const auto top = [](float, float max) { return max * 1.5f; };  // past the total
  expectFailure(Make(static_cast<Mode>(7), {{&A, false, 1}}), top);
  expectFailure(Make(Mode::Single, {{&A, false, 1}}), top);
  // Comparisons with NaN are false, so no entry is picked even by a draw at the lower end.
  expectFailure(Make(Mode::Single, {{&A, false, std::nanf("")}}),
                [](float min, float) { return min; });
}

}  // namespace
