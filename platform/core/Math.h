// Small vector types for positions, directions and scales (world units, degrees about z).
#pragma once
#include <cmath>

namespace xh {

// A plain value type: the operators return new vectors, and only += and -= change the one they are
// called on.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares exactly, with no tolerance, so two results computed in different ways may differ in
    // the last bit.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root where only an order matters; compare it with a squared limit, such as
    // 9 for a distance of 3.
    constexpr float sqrLength() const { return x * x + y * y; }
    // Unit vector, or zero for a (nearly) zero vector.
    Vec2 normalized() const {
        float l = length();
        // The threshold avoids dividing by zero or by a length too small to give a dependable
        // direction.
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is wanted; its z becomes 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Includes z, so objects at different depths are further apart than they look on the xy plane;
    // use xy() to leave it out.
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
};

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// Rotates v counter-clockwise by deg degrees.
inline Vec2 rotate(Vec2 v, float deg) {
    // Both factors are taken before the result is built. Rotating (1, 0) by 90 gives (0, 1), up to
    // rounding.
    float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// t is not clamped: lerp(2, 6, 0.25) is 3, and a t of 1.5 runs past b to 8. Callers that need to
// stay between a and b must limit t first.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace xh
