// Plane of the points p with normal·p = constant.
#pragma once

#include "engine/core/NiVec3.h"

class NiStream;

class NiPlaneEq {
public:
    // Normal (0,0,0), constant 0.
    constexpr NiPlaneEq() = default;
    constexpr NiPlaneEq(const NiVec3& kNormal, float fConstant)
        : normal(kNormal), constant(fConstant)
    {
    }
    // The plane through kPoint with the given normal.
    constexpr NiPlaneEq(const NiVec3& kNormal, const NiVec3& kPoint)
        : normal(kNormal), constant(kNormal.Dot(kPoint))
    {
    }

    // Normal (p1 - p0) × (p2 - p1) made unit; (0,0,0) when its length is not above 1e-6
    // (collinear points). Constant normal·p0.
    void FromPoints(const NiVec3& kP0, const NiVec3& kP1, const NiVec3& kP2);

    // normal·p - constant.
    constexpr float Distance(const NiVec3& kPoint) const
    {
        return normal.Dot(kPoint) - constant;
    }

    constexpr bool operator==(const NiPlaneEq& kOther) const
    {
        return normal == kOther.normal && constant == kOther.constant;
    }

    // Stream form: the normal (three floats), then the constant; 16 bytes. A failed read
    // leaves the plane unchanged and answers false (the stream records the failure).
    bool Read(NiStream& kStream);
    void Write(NiStream& kStream) const;

    // New heap text "(nx,ny,nz), constant" (without the name); the caller frees it with
    // delete[].
    char* FormatDebugLine(const char* pcName) const;

    NiVec3 normal;
    float constant = 0.0f;
};
