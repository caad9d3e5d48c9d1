// Rotation quaternion (w, x, y, z), scalar part first.
#pragma once

#include "engine/core/NiMat3.h"
#include "engine/core/NiVec3.h"

class NiStream;

class NiQuat {
public:
    // All four components zero.
    constexpr NiQuat() = default;
    constexpr NiQuat(float fW, float fX, float fY, float fZ) : w(fW), x(fX), y(fY), z(fZ) {}

    constexpr bool operator==(const NiQuat& kOther) const
    {
        return w == kOther.w && x == kOther.x && y == kOther.y && z == kOther.z;
    }

    constexpr NiQuat operator+(const NiQuat& kOther) const
    {
        return {w + kOther.w, x + kOther.x, y + kOther.y, z + kOther.z};
    }
    constexpr NiQuat Minus(const NiQuat& kOther) const
    {
        return {w - kOther.w, x - kOther.x, y - kOther.y, z - kOther.z};
    }
    constexpr NiQuat operator-(const NiQuat& kOther) const { return Minus(kOther); }
    constexpr NiQuat Negated() const { return {-w, -x, -y, -z}; }
    constexpr NiQuat operator-() const { return Negated(); }
    constexpr NiQuat Scaled(float fS) const { return {w * fS, x * fS, y * fS, z * fS}; }
    constexpr NiQuat operator*(float fS) const { return Scaled(fS); }

    static constexpr float Dot(const NiQuat& kP, const NiQuat& kQ)
    {
        return kP.w * kQ.w + kP.x * kQ.x + kP.y * kQ.y + kP.z * kQ.z;
    }
    constexpr float Dot(const NiQuat& kOther) const { return Dot(*this, kOther); }

    // Hamilton product this × other.
    constexpr NiQuat operator*(const NiQuat& kO) const
    {
        return {w * kO.w - x * kO.x - y * kO.y - z * kO.z,
                w * kO.x + x * kO.w + y * kO.z - z * kO.y,
                w * kO.y - x * kO.z + y * kO.w + z * kO.x,
                w * kO.z + x * kO.y - y * kO.x + z * kO.w};
    }
    // (w, -x, -y, -z): the inverse of a unit quaternion.
    constexpr NiQuat Conjugate() const { return {w, -x, -y, -z}; }

    // The rotation by +angle about the unit axis: (cos(angle/2), sin(angle/2)·axis).
    void FromAngleAxis(float fAngle, const NiVec3& kAxis);
    // The matrix that turns a column vector by this rotation (M·v turns by +angle): the
    // transpose of NiMat3::MakeRotation with the same angle and axis.
    void ToRotation(NiMat3& kRotation) const;
    NiMat3 ToRotation() const;
    // The inverse of ToRotation (up to the sign of the whole quaternion).
    void FromRotation(const NiMat3& kRotation);

    // Logarithm of a unit quaternion: (0, axis·angle); exponential of a pure one.
    static NiQuat Log(const NiQuat& kQ);
    static NiQuat Exp(const NiQuat& kQ);
    NiQuat Log() const { return Log(*this); }
    NiQuat Exp() const { return Exp(*this); }

    // Spherical interpolation: kP at t = 0, kQ at t = 1, along the arc from kP to kQ as
    // stored (no flip towards the shorter arc). kP itself when the angle's sine is below
    // 0.001 (equal or opposite quaternions).
    static NiQuat Slerp(float fT, const NiQuat& kP, const NiQuat& kQ);
    // Slerp(2t(1 - t), Slerp(t, p, q), Slerp(t, a, b)).
    static NiQuat Squad(float fT, const NiQuat& kP, const NiQuat& kA, const NiQuat& kB,
                        const NiQuat& kQ);
    // The inner control point at kCurrent for Squad between neighbouring keys.
    static NiQuat SquadControlPoint(const NiQuat& kPrevious, const NiQuat& kCurrent,
                                    const NiQuat& kNext);

    // Stream form: four floats w, x, y, z. A failed read leaves the quaternion unchanged
    // and answers false (the stream records the failure).
    bool ReadFromStream(NiStream& kStream);
    void WriteToStream(NiStream& kStream) const;

    static const NiQuat Identity;

    float w = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline constexpr NiQuat NiQuat::Identity{1.0f, 0.0f, 0.0f, 0.0f};

// s × q.
constexpr NiQuat ScaleNiQuat(float fS, const NiQuat& kQ)
{
    return kQ.Scaled(fS);
}
constexpr NiQuat operator*(float fS, const NiQuat& kQ)
{
    return kQ.Scaled(fS);
}
