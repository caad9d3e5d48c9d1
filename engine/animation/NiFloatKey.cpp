// Float key operations: stream forms, equality, copies, tangents, interpolation.
#include "engine/animation/NiFloatKey.h"

#include <cmath>

#include "engine/core/NiMemory.h"

NiFloatKeyTable::Operations NiFloatKeyTable::ms_akOperations[NiAnimationKey::KEY_TYPE_COUNT];

NiMultiTCBFloatKey::~NiMultiTCBFloatKey() {
    NiFreeArray(m_pfValues);
    NiFreeArray(m_pfInTans);
    NiFreeArray(m_pfOutTans);
}

void NiMultiTCBFloatKey::SetValues(float* pfValues, uint32_t uiNumValues) {
    NiFreeArray(m_pfValues);
    NiFreeArray(m_pfInTans);
    NiFreeArray(m_pfOutTans);
    m_pfValues = pfValues;
    m_uiNumValues = pfValues ? uiNumValues : 0;
}

namespace {

const NiBezFloatKey* Bez(const NiFloatKey* pkKey) {
    return static_cast<const NiBezFloatKey*>(pkKey);
}
const NiTCBFloatKey* TCB(const NiFloatKey* pkKey) {
    return static_cast<const NiTCBFloatKey*>(pkKey);
}
const NiMultiTCBFloatKey* Multi(const NiFloatKey* pkKey) {
    return static_cast<const NiMultiTCBFloatKey*>(pkKey);
}

bool SameArrays(const float* pfA, const float* pfB, uint32_t uiCount) {
    if (!pfA || !pfB) return pfA == pfB;
    for (uint32_t i = 0; i < uiCount; ++i)
        if (pfA[i] != pfB[i]) return false;
    return true;
}

float* CopyArray(const float* pfSource, uint32_t uiCount) {
    if (!pfSource || uiCount == 0) return nullptr;
    float* pfCopy = NiAllocArray<float>(uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) pfCopy[i] = pfSource[i];
    return pfCopy;
}

// ---------------------------------------------------------------- type 0
float Zero(float, const NiFloatKey*, const NiFloatKey*) { return 0.0f; }
bool LinearEqual(const NiFloatKey* pkA, const NiFloatKey* pkB) {
    return pkA->m_fTime == pkB->m_fTime && pkA->m_fValue == pkB->m_fValue;
}

// ---------------------------------------------------------------- type 1
NiFloatKey* ReadLinear(NiStream& kStream, uint32_t) {
    NiLinFloatKey* pkKey = new NiLinFloatKey;
    kStream.ReadFloat(pkKey->m_fTime);
    kStream.ReadFloat(pkKey->m_fValue);
    return pkKey;
}
void WriteLinear(NiStream& kStream, const NiFloatKey* pkKey) {
    kStream.WriteFloat(pkKey->m_fTime);
    kStream.WriteFloat(pkKey->m_fValue);
}
NiFloatKey* CopyLinear(const NiFloatKey* pkKey, uint32_t) {
    return new NiLinFloatKey(pkKey->m_fTime, pkKey->m_fValue);
}
float InterpolateLinear(float fU, const NiFloatKey* pkKey0, const NiFloatKey* pkKey1) {
    return NiLerp(fU, pkKey0->m_fValue, pkKey1->m_fValue);
}

// ---------------------------------------------------------------- type 2
NiFloatKey* ReadBezier(NiStream& kStream, uint32_t) {
    NiBezFloatKey* pkKey = new NiBezFloatKey;
    kStream.ReadFloat(pkKey->m_fTime);
    kStream.ReadFloat(pkKey->m_fValue);
    kStream.ReadFloat(pkKey->m_fInTan);
    kStream.ReadFloat(pkKey->m_fOutTan);
    return pkKey;
}
void WriteBezier(NiStream& kStream, const NiFloatKey* pkKey) {
    WriteLinear(kStream, pkKey);
    kStream.WriteFloat(Bez(pkKey)->m_fInTan);
    kStream.WriteFloat(Bez(pkKey)->m_fOutTan);
}
bool BezierEqual(const NiFloatKey* pkA, const NiFloatKey* pkB) {
    return LinearEqual(pkA, pkB) && Bez(pkA)->m_fInTan == Bez(pkB)->m_fInTan &&
           Bez(pkA)->m_fOutTan == Bez(pkB)->m_fOutTan;
}
NiFloatKey* CopyBezier(const NiFloatKey* pkKey, uint32_t) {
    return new NiBezFloatKey(*Bez(pkKey));
}
// Hermite segment from key0's value and out-tangent to key1's value and in-tangent.
float InterpolateHermite(float fU, const NiFloatKey* pkKey0, const NiFloatKey* pkKey1) {
    return NiHermite(fU, pkKey0->m_fValue, Bez(pkKey0)->m_fOutTan, pkKey1->m_fValue,
                     Bez(pkKey1)->m_fInTan);
}

// ---------------------------------------------------------------- types 3, 4, 6
void ReadTCBFields(NiStream& kStream, NiTCBFloatKey* pkKey) {
    kStream.ReadFloat(pkKey->m_fTime);
    kStream.ReadFloat(pkKey->m_fValue);
    kStream.ReadFloat(pkKey->m_fTension);
    kStream.ReadFloat(pkKey->m_fContinuity);
    kStream.ReadFloat(pkKey->m_fBias);
}
NiFloatKey* ReadTCB(NiStream& kStream, uint32_t) {
    NiTCBFloatKey* pkKey = new NiTCBFloatKey;
    ReadTCBFields(kStream, pkKey);
    return pkKey;
}
void WriteTCB(NiStream& kStream, const NiFloatKey* pkKey) {
    WriteLinear(kStream, pkKey);
    kStream.WriteFloat(TCB(pkKey)->m_fTension);
    kStream.WriteFloat(TCB(pkKey)->m_fContinuity);
    kStream.WriteFloat(TCB(pkKey)->m_fBias);
}
bool TCBEqual(const NiFloatKey* pkA, const NiFloatKey* pkB) {
    return BezierEqual(pkA, pkB) && TCB(pkA)->m_fTension == TCB(pkB)->m_fTension &&
           TCB(pkA)->m_fContinuity == TCB(pkB)->m_fContinuity &&
           TCB(pkA)->m_fBias == TCB(pkB)->m_fBias;
}
NiFloatKey* CopyTCB(const NiFloatKey* pkKey, uint32_t) { return new NiTCBFloatKey(*TCB(pkKey)); }
NiFloatKey* CopyTarget(const NiFloatKey* pkKey, uint32_t) {
    NiTCBFloatKey* pkCopy = new NiTCBFloatKey(*TCB(pkKey));
    pkCopy->m_fValue = std::trunc(pkCopy->m_fValue);
    return pkCopy;
}
void FillTCB(NiFloatKey** ppkKeys, uint32_t uiNumKeys, uint32_t) {
    NiFloatKeyTable::ComputeTCBTangents(ppkKeys, uiNumKeys);
}

// ---------------------------------------------------------------- type 5
NiFloatKey* ReadMulti(NiStream& kStream, uint32_t uiValues) {
    NiMultiTCBFloatKey* pkKey = new NiMultiTCBFloatKey;
    ReadTCBFields(kStream, pkKey);
    if (uiValues && kStream.CheckCount(uiValues, 4, "values per key")) {
        float* pfValues = NiAllocArray<float>(uiValues);
        kStream.ReadFloatArray(pfValues, uiValues);
        pkKey->SetValues(pfValues, uiValues);
    }
    return pkKey;
}
void WriteMulti(NiStream& kStream, const NiFloatKey* pkKey) {
    WriteTCB(kStream, pkKey);
    const NiMultiTCBFloatKey* pkMulti = Multi(pkKey);
    for (uint32_t i = 0; i < pkMulti->m_uiNumValues; ++i)
        kStream.WriteFloat(pkMulti->m_pfValues ? pkMulti->m_pfValues[i] : 0.0f);
}
bool MultiEqual(const NiFloatKey* pkA, const NiFloatKey* pkB) {
    const NiMultiTCBFloatKey* pkMA = Multi(pkA);
    const NiMultiTCBFloatKey* pkMB = Multi(pkB);
    const uint32_t m = pkMA->m_uiNumValues;
    return TCBEqual(pkA, pkB) && m == pkMB->m_uiNumValues &&
           SameArrays(pkMA->m_pfValues, pkMB->m_pfValues, m) &&
           SameArrays(pkMA->m_pfInTans, pkMB->m_pfInTans, m) &&
           SameArrays(pkMA->m_pfOutTans, pkMB->m_pfOutTans, m);
}
// Copies the arrays with the record's own value count (absent arrays stay absent).
NiFloatKey* CopyMulti(const NiFloatKey* pkKey, uint32_t) {
    const NiMultiTCBFloatKey* pkSource = Multi(pkKey);
    NiMultiTCBFloatKey* pkCopy = new NiMultiTCBFloatKey(
        pkSource->m_fTime, pkSource->m_fValue, pkSource->m_fTension, pkSource->m_fContinuity,
        pkSource->m_fBias);
    pkCopy->m_fInTan = pkSource->m_fInTan;
    pkCopy->m_fOutTan = pkSource->m_fOutTan;
    const uint32_t m = pkSource->m_uiNumValues;
    pkCopy->m_uiNumValues = m;
    pkCopy->m_pfValues = CopyArray(pkSource->m_pfValues, m);
    pkCopy->m_pfInTans = CopyArray(pkSource->m_pfInTans, m);
    pkCopy->m_pfOutTans = CopyArray(pkSource->m_pfOutTans, m);
    return pkCopy;
}
void FillMulti(NiFloatKey** ppkKeys, uint32_t uiNumKeys, uint32_t uiValues) {
    NiFloatKeyTable::ComputeMultiTCBTangents(ppkKeys, uiNumKeys, uiValues);
}

void InstallAllOnce() {
    static const bool s_bInstalled = [] {
        NiFloatKeyTable::InstallType0();
        NiFloatKeyTable::InstallType1();
        NiFloatKeyTable::InstallType2();
        NiFloatKeyTable::InstallType3();
        NiFloatKeyTable::InstallType4();
        NiFloatKeyTable::InstallType5();
        NiFloatKeyTable::InstallType6();
        return true;
    }();
    (void)s_bInstalled;
}

}  // namespace

bool NiFloatKeyTable::InstallType0() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_NONE];
    if (kOps.pfnInterpolate) return false;
    kOps.pfnKeysEqual = &LinearEqual;
    kOps.pfnInterpolate = &Zero;
    return true;
}

bool NiFloatKeyTable::InstallType1() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_LINEAR];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadLinear, &WriteLinear, &LinearEqual, &CopyLinear, nullptr, &InterpolateLinear,
            8, 0};
    return true;
}

bool NiFloatKeyTable::InstallType2() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_BEZIER];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadBezier, &WriteBezier, &BezierEqual, &CopyBezier, nullptr, &InterpolateHermite,
            16, 0};
    return true;
}

bool NiFloatKeyTable::InstallType3() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_TCB];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadTCB, &WriteTCB, &TCBEqual, &CopyTCB, &FillTCB, &InterpolateHermite, 20, 0};
    return true;
}

bool NiFloatKeyTable::InstallType4() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_RESERVED];
    if (kOps.pfnInterpolate) return false;
    kOps = {nullptr, nullptr, &TCBEqual, &CopyTCB, nullptr, &Zero, 0, 0};
    return true;
}

bool NiFloatKeyTable::InstallType5() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_MULTI_TCB];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadMulti, &WriteMulti, &MultiEqual, &CopyMulti, &FillMulti, &Zero, 20, 4};
    return true;
}

bool NiFloatKeyTable::InstallType6() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_TARGET_TCB];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadTCB, &WriteTCB, &TCBEqual, &CopyTarget, &FillTCB, &Zero, 20, 0};
    return true;
}

void NiFloatKeyTable::InstallAll() { InstallAllOnce(); }

const NiFloatKeyTable::Operations* NiFloatKeyTable::GetOperations(uint32_t eType) {
    InstallAllOnce();
    return eType < NiAnimationKey::KEY_TYPE_COUNT ? &ms_akOperations[eType] : nullptr;
}

float NiFloatKeyTable::Evaluate(float fTime, NiFloatKey* const* ppkKeys, uint32_t eType,
                                uint32_t uiNumKeys, uint32_t& ruiCursor) {
    const Operations* pkOps = GetOperations(eType);
    if (!pkOps || eType == NiAnimationKey::KEY_NONE || !ppkKeys || uiNumKeys == 0) return 0.0f;
    return NiEvaluateKeyRun(fTime, ppkKeys, uiNumKeys, ruiCursor, &NiFloatKey::m_fValue,
                            pkOps->pfnInterpolate);
}

float* NiFloatKeyTable::InterpolateMulti(float fU, const NiFloatKey* pkKey0,
                                         const NiFloatKey* pkKey1, uint32_t uiValues) {
    float* pfResult = NiAllocArray<float>(uiValues);
    const NiMultiTCBFloatKey* pkM0 = Multi(pkKey0);
    const NiMultiTCBFloatKey* pkM1 = Multi(pkKey1);
    auto At = [](const float* pfArray, uint32_t uiCount, uint32_t j) {
        return pfArray && j < uiCount ? pfArray[j] : 0.0f;
    };
    for (uint32_t j = 0; j < uiValues; ++j) {
        pfResult[j] = NiHermite(fU, At(pkM0->m_pfValues, pkM0->m_uiNumValues, j),
                                At(pkM0->m_pfOutTans, pkM0->m_uiNumValues, j),
                                At(pkM1->m_pfValues, pkM1->m_uiNumValues, j),
                                At(pkM1->m_pfInTans, pkM1->m_uiNumValues, j));
    }
    return pfResult;
}

float* NiFloatKeyTable::InterpolateTargets(float fU, const NiFloatKey* pkKey0,
                                           const NiFloatKey* pkKey1, uint32_t uiValues) {
    float* pfResult = NiAllocArray<float>(uiValues);
    const float fV0 = pkKey0->m_fValue;
    const float fV1 = pkKey1->m_fValue;
    const float fH = NiHermite(fU, fV0, Bez(pkKey0)->m_fOutTan, fV1, Bez(pkKey1)->m_fInTan);
    // Two keys on one target hold it fully (no division by a zero distance).
    const float fW = (fV1 != fV0) ? (fH - fV0) / (fV1 - fV0) : 1.0f;
    // trunc toward zero, kept only when it names one of the m results (NaN fails too).
    auto Store = [&](float fTarget, float fWeight) {
        if (fTarget > -1.0f && fTarget < static_cast<float>(uiValues))
            pfResult[static_cast<uint32_t>(static_cast<int64_t>(fTarget))] = fWeight;
    };
    Store(fV0, 1.0f - fW);
    Store(fV1, fW);
    return pfResult;
}

void NiFloatKeyTable::ComputeTCBTangents(NiFloatKey* const* ppkKeys, uint32_t uiNumKeys) {
    NiComputeTCBSequence<float, NiTCBFloatKey>(
        ppkKeys, uiNumKeys, [](const NiTCBFloatKey* pkKey) { return pkKey->m_fValue; },
        [](NiTCBFloatKey* pkKey, float fIn, float fOut) {
            pkKey->m_fInTan = fIn;
            pkKey->m_fOutTan = fOut;
        });
}

void NiFloatKeyTable::ComputeMultiTCBTangents(NiFloatKey* const* ppkKeys, uint32_t uiNumKeys,
                                              uint32_t uiValues) {
    auto Key = [&](uint32_t i) { return static_cast<NiMultiTCBFloatKey*>(ppkKeys[i]); };
    // (Re)allocate the arrays: m entries each for two keys or more, none otherwise.
    for (uint32_t i = 0; i < uiNumKeys; ++i) {
        NiMultiTCBFloatKey* pkKey = Key(i);
        NiFreeArray(pkKey->m_pfInTans);
        NiFreeArray(pkKey->m_pfOutTans);
        if (uiNumKeys >= 2 && pkKey->m_uiNumValues) {
            pkKey->m_pfInTans = NiAllocArray<float>(pkKey->m_uiNumValues);
            pkKey->m_pfOutTans = NiAllocArray<float>(pkKey->m_uiNumValues);
        }
    }
    if (uiNumKeys < 2) return;
    // One scalar TCB pass per value index; a key with fewer values reads 0 for the rest.
    auto ValueAt = [&](uint32_t i, uint32_t j) {
        const NiMultiTCBFloatKey* pkKey = Key(i);
        return pkKey->m_pfValues && j < pkKey->m_uiNumValues ? pkKey->m_pfValues[j] : 0.0f;
    };
    for (uint32_t j = 0; j < uiValues; ++j) {
        for (uint32_t i = 0; i < uiNumKeys; ++i) {
            NiMultiTCBFloatKey* pkKey = Key(i);
            if (j >= pkKey->m_uiNumValues) continue;
            const float fValue = ValueAt(i, j);
            float fPrev, fNext, fPrevGap = 1.0f, fNextGap = 1.0f;
            if (i == 0) {
                fNext = ValueAt(1, j);
                fPrev = 2.0f * fValue - fNext;
            } else if (i + 1 == uiNumKeys) {
                fPrev = ValueAt(i - 1, j);
                fNext = 2.0f * fValue - fPrev;
            } else {
                fPrev = ValueAt(i - 1, j);
                fNext = ValueAt(i + 1, j);
                fPrevGap = pkKey->m_fTime - Key(i - 1)->m_fTime;
                fNextGap = Key(i + 1)->m_fTime - pkKey->m_fTime;
            }
            NiComputeTCBTangentPair(fValue, fPrev, fNext, fPrevGap, fNextGap, pkKey->m_fTension,
                                    pkKey->m_fContinuity, pkKey->m_fBias,
                                    pkKey->m_pfInTans[j], pkKey->m_pfOutTans[j]);
        }
    }
}
