// Tolerance comparisons of the math value types for the tests.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/NiMat3.h"
#include "engine/core/NiQuat.h"
#include "engine/core/NiVec3.h"

inline ::testing::AssertionResult VecNear(const NiVec3& kA, const NiVec3& kB, float fTol = 1e-5f)
{
    if (std::fabs(kA.x - kB.x) <= fTol && std::fabs(kA.y - kB.y) <= fTol &&
        std::fabs(kA.z - kB.z) <= fTol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << kA.x << "," << kA.y << "," << kA.z
                                         << ") vs (" << kB.x << "," << kB.y << "," << kB.z
                                         << ")";
}

inline ::testing::AssertionResult MatNear(const NiMat3& kA, const NiMat3& kB, float fTol = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(kA.m[i][j] - kB.m[i][j]) <= fTol))
                return ::testing::AssertionFailure()
                       << "element (" << i << "," << j << "): " << kA.m[i][j] << " vs "
                       << kB.m[i][j];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult QuatNear(const NiQuat& kA, const NiQuat& kB, float fTol = 1e-5f)
{
    if (std::fabs(kA.w - kB.w) <= fTol && std::fabs(kA.x - kB.x) <= fTol &&
        std::fabs(kA.y - kB.y) <= fTol && std::fabs(kA.z - kB.z) <= fTol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << kA.w << "," << kA.x << "," << kA.y << ","
                                         << kA.z << ") vs (" << kB.w << "," << kB.x << ","
                                         << kB.y << "," << kB.z << ")";
}

// The same rotation: q or -q.
inline ::testing::AssertionResult SameRotation(const NiQuat& kA, const NiQuat& kB,
                                               float fTol = 1e-5f)
{
    if (QuatNear(kA, kB, fTol) || QuatNear(kA, kB.Negated(), fTol))
        return ::testing::AssertionSuccess();
    return QuatNear(kA, kB, fTol);
}

constexpr float DegToRad(float fDegrees)
{
    return fDegrees * (3.14159265358979323846f / 180.0f);
}
