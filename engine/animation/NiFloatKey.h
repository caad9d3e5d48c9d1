// Float keys (linear, Bezier, TCB, reserved, multi-value TCB, target TCB) and their
// operation table: stream layouts, copies, tangents, Hermite segments, evaluation.
#pragma once

#include "engine/animation/NiAnimationKey.h"

class NiFloatKey : public NiAnimationKey {
public:
    NiFloatKey() = default;
    NiFloatKey(float fTime, float fValue) : NiAnimationKey(fTime), m_fValue(fValue) {}
    float m_fValue = 0.0f;
};

// Type 1.
class NiLinFloatKey : public NiFloatKey {
public:
    using NiFloatKey::NiFloatKey;
};

// Type 2: tangents from the stream.
class NiBezFloatKey : public NiFloatKey {
public:
    using NiFloatKey::NiFloatKey;
    NiBezFloatKey(float fTime, float fValue, float fInTan, float fOutTan)
        : NiFloatKey(fTime, fValue), m_fInTan(fInTan), m_fOutTan(fOutTan) {}
    float m_fInTan = 0.0f;
    float m_fOutTan = 0.0f;
};

// Types 3, 4 and 6: tangents computed from tension, continuity and bias (not for type 4).
// Type-6 values are target indices.
class NiTCBFloatKey : public NiBezFloatKey {
public:
    NiTCBFloatKey() = default;
    NiTCBFloatKey(float fTime, float fValue, float fTension, float fContinuity, float fBias)
        : NiBezFloatKey(fTime, fValue), m_fTension(fTension), m_fContinuity(fContinuity),
          m_fBias(fBias) {}
    float m_fTension = 0.0f;
    float m_fContinuity = 0.0f;
    float m_fBias = 0.0f;
};

// Type 5: the TCB fields and, per key, m values with their in- and out-tangents (the
// tangent arrays are made by FillDerived for sequences of two keys or more). The record
// keeps its m so that it can be compared and copied on its own.
class NiMultiTCBFloatKey : public NiTCBFloatKey {
public:
    using NiTCBFloatKey::NiTCBFloatKey;
    ~NiMultiTCBFloatKey() override;
    NiMultiTCBFloatKey(const NiMultiTCBFloatKey&) = delete;
    NiMultiTCBFloatKey& operator=(const NiMultiTCBFloatKey&) = delete;

    // Takes over a NiAllocArray block of uiNumValues values (frees the old arrays).
    void SetValues(float* pfValues, uint32_t uiNumValues);

    uint32_t m_uiNumValues = 0;
    float* m_pfValues = nullptr;
    float* m_pfInTans = nullptr;
    float* m_pfOutTans = nullptr;
};

class NiFloatKeyTable {
public:
    using Key = NiFloatKey;
    using ReadKeyFn = NiFloatKey* (*)(NiStream& kStream, uint32_t uiValues);
    using WriteKeyFn = void (*)(NiStream& kStream, const NiFloatKey* pkKey);
    using KeysEqualFn = bool (*)(const NiFloatKey* pkA, const NiFloatKey* pkB);
    using CopyKeyFn = NiFloatKey* (*)(const NiFloatKey* pkKey, uint32_t uiValues);
    using FillDerivedFn = void (*)(NiFloatKey** ppkKeys, uint32_t uiNumKeys, uint32_t uiValues);
    using InterpolateFn = float (*)(float fU, const NiFloatKey* pkKey0, const NiFloatKey* pkKey1);

    // One entry per key type. Types 0 and 4 have no stream form (null ReadKey/WriteKey).
    struct Operations {
        ReadKeyFn pfnReadKey = nullptr;
        WriteKeyFn pfnWriteKey = nullptr;
        KeysEqualFn pfnKeysEqual = nullptr;
        CopyKeyFn pfnCopyKey = nullptr;
        FillDerivedFn pfnFillDerived = nullptr;
        InterpolateFn pfnInterpolate = nullptr;
        uint32_t uiMinStreamBytes = 0;
        uint32_t uiBytesPerValue = 0;
    };

    // Each fills its type's entry once; true when it did so on this call.
    static bool InstallType0();
    static bool InstallType1();
    static bool InstallType2();
    static bool InstallType3();
    static bool InstallType4();
    static bool InstallType5();
    static bool InstallType6();
    static void InstallAll();

    // The entry of a type, or null for a type this family does not have.
    static const Operations* GetOperations(uint32_t eType);

    // The value of the sequence at a time. Type 0, an unknown type or no keys give 0;
    // between keys types 4, 5 and 6 give 0 too (their owners use the two routines below).
    static float Evaluate(float fTime, NiFloatKey* const* ppkKeys, uint32_t eType,
                          uint32_t uiNumKeys, uint32_t& ruiCursor);

    // Type 5: a new NiAllocArray block of m Hermite values (the caller frees it with
    // NiFreeArray; null for m = 0). Entries a key cannot supply are 0.
    static float* InterpolateMulti(float fU, const NiFloatKey* pkKey0, const NiFloatKey* pkKey1,
                                   uint32_t uiValues);
    // Type 6: a new block of m weights: 1 - w on target trunc(v0), then w on target
    // trunc(v1), where w is how far the Hermite value has gone from v0 towards v1. Targets
    // outside 0..m-1 are skipped; two keys on the same target give that target weight 1.
    static float* InterpolateTargets(float fU, const NiFloatKey* pkKey0,
                                     const NiFloatKey* pkKey1, uint32_t uiValues);

    // TCB tangents of a sequence of NiTCBFloatKey records (fewer than two keys: untouched).
    static void ComputeTCBTangents(NiFloatKey* const* ppkKeys, uint32_t uiNumKeys);
    // Per-value tangent arrays of a type-5 sequence (fewer than two keys: no arrays).
    static void ComputeMultiTCBTangents(NiFloatKey* const* ppkKeys, uint32_t uiNumKeys,
                                        uint32_t uiValues);

private:
    static Operations ms_akOperations[NiAnimationKey::KEY_TYPE_COUNT];
};

using NiFloatKeySequence = NiKeySequence<NiFloatKeyTable>;
