// Helpers of the animation tests: key arrays built from lists, angles about one axis, and
// loading or round-tripping records through the engine's stream.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/animation/NiAnimationRegistration.h"
#include "engine/core/NiQuat.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"

// A new[] array of the given new'd records, typed for the family's sequence (TBase**).
template <class TBase>
TBase** KeyArray(std::initializer_list<TBase*> kKeys) {
    TBase** ppkKeys = new TBase*[kKeys.size()];
    std::size_t i = 0;
    for (TBase* pkKey : kKeys) ppkKeys[i++] = pkKey;
    return ppkKeys;
}

// Owns a key array for tests that call the table operations directly.
template <class TBase>
struct OwnedKeys {
    OwnedKeys(std::initializer_list<TBase*> kKeys)
        : ppkKeys(KeyArray<TBase>(kKeys)), uiCount(static_cast<uint32_t>(kKeys.size())) {}
    ~OwnedKeys() {
        for (uint32_t i = 0; i < uiCount; ++i) delete ppkKeys[i];
        delete[] ppkKeys;
    }
    OwnedKeys(const OwnedKeys&) = delete;
    OwnedKeys& operator=(const OwnedKeys&) = delete;
    TBase** ppkKeys;
    uint32_t uiCount;
};

inline float Degrees(float fDeg) { return fDeg * 3.14159265358979f / 180.0f; }

// The rotation by an angle in degrees about +Z.
inline NiQuat AboutZ(float fDeg) {
    NiQuat kQ;
    kQ.FromAngleAxis(Degrees(fDeg), NiVec3(0.0f, 0.0f, 1.0f));
    return kQ;
}

// Equal as rotations (either sign) within a tolerance per component.
inline ::testing::AssertionResult SameRotation(const NiQuat& kA, const NiQuat& kB,
                                               float fTol = 2e-5f) {
    const NiQuat kN = kB.Negated();
    auto Near = [&](const NiQuat& kQ) {
        return std::fabs(kA.w - kQ.w) <= fTol && std::fabs(kA.x - kQ.x) <= fTol &&
               std::fabs(kA.y - kQ.y) <= fTol && std::fabs(kA.z - kQ.z) <= fTol;
    };
    if (Near(kB) || Near(kN)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << kA.w << ", " << kA.x << ", " << kA.y << ", "
                                         << kA.z << ") vs (" << kB.w << ", " << kB.x << ", "
                                         << kB.y << ", " << kB.z << ")";
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterAnimationClasses(); }
};
