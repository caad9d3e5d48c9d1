// Two-float vector: texture coordinates and other pairs.
#pragma once

class NiStream;

class NiVec2 {
public:
    constexpr NiVec2() = default;
    constexpr NiVec2(float fX, float fY) : x(fX), y(fY) {}

    constexpr bool Equals(const NiVec2& kOther) const { return x == kOther.x && y == kOther.y; }
    constexpr bool operator==(const NiVec2& kOther) const { return Equals(kOther); }

    constexpr NiVec2 Add(const NiVec2& kOther) const { return {x + kOther.x, y + kOther.y}; }
    constexpr NiVec2 Minus(const NiVec2& kOther) const { return {x - kOther.x, y - kOther.y}; }
    constexpr NiVec2 Scaled(float fS) const { return {x * fS, y * fS}; }
    constexpr NiVec2 operator+(const NiVec2& kOther) const { return Add(kOther); }
    constexpr NiVec2 operator-(const NiVec2& kOther) const { return Minus(kOther); }
    constexpr NiVec2 operator*(float fS) const { return Scaled(fS); }

    // Stream form: two floats x, y. A failed read leaves the value unchanged and answers
    // false (the stream records the failure).
    bool Read(NiStream& kStream);
    void Write(NiStream& kStream) const;

    static const NiVec2 Zero;
    static const NiVec2 UnitX;
    static const NiVec2 UnitY;

    float x = 0.0f;
    float y = 0.0f;
};

inline constexpr NiVec2 NiVec2::Zero{0.0f, 0.0f};
inline constexpr NiVec2 NiVec2::UnitX{1.0f, 0.0f};
inline constexpr NiVec2 NiVec2::UnitY{0.0f, 1.0f};
