// Small value types shared by the whole engine: vectors, rotations, colours.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pf {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// Unit quaternion. Rotations in the plane of the screen are about z; the paddle's wobble turns
// about y, which changes only how it looks.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static Quat axis_angle(Vec3 axis, float degrees) {
    float h = degrees * 0.5f * 3.14159265358979f / 180.0f;
    float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
  }
  // Rotation from angles in degrees, applied z, then x, then y (the usual order for 3D engines).
  static Quat euler(Vec3 deg) {
    Quat qx = axis_angle({1, 0, 0}, deg.x), qy = axis_angle({0, 1, 0}, deg.y),
         qz = axis_angle({0, 0, 1}, deg.z);
    return qy * qx * qz;
  }
  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  Vec3 rotate(Vec3 v) const {
    // v' = q v q*
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  static Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Angle about z in degrees, as a 2D body sees it.
  float z_degrees() const {
    return std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * 180.0f /
           3.14159265358979f;
  }
  // Linear blend of two rotations, normalised (takes the short way round).
  static Quat lerp(Quat a, Quat b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float s = dot < 0 ? -1.0f : 1.0f;
    Quat r{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
           a.w + (s * b.w - a.w) * t};
    float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (n > 0) r = {r.x / n, r.y / n, r.z / n, r.w / n};
    return r;
  }
  friend bool operator==(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
};

// Colour parts on a scale where 1 is full intensity; values above 1 show as full.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color p, Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
};

// Bit for bit: -0 is not 0, and a NaN is itself (for notes of what a step last wrote).
inline bool same_bits(float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}
inline bool same_bits(Color p, Color q) {
  return same_bits(p.r, q.r) && same_bits(p.g, q.g) && same_bits(p.b, q.b) && same_bits(p.a, q.a);
}

}  // namespace pf
