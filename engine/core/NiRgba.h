// Colour of four floats: red, green, blue and alpha.
#pragma once

class NiStream;

class NiRgba {
public:
    constexpr NiRgba() = default;
    constexpr NiRgba(float fR, float fG, float fB, float fA) : r(fR), g(fG), b(fB), a(fA) {}

    constexpr bool operator==(const NiRgba& kOther) const
    {
        return r == kOther.r && g == kOther.g && b == kOther.b && a == kOther.a;
    }
    constexpr NiRgba operator+(const NiRgba& kOther) const
    {
        return {r + kOther.r, g + kOther.g, b + kOther.b, a + kOther.a};
    }
    constexpr NiRgba operator-(const NiRgba& kOther) const
    {
        return {r - kOther.r, g - kOther.g, b - kOther.b, a - kOther.a};
    }
    // All four channels times s.
    constexpr NiRgba Scaled(float fS) const { return {r * fS, g * fS, b * fS, a * fS}; }
    constexpr NiRgba operator*(float fS) const { return Scaled(fS); }

    // Stream form: four floats r, g, b, a. A failed read leaves the colour unchanged and
    // answers false (the stream records the failure).
    bool ReadFromStream(NiStream& kStream);
    void WriteToStream(NiStream& kStream) const;

    static const NiRgba Black;
    static const NiRgba White;

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

inline constexpr NiRgba NiRgba::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr NiRgba NiRgba::White{1.0f, 1.0f, 1.0f, 1.0f};
