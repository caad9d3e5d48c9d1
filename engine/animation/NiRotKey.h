// Rotation keys (linear, Bezier, TCB, Euler) and their operation table: stream layouts,
// sign alignment, Squad and TCB control quaternions, Euler axis orders, evaluation.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiFloatKey.h"
#include "engine/core/NiQuat.h"

class NiRotKey : public NiAnimationKey {
public:
    NiRotKey() = default;
    NiRotKey(float fTime, const NiQuat& kQuat) : NiAnimationKey(fTime), m_kQuat(kQuat) {}
    NiQuat m_kQuat;
};

// Type 1.
class NiLinRotKey : public NiRotKey {
public:
    using NiRotKey::NiRotKey;
};

// Type 2: the Squad control quaternion at this key (derived).
class NiBezRotKey : public NiRotKey {
public:
    NiBezRotKey() = default;
    NiBezRotKey(float fTime, const NiQuat& kQuat)
        : NiRotKey(fTime, kQuat), m_kControl(kQuat) {}
    NiQuat m_kControl;
};

// Type 3: tension, continuity, bias and the two derived control quaternions.
class NiTCBRotKey : public NiRotKey {
public:
    NiTCBRotKey() = default;
    NiTCBRotKey(float fTime, const NiQuat& kQuat, float fTension, float fContinuity, float fBias)
        : NiRotKey(fTime, kQuat), m_fTension(fTension), m_fContinuity(fContinuity),
          m_fBias(fBias), m_kOutControl(kQuat), m_kInControl(kQuat) {}
    float m_fTension = 0.0f;
    float m_fContinuity = 0.0f;
    float m_fBias = 0.0f;
    NiQuat m_kOutControl;  // used when this key starts a segment
    NiQuat m_kInControl;   // used when this key ends a segment
};

// Type 4: one record stands for the whole rotation (only the first record of a sequence
// is evaluated). Angles in radians, one float sequence per axis, each with its own cursor
// (evaluation state kept in the record, so evaluation through a const record moves them).
class NiEulerRotKey : public NiRotKey {
public:
    enum Axis : uint32_t { X_AXIS = 0, Y_AXIS = 1, Z_AXIS = 2 };
    // Axis orders 0..8: XYZ, XZY, YZX, YXZ, ZXY, ZYX, XYX, YZY, ZXZ (applied in that order).
    static constexpr uint32_t AXIS_ORDER_COUNT = 9;

    NiEulerRotKey() = default;
    ~NiEulerRotKey() override = default;
    NiEulerRotKey(const NiEulerRotKey&) = delete;
    NiEulerRotKey& operator=(const NiEulerRotKey&) = delete;

    // The three axes of an order; null for an order above 8.
    static const uint32_t* GetAxisOrderAxes(uint32_t uiOrder);

    // The rotation at a time: per axis the float sequence's value (0 without keys) about
    // that unit axis, composed as Q(s2)·Q(s1)·Q(s0) for the order (s0, s1, s2). An order
    // above 8 (only possible through code) is taken as 0.
    NiQuat Evaluate(float fTime) const;

    // Axis order (u32 when bWideAxisOrder, else a signed 16-bit value widened to 32 bits),
    // then the X, Y and Z float sequences. An order above 8 fails the load.
    void ReadFromStream(NiStream& kStream, bool bWideAxisOrder);
    // The order always as 4 bytes, then the three sequences.
    void WriteToStream(NiStream& kStream) const;
    bool IsEqual(const NiEulerRotKey& kOther) const;
    // Derived fields of each non-empty axis sequence.
    void FillDerived();

    NiFloatKeySequence m_akAxes[3];
    uint32_t m_uiAxisOrder = 0;
    mutable uint32_t m_auiLastIndex[3] = {0, 0, 0};
};

class NiRotKeyTable {
public:
    using Key = NiRotKey;
    using ReadKeyFn = NiRotKey* (*)(NiStream& kStream, uint32_t uiValues);
    using WriteKeyFn = void (*)(NiStream& kStream, const NiRotKey* pkKey);
    using KeysEqualFn = bool (*)(const NiRotKey* pkA, const NiRotKey* pkB);
    using FillDerivedFn = void (*)(NiRotKey** ppkKeys, uint32_t uiNumKeys, uint32_t uiValues);
    // For type 4, fU is the time and the first key is evaluated (the second is unused).
    using InterpolateFn = NiQuat (*)(float fU, const NiRotKey* pkKey0, const NiRotKey* pkKey1);

    struct Operations {
        ReadKeyFn pfnReadKey = nullptr;
        WriteKeyFn pfnWriteKey = nullptr;
        KeysEqualFn pfnKeysEqual = nullptr;
        FillDerivedFn pfnFillDerived = nullptr;
        InterpolateFn pfnInterpolate = nullptr;
        uint32_t uiMinStreamBytes = 0;
        uint32_t uiBytesPerValue = 0;
    };

    static bool InstallType0();
    static bool InstallType1();
    static bool InstallType2();
    static bool InstallType3();
    static bool InstallType4();
    static void InstallAll();

    static const Operations* GetOperations(uint32_t eType);

    // The rotation of the sequence at a time. Type 4 evaluates the first record (the
    // cursor is not touched). Type 0, an unknown type or no keys give the identity.
    static NiQuat Evaluate(float fTime, NiRotKey* const* ppkKeys, uint32_t eType,
                           uint32_t uiNumKeys, uint32_t& ruiCursor);

    // Negates every quaternion whose dot product with its (already aligned) predecessor is
    // negative, then clamps every w to [-1, 1].
    static void AlignSigns(NiRotKey* const* ppkKeys, uint32_t uiNumKeys);
    // Squad control points of a Bezier sequence (ends use the key itself as neighbour).
    static void ComputeBezierControls(NiRotKey* const* ppkKeys, uint32_t uiNumKeys);
    // Outgoing and incoming control quaternions of a TCB sequence.
    static void ComputeTCBControls(NiRotKey* const* ppkKeys, uint32_t uiNumKeys);

    // Whether a stream of this version text stores the Euler axis order in 4 bytes: byte-wise
    // text comparison greater than "2.60".
    static bool IsWideAxisOrderVersion(const char* pcVersion);

private:
    static Operations ms_akOperations[NiAnimationKey::KEY_EULER + 1];
};

using NiRotKeySequence = NiKeySequence<NiRotKeyTable>;
