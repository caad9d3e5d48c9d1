// Three-float vector: points, directions, velocities, axes.
#pragma once

class NiStream;

class NiVec3 {
public:
    constexpr NiVec3() = default;
    constexpr NiVec3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    // Exact component-wise equality.
    constexpr bool Equals(const NiVec3& kOther) const
    {
        return x == kOther.x && y == kOther.y && z == kOther.z;
    }
    constexpr bool operator==(const NiVec3& kOther) const { return Equals(kOther); }

    constexpr NiVec3 Add(const NiVec3& kOther) const
    {
        return {x + kOther.x, y + kOther.y, z + kOther.z};
    }
    constexpr NiVec3 Minus(const NiVec3& kOther) const
    {
        return {x - kOther.x, y - kOther.y, z - kOther.z};
    }
    constexpr NiVec3& AddInPlace(const NiVec3& kOther)
    {
        x += kOther.x;
        y += kOther.y;
        z += kOther.z;
        return *this;
    }
    constexpr NiVec3 Scale(float fS) const { return {x * fS, y * fS, z * fS}; }
    static constexpr NiVec3 TimesScalar(float fS, const NiVec3& kV) { return kV.Scale(fS); }
    constexpr NiVec3& ScaleInPlace(float fS)
    {
        x *= fS;
        y *= fS;
        z *= fS;
        return *this;
    }
    // One reciprocal, three products.
    constexpr NiVec3 DividedBy(float fS) const { return Scale(1.0f / fS); }
    constexpr NiVec3 Negated() const { return {-x, -y, -z}; }

    constexpr float Dot(const NiVec3& kOther) const
    {
        return x * kOther.x + y * kOther.y + z * kOther.z;
    }
    constexpr NiVec3 Cross(const NiVec3& kOther) const
    {
        return {y * kOther.z - z * kOther.y, z * kOther.x - x * kOther.z,
                x * kOther.y - y * kOther.x};
    }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const;

    // Divides by the length and returns the old length; a length not above 1e-6 makes the
    // vector zero and returns 0.
    float NormalizeInPlace();
    // Multiplies by 1/NiFastSqrt(v·v); the zero vector stays zero.
    void FastNormalize();

    // Stream form: three floats x, y, z. A failed read leaves the vector unchanged and
    // answers false (the stream records the failure).
    bool ReadFromStream(NiStream& kStream);
    void WriteToStream(NiStream& kStream) const;

    // New heap text "name = (x,y,z)"; the caller frees it with delete[].
    char* FormatDebugLine(const char* pcName) const;

    constexpr NiVec3 operator+(const NiVec3& kOther) const { return Add(kOther); }
    constexpr NiVec3 operator-(const NiVec3& kOther) const { return Minus(kOther); }
    constexpr NiVec3 operator-() const { return Negated(); }
    constexpr NiVec3 operator*(float fS) const { return Scale(fS); }
    constexpr NiVec3 operator/(float fS) const { return DividedBy(fS); }
    // Dot product.
    constexpr float operator*(const NiVec3& kOther) const { return Dot(kOther); }
    constexpr NiVec3& operator+=(const NiVec3& kOther) { return AddInPlace(kOther); }
    constexpr NiVec3& operator-=(const NiVec3& kOther)
    {
        x -= kOther.x;
        y -= kOther.y;
        z -= kOther.z;
        return *this;
    }
    constexpr NiVec3& operator*=(float fS) { return ScaleInPlace(fS); }

    static const NiVec3 Zero;
    static const NiVec3 UnitX;
    static const NiVec3 UnitY;
    static const NiVec3 UnitZ;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

constexpr NiVec3 operator*(float fS, const NiVec3& kV)
{
    return NiVec3::TimesScalar(fS, kV);
}

inline constexpr NiVec3 NiVec3::Zero{0.0f, 0.0f, 0.0f};
inline constexpr NiVec3 NiVec3::UnitX{1.0f, 0.0f, 0.0f};
inline constexpr NiVec3 NiVec3::UnitY{0.0f, 1.0f, 0.0f};
inline constexpr NiVec3 NiVec3::UnitZ{0.0f, 0.0f, 1.0f};
