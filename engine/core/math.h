/*
 * Defines plain values that are passed by copy and own nothing. Vectors feed the rotation and
 * matrix types: a Quaternion turns a Vector3, and Matrix4x4 combines translation, rotation and
 * scale into one transform. Simple arithmetic is inline here, while longer algorithms and the
 * Serialize methods are only declared. Equality is exact per component, so computed results are
 * better compared with a tolerance such as Mathf::Approximately.
 */
#pragma once
/// Small value types: vectors, rotations, matrices and colours. Angles are in degrees.

#include <cmath>
#include <cstdint>

namespace Engine {

// A forward declaration is enough because the visitor is only taken by reference.
class FieldVisitor;

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Divides without a zero check; the caller must rule out s == 0 where an infinite or NaN result
  // would do harm.
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  friend constexpr bool operator==(Vector2, Vector2) = default;
  // Enough for comparing lengths, and cheaper than Magnitude because it takes no square root.
  [[nodiscard]] float SqrMagnitude() const { return x * x + y * y; }
  [[nodiscard]] float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  [[nodiscard]] static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  void Serialize(FieldVisitor& v);
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  // `z` defaults to 0, so {x, y} also makes a point in the z = 0 plane.
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Implicit on purpose of use: a Vector2 can be passed wherever a Vector3 is expected. XY() is
  // the way back and drops z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT(google-explicit-constructor)
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  friend constexpr bool operator==(Vector3, Vector3) = default;
  [[nodiscard]] constexpr Vector2 XY() const { return {x, y}; }
  [[nodiscard]] float SqrMagnitude() const { return x * x + y * y + z * z; }
  [[nodiscard]] float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  [[nodiscard]] Vector3 Normalized() const;
  // Multiplies axis by axis, as when one scale is applied on top of another; for a single number
  // use Dot.
  [[nodiscard]] static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  [[nodiscard]] static constexpr float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  // Perpendicular to both inputs: x cross y gives z, and swapping the inputs flips the sign.
  // Parallel or zero inputs give the zero vector.
  [[nodiscard]] static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // `t` is not clamped, unlike in Mathf::Lerp and Color::Lerp: from 0 to 10 with t = 1.5 an axis
  // reaches 15.
  [[nodiscard]] static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  [[nodiscard]] static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  void Serialize(FieldVisitor& v);
};

/// Whole-number vectors: pixel sizes, grid cells.
struct Vector2Int {
  int32_t x = 0, y = 0;
  friend constexpr bool operator==(Vector2Int, Vector2Int) = default;
  void Serialize(FieldVisitor& v);
};

struct Vector3Int {
  int32_t x = 0, y = 0, z = 0;
  constexpr Vector3Int operator+(Vector3Int o) const { return {x + o.x, y + o.y, z + o.z}; }
  friend constexpr bool operator==(Vector3Int, Vector3Int) = default;
  void Serialize(FieldVisitor& v);
};

/// A box of grid cells: `min` is the lowest cell, `size` the count along each axis.
struct BoundsInt {
  Vector3Int min;
  // A size of 3 from min 2 covers cells 2, 3 and 4; min + size is one past the last cell.
  Vector3Int size;
  /// The box's middle in cell units: its lowest corner plus half its size.
  [[nodiscard]] constexpr Vector3 Center() const {
    // Converted to float before halving, so odd sizes keep their half: min 2 and size 3 give 3.5,
    // the middle of cell 3.
    return {static_cast<float>(min.x) + static_cast<float>(size.x) * 0.5f,
            static_cast<float>(min.y) + static_cast<float>(size.y) * 0.5f,
            static_cast<float>(min.z) + static_cast<float>(size.z) * 0.5f};
  }
  friend constexpr bool operator==(BoundsInt, BoundsInt) = default;
};

/// An axis-aligned rectangle from its lowest corner (x, y), y up.
struct Rect {
  // The opposite corner is (x + width, y + height).
  float x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(Rect, Rect) = default;
  void Serialize(FieldVisitor& v);
};

/// A rotation. Euler angles apply z, then x, then y, in degrees.
struct Quaternion {
  // (x, y, z) is the axis times the sine of half the angle and w the cosine of that half. The
  // defaults are therefore no rotation, not an all-zero value.
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion Identity() { return {}; }
  [[nodiscard]] static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  [[nodiscard]] static Quaternion Euler(Vector3 degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
  }
  [[nodiscard]] static Quaternion AngleAxis(float degrees, Vector3 axis);
  /// The shortest rotation taking direction `from` to direction `to`.
  [[nodiscard]] static Quaternion FromToRotation(Vector3 from, Vector3 to);
  [[nodiscard]] static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  [[nodiscard]] static float Angle(Quaternion a, Quaternion b);
  // Negating the axis part inverts only a unit quaternion; normalise first if the length may have
  // drifted.
  [[nodiscard]] Quaternion Inverse() const { return {-x, -y, -z, w}; }
  [[nodiscard]] Quaternion Normalized() const;
  [[nodiscard]] Vector3 EulerAngles() const;
  // In a * b, b acts first, so a world rotation is parent * local.
  Quaternion operator*(Quaternion o) const;
  Vector3 operator*(Vector3 v) const;
  // Compares components, so q and -q differ here although they rotate alike; Angle reports 0 for
  // such a pair.
  friend constexpr bool operator==(Quaternion, Quaternion) = default;
  void Serialize(FieldVisitor& v);
};

/// Column-major 4×4 matrix for affine placements.
struct Matrix4x4 {
  // Starts as the identity. Each group of four is a column, which puts the translation in m[12],
  // m[13] and m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  [[nodiscard]] static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  // Takes the row first although storage goes by column: At(0, 3) reads m[12], the x translation.
  // Indices are not checked and must be 0 to 3.
  [[nodiscard]] float At(int row, int column) const { return m[column * 4 + row]; }
  float& At(int row, int column) { return m[column * 4 + row]; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  // Applies the translation; MultiplyVector does not.
  [[nodiscard]] Vector3 MultiplyPoint(Vector3 p) const;
  [[nodiscard]] Vector3 MultiplyVector(Vector3 v) const;
  /// Inverse of an affine matrix (identity when it is singular).
  [[nodiscard]] Matrix4x4 InverseAffine() const;
};

struct Color {
  // Opaque black by default, since alpha starts at 1.
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // Tints channel by channel, alpha included; White() leaves the other colour unchanged. The
  // result is not clamped.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  friend constexpr bool operator==(Color, Color) = default;
  [[nodiscard]] static Color Lerp(Color a, Color b, float t);
  void Serialize(FieldVisitor& v);
};

namespace Mathf {
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// Needs lo <= hi. A NaN fails both comparisons and is returned as it is.
[[nodiscard]] inline float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
[[nodiscard]] inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
[[nodiscard]] inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
[[nodiscard]] inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The inverse of Lerp, clamped to 0 to 1. A descending range works too: a = 10, b = 0, v = 4 gives
// -6 / -10 = 0.6. Equal ends return 0 instead of dividing by zero.
[[nodiscard]] inline float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
// The tolerance is 1e-6 up to magnitude 1 and grows with the larger value beyond that: near 1000
// it is about 0.001.
[[nodiscard]] inline bool Approximately(float a, float b) {
  return std::fabs(a - b) <= 1e-6f * std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
}
}  // namespace Mathf

}  // namespace Engine
