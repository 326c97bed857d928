#include "engine/animation/two_bone_ik.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

constexpr float kEpsilon = 1e-6f;

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

Vector2 Rotated(Vector2 v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

TwoBoneIKSolution SolveTwoBoneIK(Vector2 root, Vector2 mid, Vector2 end, Vector2 target) {
  const float upper = (mid - root).Magnitude();
  const float lower = (end - mid).Magnitude();
  const Vector2 toTarget = target - root;
  float distance = toTarget.Magnitude();

  Vector2 direction;
  if (distance > kEpsilon) {
    direction = toTarget / distance;
  } else {
    // The target sits on the root: any direction serves; keep the chain's own.
    const Vector2 reach = end - root;
    const float length = reach.Magnitude();
    direction = length > kEpsilon ? reach / length : Vector2{1, 0};
  }

  TwoBoneIKSolution out;
  const float longest = upper + lower;
  const float shortest = std::fabs(upper - lower);
  out.reached = distance <= longest + kEpsilon * std::max(1.0f, longest) && distance >= shortest;
  distance = std::clamp(distance, shortest, longest);

  // Law of cosines: the angle at the root between the target line and the upper bone.
  float cosine = 1;
  if (upper > kEpsilon && distance > kEpsilon)
    cosine = (upper * upper + distance * distance - lower * lower) / (2 * upper * distance);
  const float rootAngle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
  // A chain bending counter-clockwise at the middle has its middle joint clockwise of the line.
  const float bend = Cross(mid - root, end - mid) < 0 ? -1.0f : 1.0f;
  out.mid = root + Rotated(direction, -bend * rootAngle) * upper;
  const Vector2 reachPoint = root + direction * distance;
  const Vector2 forearm = reachPoint - out.mid;
  const float forearmLength = forearm.Magnitude();
  out.end = forearmLength > kEpsilon ? out.mid + forearm / forearmLength * lower : reachPoint;
  return out;
}

}  // namespace Engine
