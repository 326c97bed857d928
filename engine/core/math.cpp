/*
 * Implements the larger operations of the math types: naming their fields to a FieldVisitor,
 * building and blending rotations, and composing and inverting affine matrices. Rotations are
 * built through AngleAxis or normalised directly, and the operations that consume them expect unit
 * length. TRS turns a placement into a matrix, the matrix product chains placements, and
 * InverseAffine leads back.
 */
#include "engine/core/math.h"

#include <algorithm>

#include "engine/core/field_visitor.h"

namespace Engine {

void Vector2::Serialize(FieldVisitor& v) {
  Field(v, "x", x);
  Field(v, "y", y);
}

void Vector3::Serialize(FieldVisitor& v) {
  Field(v, "x", x);
  Field(v, "y", y);
  Field(v, "z", z);
}

void Vector2Int::Serialize(FieldVisitor& v) {
  Field(v, "x", x);
  Field(v, "y", y);
}

void Vector3Int::Serialize(FieldVisitor& v) {
  Field(v, "x", x);
  Field(v, "y", y);
  Field(v, "z", z);
}

void Rect::Serialize(FieldVisitor& v) {
  Field(v, "x", x);
  Field(v, "y", y);
  Field(v, "width", width);
  Field(v, "height", height);
}

void Quaternion::Serialize(FieldVisitor& v) {
  Field(v, "x", x);
  Field(v, "y", y);
  Field(v, "z", z);
  Field(v, "w", w);
}

void Color::Serialize(FieldVisitor& v) {
  Field(v, "r", r);
  Field(v, "g", g);
  Field(v, "b", b);
  Field(v, "a", a);
}

// `t` is clamped, so the result stays between the two colours; alpha blends like the other
// channels.
Color Color::Lerp(Color a, Color b, float t) {
  t = Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// A vector too short to have a usable direction gives zero rather than a division by almost
// nothing.
Vector3 Vector3::Normalized() const {
  const float m = Magnitude();
  return m > 1e-12f ? *this / m : Vector3{};
}

// The axis may have any length that Normalized accepts; a zero axis names no rotation. A
// quaternion stores half the angle: 90 degrees about z gives roughly (0, 0, 0.707, 0.707).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.Normalized();
  const float half = degrees * Mathf::kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // Rotate about z, then x, then y: q = qy * qx * qz.
  return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

// Hamilton product: the result applies `o` first and this rotation second, so swapping the
// operands generally changes the result.
Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Short form of q * v * q^-1, valid only for a unit quaternion. For 90 degrees about z and v = (1,
// 0, 0), t is (0, 1.414, 0), t * w is (0, 1, 0) and the last cross product is (-1, 0, 0), which
// sums to (0, 1, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
  const Vector3 u{x, y, z};
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Normalized() const {
  const float m = std::sqrt(x * x + y * y + z * z + w * w);
  return m > 1e-12f ? Quaternion{x / m, y / m, z / m, w / m} : Identity();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized(), b = to.Normalized();
  const float d = Vector3::Dot(a, b);
  // For opposite directions the cross product vanishes and 1 + d nears 0, so the general formula
  // has no axis to work with. Any axis perpendicular to `a` serves; the second attempt covers `a`
  // lying along x.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross({1, 0, 0}, a);
    if (axis.SqrMagnitude() < 1e-12f) axis = Vector3::Cross({0, 1, 0}, a);
    return AngleAxis(180.0f, axis);
  }
  // The cross product has length sin and 1 + d is 1 + cos, which are in the ratio of the sine and
  // cosine of half the angle, so normalising yields the rotation without trigonometry. From x to y
  // this is (0, 0, 1, 1) before normalising. A zero-length input gives the identity.
  const Vector3 c = Vector3::Cross(a, b);
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping `b` makes the blend take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations would divide by a sine close to zero below, so they are blended
  // linearly and brought back to unit length.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
  }
  const float theta = std::acos(d);
  const float sa = std::sin((1 - t) * theta) / std::sin(theta);
  const float sb = std::sin(t * theta) / std::sin(theta);
  return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // atan2 of the relative rotation stays precise for nearly equal rotations, where acos does not.
  const Quaternion r = a.Inverse() * b;
  // The absolute value of w keeps the result within 0 to 180: a relative turn of 270 degrees has w
  // = -0.707 and s = 0.707 and reads as 90.
  const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(s, std::fabs(r.w)) * Mathf::kRad2Deg;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): angles for q = qy * qx * qz, each wrapped into [0, 360).
  const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
  float ex, ey, ez;
  // With x at about 90 or -90 degrees, y and z turn about the same line and cannot be told apart,
  // so z is set to 0 and y carries the whole turn.
  if (std::fabs(sinX) > 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey =
        std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * Mathf::kRad2Deg * -1.0f;
    ez = 0;
  } else {
    ex = std::asin(sinX) * Mathf::kRad2Deg;
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * Mathf::kRad2Deg;
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * Mathf::kRad2Deg;
  }
  auto wrap = [](float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

// Each of the first three columns is a scaled axis after rotation, and the fourth is the
// translation, so a point is scaled, then rotated, then moved.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 out;
  const Vector3 cx = r * Vector3{s.x, 0, 0};
  const Vector3 cy = r * Vector3{0, s.y, 0};
  const Vector3 cz = r * Vector3{0, 0, s.z};
  out.m[0] = cx.x, out.m[1] = cx.y, out.m[2] = cx.z, out.m[3] = 0;
  out.m[4] = cy.x, out.m[5] = cy.y, out.m[6] = cy.z, out.m[7] = 0;
  out.m[8] = cz.x, out.m[9] = cz.y, out.m[10] = cz.z, out.m[11] = 0;
  out.m[12] = t.x, out.m[13] = t.y, out.m[14] = t.z, out.m[15] = 1;
  return out;
}

// The product applies `o` first, so a parent's matrix goes on the left of its child's.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += At(r, k) * o.At(k, c);
      out.At(r, c) = sum;
    }
  }
  return out;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column: for directions and offsets, which do not move with the
// origin.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4x4 Matrix4x4::InverseAffine() const {
  // Invert the 3×3 part by cofactors, then the translation.
  const float a = m[0], b = m[4], c = m[8];
  const float d = m[1], e = m[5], f = m[9];
  const float g = m[2], h = m[6], i = m[10];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  // The threshold is on the volume factor, so small scales count too: 1e-7 on all three axes gives
  // 1e-21 and returns the identity.
  if (std::fabs(det) < 1e-20f) return Matrix4x4{};
  const float inv = 1.0f / det;
  Matrix4x4 out;
  out.At(0, 0) = A * inv;
  out.At(0, 1) = -(b * i - c * h) * inv;
  out.At(0, 2) = (b * f - c * e) * inv;
  out.At(1, 0) = B * inv;
  out.At(1, 1) = (a * i - c * g) * inv;
  out.At(1, 2) = -(a * f - c * d) * inv;
  out.At(2, 0) = C * inv;
  out.At(2, 1) = -(a * h - b * g) * inv;
  out.At(2, 2) = (a * e - b * d) * inv;
  // From p' = M * p + t follows p = M^-1 * p' - M^-1 * t, so the 3×3 part must be filled in before
  // it can transform `t`.
  const Vector3 t{m[12], m[13], m[14]};
  const Vector3 it = out.MultiplyVector(t);
  out.m[12] = -it.x, out.m[13] = -it.y, out.m[14] = -it.z;
  return out;
}

}  // namespace Engine
