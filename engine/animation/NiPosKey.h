// Position keys (linear, Bezier, TCB) and their operation table: stream layouts, derived
// tangents and cubic coefficients, interpolation with derivatives, sequence evaluation.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/core/NiVec3.h"

class NiPosKey : public NiAnimationKey {
public:
    NiPosKey() = default;
    NiPosKey(float fTime, const NiVec3& kValue) : NiAnimationKey(fTime), m_kValue(kValue) {}
    NiVec3 m_kValue;
};

// Type 1.
class NiLinPosKey : public NiPosKey {
public:
    using NiPosKey::NiPosKey;
};

// Type 2: tangents from the stream; a and b are the cubic coefficients of the segment that
// starts at this key (none on the last key): p(u) = v0 + u·(out0 + u·(a + u·b)).
class NiBezPosKey : public NiPosKey {
public:
    using NiPosKey::NiPosKey;
    NiBezPosKey(float fTime, const NiVec3& kValue, const NiVec3& kInTan, const NiVec3& kOutTan)
        : NiPosKey(fTime, kValue), m_kInTan(kInTan), m_kOutTan(kOutTan) {}
    NiVec3 m_kInTan;
    NiVec3 m_kOutTan;
    NiVec3 m_kA;
    NiVec3 m_kB;
};

// Type 3: tangents computed from tension, continuity and bias, then a and b as for Bezier.
class NiTCBPosKey : public NiBezPosKey {
public:
    NiTCBPosKey() = default;
    NiTCBPosKey(float fTime, const NiVec3& kValue, float fTension, float fContinuity, float fBias)
        : NiBezPosKey(fTime, kValue), m_fTension(fTension), m_fContinuity(fContinuity),
          m_fBias(fBias) {}
    float m_fTension = 0.0f;
    float m_fContinuity = 0.0f;
    float m_fBias = 0.0f;
};

class NiPosKeyTable {
public:
    using Key = NiPosKey;
    using ReadKeyFn = NiPosKey* (*)(NiStream& kStream, uint32_t uiValues);
    using WriteKeyFn = void (*)(NiStream& kStream, const NiPosKey* pkKey);
    using KeysEqualFn = bool (*)(const NiPosKey* pkA, const NiPosKey* pkB);
    using FillDerivedFn = void (*)(NiPosKey** ppkKeys, uint32_t uiNumKeys, uint32_t uiValues);
    using InterpolateFn = NiVec3 (*)(float fU, const NiPosKey* pkKey0, const NiPosKey* pkKey1);

    // One entry per key type. Type 0 has no stream form (null ReadKey/WriteKey).
    struct Operations {
        ReadKeyFn pfnReadKey = nullptr;
        WriteKeyFn pfnWriteKey = nullptr;
        KeysEqualFn pfnKeysEqual = nullptr;
        FillDerivedFn pfnFillDerived = nullptr;
        InterpolateFn pfnInterpolate = nullptr;
        InterpolateFn pfnDerivative = nullptr;
        InterpolateFn pfnSecondDerivative = nullptr;
        uint32_t uiMinStreamBytes = 0;
        uint32_t uiBytesPerValue = 0;
    };

    // Each fills its type's entry once; true when it did so on this call.
    static bool InstallType0();
    static bool InstallType1();
    static bool InstallType2();
    static bool InstallType3();
    // Installs every type (the registration function calls it; lookups do too).
    static void InstallAll();

    // The entry of a type, or null for a type this family does not have.
    static const Operations* GetOperations(uint32_t eType);

    // The value of the sequence at a time (count >= 1; the cursor is the caller's). Type 0,
    // an unknown type or no keys give (0, 0, 0).
    static NiVec3 Evaluate(float fTime, NiPosKey* const* ppkKeys, uint32_t eType,
                           uint32_t uiNumKeys, uint32_t& ruiCursor);

    // TCB tangents of a whole sequence of NiTCBPosKey records (fewer than two keys: left
    // as they are).
    static void ComputeTCBTangents(NiPosKey* const* ppkKeys, uint32_t uiNumKeys);
    // Cubic coefficients a, b on the first n - 1 keys of a sequence of NiBezPosKey (or
    // NiTCBPosKey) records.
    static void ComputeCoefficients(NiPosKey* const* ppkKeys, uint32_t uiNumKeys);

private:
    static Operations ms_akOperations[NiAnimationKey::KEY_TCB + 1];
};

using NiPosKeySequence = NiKeySequence<NiPosKeyTable>;
