/*
 * Checks a two-bone chain solver by the geometry of its answer instead of by stored poses. Each
 * test passes root, mid, end and target positions and reads back the new mid and end plus a flag
 * telling whether the target was met. Reachable targets must leave both bone lengths and the bend
 * side unchanged. Targets too far away or too close must give the nearest pose the bones allow,
 * with the flag false.
 */
#include "engine/animation/two_bone_ik.h"

#include <gtest/gtest.h>

namespace {

using Engine::SolveTwoBoneIK;
using Engine::Vector2;

float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

class TwoBoneIK : public ::testing::Test {};

TEST_F(TwoBoneIK, EndReachesTheTargetWithBothBonesKeepingTheirLengths) {
  // Shoulder at the origin, elbow at (1, 0), hand at (2, 0); the target is above the elbow.
  const auto solution = SolveTwoBoneIK({0, 0}, {1, 0}, {2, 0}, {1, 1});
  EXPECT_TRUE(solution.reached);
  EXPECT_NEAR(solution.end.x, 1, 1e-5f);
  EXPECT_NEAR(solution.end.y, 1, 1e-5f);
  // The starting chain is straight and so has no bend side to keep, which is why just the lengths
  // are checked here.
  EXPECT_NEAR(Distance({0, 0}, solution.mid), 1, 1e-5f);
  EXPECT_NEAR(Distance(solution.mid, solution.end), 1, 1e-5f);
}

struct Reach {
  const char* name;
  Vector2 root, mid, end, target;
};

class TwoBoneIKReach : public ::testing::TestWithParam<Reach> {};

TEST_P(TwoBoneIKReach, ReachesKeepsLengthsAndKeepsTheBendSide) {
  const Reach& c = GetParam();
  const auto s = SolveTwoBoneIK(c.root, c.mid, c.end, c.target);
  EXPECT_TRUE(s.reached) << c.name;
  EXPECT_NEAR(Distance(s.end, c.target), 0, 1e-4f) << c.name;
  EXPECT_NEAR(Distance(c.root, s.mid), Distance(c.root, c.mid), 1e-4f) << c.name;
  EXPECT_NEAR(Distance(s.mid, s.end), Distance(c.mid, c.end), 1e-4f) << c.name;
  // The sign of the cross product tells which way the chain turns at the middle joint. In the
  // first row (1, 0) crossed with (0.5, 0.5) gives 0.5, a counter-clockwise bend; the second row
  // gives -0.5.
  const float bendBefore = Cross(c.mid - c.root, c.end - c.mid);
  const float bendAfter = Cross(s.mid - c.root, s.end - s.mid);
  // The product is positive when both bends have the same sign. A straight chain gives 0 and fails
  // too, so table rows need a real bend before and after.
  EXPECT_GT(bendBefore * bendAfter, 0) << c.name << ": the elbow flipped sides";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoBoneIKReach,
    ::testing::Values(Reach{"bent counter-clockwise", {0, 0}, {1, 0}, {1.5f, 0.5f}, {0.5f, 1.2f}},
                      Reach{"bent clockwise", {0, 0}, {1, 0}, {1.5f, -0.5f}, {0.5f, 1.2f}},
                      Reach{"unequal bones, off the origin", {3, 2}, {3, 4}, {2.5f, 4.5f}, {4, 3}},
                      Reach{"target behind the root", {0, 0}, {1, 0}, {1.8f, 0.3f}, {-1, -0.5f}}));

TEST_F(TwoBoneIK, UnreachableTargetStretchesTheChainStraightTowardsIt) {
  const auto s = SolveTwoBoneIK({0, 0}, {1, 0}, {1.5f, 0.5f}, {0, 10});
  EXPECT_FALSE(s.reached);
  // The lower bone is about 0.707 long, so the chain reaches about 1.707 at most, far short of the
  // target at distance 10.
  const float upper = 1, lower = Distance({1, 0}, {1.5f, 0.5f});
  EXPECT_NEAR(s.mid.x, 0, 1e-5f);
  EXPECT_NEAR(s.mid.y, upper, 1e-5f);
  EXPECT_NEAR(s.end.x, 0, 1e-5f);
  EXPECT_NEAR(s.end.y, upper + lower, 1e-5f);
}

TEST_F(TwoBoneIK, TargetInsideTheFoldedReachIsApproachedAsCloseAsTheBonesAllow) {
  // Upper 2, lower 1: the hand cannot come nearer the shoulder than 1.
  const auto s = SolveTwoBoneIK({0, 0}, {2, 0}, {2, 1}, {0.25f, 0});
  // The end can lie between 2 - 1 = 1 and 2 + 1 = 3 from the root. The target at 0.25 is inside
  // that ring, so the end stops at (1, 0), on the inner edge in the target's direction.
  EXPECT_FALSE(s.reached);
  EXPECT_NEAR(s.end.x, 1, 1e-5f);
  EXPECT_NEAR(s.end.y, 0, 1e-5f);
  EXPECT_NEAR(Distance(s.mid, s.end), 1, 1e-5f);
}

}  // namespace
