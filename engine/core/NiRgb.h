// Colour of three floats, nominally 0..1 per channel.
#pragma once

class NiStream;

class NiRgb {
public:
    constexpr NiRgb() = default;
    constexpr NiRgb(float fR, float fG, float fB) : r(fR), g(fG), b(fB) {}

    constexpr bool operator==(const NiRgb& kOther) const
    {
        return r == kOther.r && g == kOther.g && b == kOther.b;
    }
    constexpr NiRgb operator+(const NiRgb& kOther) const
    {
        return {r + kOther.r, g + kOther.g, b + kOther.b};
    }
    constexpr NiRgb operator-(const NiRgb& kOther) const
    {
        return {r - kOther.r, g - kOther.g, b - kOther.b};
    }
    constexpr NiRgb Scaled(float fS) const { return {r * fS, g * fS, b * fS}; }
    constexpr NiRgb operator*(float fS) const { return Scaled(fS); }
    // Channel by channel product (a colour filtered by another).
    constexpr NiRgb operator*(const NiRgb& kOther) const
    {
        return {r * kOther.r, g * kOther.g, b * kOther.b};
    }

    // Stream form: three floats r, g, b. A failed read leaves the colour unchanged and
    // answers false (the stream records the failure).
    bool ReadFromStream(NiStream& kStream);
    void WriteToStream(NiStream& kStream) const;

    // New heap text "name = (r,g,b)" with three decimals; the caller frees it with delete[].
    char* FormatDebugLine(const char* pcName) const;

    static const NiRgb Black;
    static const NiRgb White;

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

inline constexpr NiRgb NiRgb::Black{0.0f, 0.0f, 0.0f};
inline constexpr NiRgb NiRgb::White{1.0f, 1.0f, 1.0f};
