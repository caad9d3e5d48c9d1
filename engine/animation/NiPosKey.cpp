// Position key operations: stream forms, equality, derived fields, interpolation.
#include "engine/animation/NiPosKey.h"

NiPosKeyTable::Operations NiPosKeyTable::ms_akOperations[NiAnimationKey::KEY_TCB + 1];

namespace {

const NiVec3 kNeutral(0.0f, 0.0f, 0.0f);

// u·v1 + (1 - u)·v0 per component.
NiVec3 LerpVec(float fU, const NiVec3& kV0, const NiVec3& kV1) {
    const float fV = 1.0f - fU;
    return {fU * kV1.x + fV * kV0.x, fU * kV1.y + fV * kV0.y, fU * kV1.z + fV * kV0.z};
}

// ---------------------------------------------------------------- type 0
NiVec3 NeutralValue(float, const NiPosKey*, const NiPosKey*) { return kNeutral; }
bool NoneEqual(const NiPosKey* pkA, const NiPosKey* pkB) {
    return pkA->m_fTime == pkB->m_fTime && pkA->m_kValue == pkB->m_kValue;
}

// ---------------------------------------------------------------- type 1
NiPosKey* ReadLinear(NiStream& kStream, uint32_t) {
    NiLinPosKey* pkKey = new NiLinPosKey;
    kStream.ReadFloat(pkKey->m_fTime);
    pkKey->m_kValue.ReadFromStream(kStream);
    return pkKey;
}
void WriteLinear(NiStream& kStream, const NiPosKey* pkKey) {
    kStream.WriteFloat(pkKey->m_fTime);
    pkKey->m_kValue.WriteToStream(kStream);
}
NiVec3 InterpolateLinear(float fU, const NiPosKey* pkKey0, const NiPosKey* pkKey1) {
    return LerpVec(fU, pkKey0->m_kValue, pkKey1->m_kValue);
}
NiVec3 DerivativeLinear(float, const NiPosKey* pkKey0, const NiPosKey* pkKey1) {
    return pkKey1->m_kValue - pkKey0->m_kValue;
}

// ---------------------------------------------------------------- types 2 and 3 (cubic)
NiPosKey* ReadBezier(NiStream& kStream, uint32_t) {
    NiBezPosKey* pkKey = new NiBezPosKey;
    kStream.ReadFloat(pkKey->m_fTime);
    pkKey->m_kValue.ReadFromStream(kStream);
    pkKey->m_kInTan.ReadFromStream(kStream);
    pkKey->m_kOutTan.ReadFromStream(kStream);
    return pkKey;
}
void WriteBezier(NiStream& kStream, const NiPosKey* pkKey) {
    const NiBezPosKey* pkBez = static_cast<const NiBezPosKey*>(pkKey);
    WriteLinear(kStream, pkKey);
    pkBez->m_kInTan.WriteToStream(kStream);
    pkBez->m_kOutTan.WriteToStream(kStream);
}
bool BezierEqual(const NiPosKey* pkA, const NiPosKey* pkB) {
    const NiBezPosKey* pkBezA = static_cast<const NiBezPosKey*>(pkA);
    const NiBezPosKey* pkBezB = static_cast<const NiBezPosKey*>(pkB);
    return NoneEqual(pkA, pkB) && pkBezA->m_kInTan == pkBezB->m_kInTan &&
           pkBezA->m_kOutTan == pkBezB->m_kOutTan;
}
void FillBezier(NiPosKey** ppkKeys, uint32_t uiNumKeys, uint32_t) {
    NiPosKeyTable::ComputeCoefficients(ppkKeys, uiNumKeys);
}
NiVec3 InterpolateCubic(float fU, const NiPosKey* pkKey0, const NiPosKey*) {
    const NiBezPosKey* pkBez = static_cast<const NiBezPosKey*>(pkKey0);
    return pkBez->m_kValue + fU * (pkBez->m_kOutTan + fU * (pkBez->m_kA + fU * pkBez->m_kB));
}
NiVec3 DerivativeCubic(float fU, const NiPosKey* pkKey0, const NiPosKey*) {
    const NiBezPosKey* pkBez = static_cast<const NiBezPosKey*>(pkKey0);
    return pkBez->m_kOutTan + fU * (2.0f * pkBez->m_kA + (3.0f * fU) * pkBez->m_kB);
}
NiVec3 SecondDerivativeCubic(float fU, const NiPosKey* pkKey0, const NiPosKey*) {
    const NiBezPosKey* pkBez = static_cast<const NiBezPosKey*>(pkKey0);
    return 2.0f * pkBez->m_kA + (6.0f * fU) * pkBez->m_kB;
}

NiPosKey* ReadTCB(NiStream& kStream, uint32_t) {
    NiTCBPosKey* pkKey = new NiTCBPosKey;
    kStream.ReadFloat(pkKey->m_fTime);
    pkKey->m_kValue.ReadFromStream(kStream);
    kStream.ReadFloat(pkKey->m_fTension);
    kStream.ReadFloat(pkKey->m_fContinuity);
    kStream.ReadFloat(pkKey->m_fBias);
    return pkKey;
}
void WriteTCB(NiStream& kStream, const NiPosKey* pkKey) {
    const NiTCBPosKey* pkTCB = static_cast<const NiTCBPosKey*>(pkKey);
    WriteLinear(kStream, pkKey);
    kStream.WriteFloat(pkTCB->m_fTension);
    kStream.WriteFloat(pkTCB->m_fContinuity);
    kStream.WriteFloat(pkTCB->m_fBias);
}
bool TCBEqual(const NiPosKey* pkA, const NiPosKey* pkB) {
    const NiTCBPosKey* pkTA = static_cast<const NiTCBPosKey*>(pkA);
    const NiTCBPosKey* pkTB = static_cast<const NiTCBPosKey*>(pkB);
    return BezierEqual(pkA, pkB) && pkTA->m_fTension == pkTB->m_fTension &&
           pkTA->m_fContinuity == pkTB->m_fContinuity && pkTA->m_fBias == pkTB->m_fBias &&
           pkTA->m_kA == pkTB->m_kA && pkTA->m_kB == pkTB->m_kB;
}
void FillTCB(NiPosKey** ppkKeys, uint32_t uiNumKeys, uint32_t) {
    NiPosKeyTable::ComputeTCBTangents(ppkKeys, uiNumKeys);
    NiPosKeyTable::ComputeCoefficients(ppkKeys, uiNumKeys);
}

void InstallAllOnce() {
    static const bool s_bInstalled = [] {
        NiPosKeyTable::InstallType0();
        NiPosKeyTable::InstallType1();
        NiPosKeyTable::InstallType2();
        NiPosKeyTable::InstallType3();
        return true;
    }();
    (void)s_bInstalled;
}

}  // namespace

bool NiPosKeyTable::InstallType0() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_NONE];
    if (kOps.pfnInterpolate) return false;
    kOps.pfnKeysEqual = &NoneEqual;
    kOps.pfnInterpolate = &NeutralValue;
    kOps.pfnDerivative = &NeutralValue;
    kOps.pfnSecondDerivative = &NeutralValue;
    return true;
}

bool NiPosKeyTable::InstallType1() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_LINEAR];
    if (kOps.pfnInterpolate) return false;
    kOps.pfnReadKey = &ReadLinear;
    kOps.pfnWriteKey = &WriteLinear;
    kOps.pfnKeysEqual = &NoneEqual;
    kOps.pfnInterpolate = &InterpolateLinear;
    kOps.pfnDerivative = &DerivativeLinear;
    kOps.pfnSecondDerivative = &NeutralValue;
    kOps.uiMinStreamBytes = 16;
    return true;
}

bool NiPosKeyTable::InstallType2() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_BEZIER];
    if (kOps.pfnInterpolate) return false;
    kOps.pfnReadKey = &ReadBezier;
    kOps.pfnWriteKey = &WriteBezier;
    kOps.pfnKeysEqual = &BezierEqual;
    kOps.pfnFillDerived = &FillBezier;
    kOps.pfnInterpolate = &InterpolateCubic;
    kOps.pfnDerivative = &DerivativeCubic;
    kOps.pfnSecondDerivative = &SecondDerivativeCubic;
    kOps.uiMinStreamBytes = 40;
    return true;
}

bool NiPosKeyTable::InstallType3() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_TCB];
    if (kOps.pfnInterpolate) return false;
    kOps.pfnReadKey = &ReadTCB;
    kOps.pfnWriteKey = &WriteTCB;
    kOps.pfnKeysEqual = &TCBEqual;
    kOps.pfnFillDerived = &FillTCB;
    kOps.pfnInterpolate = &InterpolateCubic;
    kOps.pfnDerivative = &DerivativeCubic;
    kOps.pfnSecondDerivative = &SecondDerivativeCubic;
    kOps.uiMinStreamBytes = 28;
    return true;
}

void NiPosKeyTable::InstallAll() { InstallAllOnce(); }

const NiPosKeyTable::Operations* NiPosKeyTable::GetOperations(uint32_t eType) {
    InstallAllOnce();
    return eType <= NiAnimationKey::KEY_TCB ? &ms_akOperations[eType] : nullptr;
}

NiVec3 NiPosKeyTable::Evaluate(float fTime, NiPosKey* const* ppkKeys, uint32_t eType,
                               uint32_t uiNumKeys, uint32_t& ruiCursor) {
    const Operations* pkOps = GetOperations(eType);
    if (!pkOps || eType == NiAnimationKey::KEY_NONE || !ppkKeys || uiNumKeys == 0)
        return kNeutral;
    return NiEvaluateKeyRun(fTime, ppkKeys, uiNumKeys, ruiCursor, &NiPosKey::m_kValue,
                            pkOps->pfnInterpolate);
}

void NiPosKeyTable::ComputeTCBTangents(NiPosKey* const* ppkKeys, uint32_t uiNumKeys) {
    NiComputeTCBSequence<NiVec3, NiTCBPosKey>(
        ppkKeys, uiNumKeys, [](const NiTCBPosKey* pkKey) { return pkKey->m_kValue; },
        [](NiTCBPosKey* pkKey, const NiVec3& kIn, const NiVec3& kOut) {
            pkKey->m_kInTan = kIn;
            pkKey->m_kOutTan = kOut;
        });
}

void NiPosKeyTable::ComputeCoefficients(NiPosKey* const* ppkKeys, uint32_t uiNumKeys) {
    for (uint32_t i = 0; i + 1 < uiNumKeys; ++i) {
        NiBezPosKey* pkKey0 = static_cast<NiBezPosKey*>(ppkKeys[i]);
        const NiBezPosKey* pkKey1 = static_cast<const NiBezPosKey*>(ppkKeys[i + 1]);
        const NiVec3 kDelta = pkKey1->m_kValue - pkKey0->m_kValue;
        pkKey0->m_kA = 3.0f * kDelta - 2.0f * pkKey0->m_kOutTan - pkKey1->m_kInTan;
        pkKey0->m_kB = pkKey0->m_kOutTan + pkKey1->m_kInTan - 2.0f * kDelta;
    }
}
