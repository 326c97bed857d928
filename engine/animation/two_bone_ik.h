#pragma once
/// Two-bone IK in the plane: where the middle and end joints of a chain (shoulder, elbow, hand)
/// go so that the end reaches a target while both bones keep their lengths.

#include "engine/core/math.h"

namespace Engine {

struct TwoBoneIKSolution {
  Vector2 mid;
  Vector2 end;
  /// The target was within reach; otherwise the chain points straight at it, as far as it goes.
  bool reached = false;
};

/// Solves the chain `root`-`mid`-`end` for `target`. The middle joint keeps bending to the side
/// it bends to now (counter-clockwise when the chain is straight). A target nearer the root than
/// the bones allow is approached as closely as they can fold.
[[nodiscard]] TwoBoneIKSolution SolveTwoBoneIK(Vector2 root, Vector2 mid, Vector2 end,
                                               Vector2 target);

}  // namespace Engine
