// Colour keys (linear) and their operation table: stream layout, interpolation, evaluation.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/core/NiRgba.h"

class NiColorKey : public NiAnimationKey {
public:
    NiColorKey() = default;
    NiColorKey(float fTime, const NiRgba& kColor) : NiAnimationKey(fTime), m_kColor(kColor) {}
    NiRgba m_kColor;
};

// Type 1.
class NiLinColorKey : public NiColorKey {
public:
    using NiColorKey::NiColorKey;
};

class NiColorKeyTable {
public:
    using Key = NiColorKey;
    using ReadKeyFn = NiColorKey* (*)(NiStream& kStream, uint32_t uiValues);
    using WriteKeyFn = void (*)(NiStream& kStream, const NiColorKey* pkKey);
    using KeysEqualFn = bool (*)(const NiColorKey* pkA, const NiColorKey* pkB);
    using FillDerivedFn = void (*)(NiColorKey** ppkKeys, uint32_t uiNumKeys, uint32_t uiValues);
    using InterpolateFn = NiRgba (*)(float fU, const NiColorKey* pkKey0, const NiColorKey* pkKey1);

    struct Operations {
        ReadKeyFn pfnReadKey = nullptr;
        WriteKeyFn pfnWriteKey = nullptr;
        KeysEqualFn pfnKeysEqual = nullptr;
        FillDerivedFn pfnFillDerived = nullptr;  // colour keys have no derived fields
        InterpolateFn pfnInterpolate = nullptr;
        uint32_t uiMinStreamBytes = 0;
        uint32_t uiBytesPerValue = 0;
    };

    static bool InstallType0();
    static bool InstallType1();
    static void InstallAll();

    static const Operations* GetOperations(uint32_t eType);

    // The colour of the sequence at a time. Type 0, an unknown type or no keys give
    // (0, 0, 0, 1).
    static NiRgba Evaluate(float fTime, NiColorKey* const* ppkKeys, uint32_t eType,
                           uint32_t uiNumKeys, uint32_t& ruiCursor);

private:
    static Operations ms_akOperations[NiAnimationKey::KEY_LINEAR + 1];
};

using NiColorKeySequence = NiKeySequence<NiColorKeyTable>;
