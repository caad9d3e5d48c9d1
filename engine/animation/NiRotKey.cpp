// Rotation key operations: stream forms, equality, sign alignment, control quaternions,
// Squad and Euler evaluation.
#include "engine/animation/NiRotKey.h"

#include <cstring>

NiRotKeyTable::Operations NiRotKeyTable::ms_akOperations[NiAnimationKey::KEY_EULER + 1];

namespace {

const uint32_t kAxisOrders[NiEulerRotKey::AXIS_ORDER_COUNT][3] = {
    {0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1},
    {2, 1, 0}, {0, 1, 0}, {1, 2, 1}, {2, 0, 2},
};
const NiVec3 kUnitAxes[3] = {NiVec3(1.0f, 0.0f, 0.0f), NiVec3(0.0f, 1.0f, 0.0f),
                             NiVec3(0.0f, 0.0f, 1.0f)};

const NiBezRotKey* Bez(const NiRotKey* pkKey) { return static_cast<const NiBezRotKey*>(pkKey); }
const NiTCBRotKey* TCB(const NiRotKey* pkKey) { return static_cast<const NiTCBRotKey*>(pkKey); }
const NiEulerRotKey* Euler(const NiRotKey* pkKey) {
    return static_cast<const NiEulerRotKey*>(pkKey);
}

// ---------------------------------------------------------------- type 0
NiQuat Identity(float, const NiRotKey*, const NiRotKey*) { return NiQuat::Identity; }
bool LinearEqual(const NiRotKey* pkA, const NiRotKey* pkB) {
    return pkA->m_fTime == pkB->m_fTime && pkA->m_kQuat == pkB->m_kQuat;
}
void FillAligned(NiRotKey** ppkKeys, uint32_t uiNumKeys, uint32_t) {
    NiRotKeyTable::AlignSigns(ppkKeys, uiNumKeys);
}

// ---------------------------------------------------------------- type 1
void ReadTimeAndQuat(NiStream& kStream, NiRotKey* pkKey) {
    kStream.ReadFloat(pkKey->m_fTime);
    pkKey->m_kQuat.ReadFromStream(kStream);
}
NiRotKey* ReadLinear(NiStream& kStream, uint32_t) {
    NiLinRotKey* pkKey = new NiLinRotKey;
    ReadTimeAndQuat(kStream, pkKey);
    return pkKey;
}
void WriteLinear(NiStream& kStream, const NiRotKey* pkKey) {
    kStream.WriteFloat(pkKey->m_fTime);
    pkKey->m_kQuat.WriteToStream(kStream);
}
NiQuat InterpolateLinear(float fU, const NiRotKey* pkKey0, const NiRotKey* pkKey1) {
    return NiQuat::Slerp(fU, pkKey0->m_kQuat, pkKey1->m_kQuat);
}

// ---------------------------------------------------------------- type 2
NiRotKey* ReadBezier(NiStream& kStream, uint32_t) {
    NiBezRotKey* pkKey = new NiBezRotKey;
    ReadTimeAndQuat(kStream, pkKey);
    pkKey->m_kControl = pkKey->m_kQuat;
    return pkKey;
}
bool BezierEqual(const NiRotKey* pkA, const NiRotKey* pkB) {
    return LinearEqual(pkA, pkB) && Bez(pkA)->m_kControl == Bez(pkB)->m_kControl;
}
void FillBezier(NiRotKey** ppkKeys, uint32_t uiNumKeys, uint32_t) {
    if (uiNumKeys < 2) return;
    NiRotKeyTable::AlignSigns(ppkKeys, uiNumKeys);
    NiRotKeyTable::ComputeBezierControls(ppkKeys, uiNumKeys);
}
NiQuat InterpolateBezier(float fU, const NiRotKey* pkKey0, const NiRotKey* pkKey1) {
    return NiQuat::Squad(fU, pkKey0->m_kQuat, Bez(pkKey0)->m_kControl, Bez(pkKey1)->m_kControl,
                         pkKey1->m_kQuat);
}

// ---------------------------------------------------------------- type 3
NiRotKey* ReadTCB(NiStream& kStream, uint32_t) {
    NiTCBRotKey* pkKey = new NiTCBRotKey;
    ReadTimeAndQuat(kStream, pkKey);
    kStream.ReadFloat(pkKey->m_fTension);
    kStream.ReadFloat(pkKey->m_fContinuity);
    kStream.ReadFloat(pkKey->m_fBias);
    pkKey->m_kOutControl = pkKey->m_kQuat;
    pkKey->m_kInControl = pkKey->m_kQuat;
    return pkKey;
}
void WriteTCB(NiStream& kStream, const NiRotKey* pkKey) {
    WriteLinear(kStream, pkKey);
    kStream.WriteFloat(TCB(pkKey)->m_fTension);
    kStream.WriteFloat(TCB(pkKey)->m_fContinuity);
    kStream.WriteFloat(TCB(pkKey)->m_fBias);
}
bool TCBEqual(const NiRotKey* pkA, const NiRotKey* pkB) {
    const NiTCBRotKey* pkTA = TCB(pkA);
    const NiTCBRotKey* pkTB = TCB(pkB);
    return LinearEqual(pkA, pkB) && pkTA->m_fTension == pkTB->m_fTension &&
           pkTA->m_fContinuity == pkTB->m_fContinuity && pkTA->m_fBias == pkTB->m_fBias &&
           pkTA->m_kOutControl == pkTB->m_kOutControl && pkTA->m_kInControl == pkTB->m_kInControl;
}
void FillTCB(NiRotKey** ppkKeys, uint32_t uiNumKeys, uint32_t) {
    if (uiNumKeys < 2) return;
    NiRotKeyTable::AlignSigns(ppkKeys, uiNumKeys);
    NiRotKeyTable::ComputeTCBControls(ppkKeys, uiNumKeys);
}
NiQuat InterpolateTCB(float fU, const NiRotKey* pkKey0, const NiRotKey* pkKey1) {
    return NiQuat::Squad(fU, pkKey0->m_kQuat, TCB(pkKey0)->m_kOutControl,
                         TCB(pkKey1)->m_kInControl, pkKey1->m_kQuat);
}

// ---------------------------------------------------------------- type 4
// Read in the layout the stream's version calls for.
NiRotKey* ReadEuler(NiStream& kStream, uint32_t) {
    NiEulerRotKey* pkKey = new NiEulerRotKey;
    pkKey->ReadFromStream(kStream,
                          NiRotKeyTable::IsWideAxisOrderVersion(kStream.GetVersionText()));
    return pkKey;
}
void WriteEuler(NiStream& kStream, const NiRotKey* pkKey) { Euler(pkKey)->WriteToStream(kStream); }
bool EulerEqual(const NiRotKey* pkA, const NiRotKey* pkB) {
    return LinearEqual(pkA, pkB) && Euler(pkA)->IsEqual(*Euler(pkB));
}
void FillEuler(NiRotKey** ppkKeys, uint32_t uiNumKeys, uint32_t) {
    if (uiNumKeys > 0) static_cast<NiEulerRotKey*>(ppkKeys[0])->FillDerived();
}
NiQuat InterpolateEuler(float fTime, const NiRotKey* pkKey0, const NiRotKey*) {
    return Euler(pkKey0)->Evaluate(fTime);
}

// Pure quaternion of the four-component sum s·a + t·b.
NiQuat Combine(float fA, const NiQuat& kA, float fB, const NiQuat& kB) {
    return kA.Scaled(fA) + kB.Scaled(fB);
}

void InstallAllOnce() {
    static const bool s_bInstalled = [] {
        NiRotKeyTable::InstallType0();
        NiRotKeyTable::InstallType1();
        NiRotKeyTable::InstallType2();
        NiRotKeyTable::InstallType3();
        NiRotKeyTable::InstallType4();
        return true;
    }();
    (void)s_bInstalled;
}

}  // namespace

// ---------------------------------------------------------------- NiEulerRotKey

const uint32_t* NiEulerRotKey::GetAxisOrderAxes(uint32_t uiOrder) {
    return uiOrder < AXIS_ORDER_COUNT ? kAxisOrders[uiOrder] : nullptr;
}

NiQuat NiEulerRotKey::Evaluate(float fTime) const {
    NiQuat akAxis[3];
    for (uint32_t i = 0; i < 3; ++i) {
        const NiFloatKeySequence& kAxis = m_akAxes[i];
        float fAngle = 0.0f;
        if (kAxis.GetNumKeys() > 0) {
            fAngle = NiFloatKeyTable::Evaluate(fTime, kAxis.GetKeys(), kAxis.GetKeyType(),
                                               kAxis.GetNumKeys(), m_auiLastIndex[i]);
        }
        akAxis[i].FromAngleAxis(fAngle, kUnitAxes[i]);
    }
    const uint32_t* puiAxes = GetAxisOrderAxes(m_uiAxisOrder);
    if (!puiAxes) puiAxes = kAxisOrders[0];
    NiQuat kResult = NiQuat::Identity;
    for (uint32_t i = 0; i < 3; ++i) kResult = akAxis[puiAxes[i]] * kResult;
    return kResult;
}

void NiEulerRotKey::ReadFromStream(NiStream& kStream, bool bWideAxisOrder) {
    if (bWideAxisOrder) {
        kStream.ReadUInt32(m_uiAxisOrder);
    } else {
        int16_t sOrder = 0;
        kStream.ReadInt16(sOrder);
        m_uiAxisOrder = static_cast<uint32_t>(static_cast<int32_t>(sOrder));
    }
    if (!kStream.HasFailed() && m_uiAxisOrder >= AXIS_ORDER_COUNT) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "Euler axis order out of range");
        return;
    }
    for (NiFloatKeySequence& kAxis : m_akAxes) {
        if (!kAxis.Read(kStream, 0, "Euler axis key count")) return;
    }
}

void NiEulerRotKey::WriteToStream(NiStream& kStream) const {
    kStream.WriteUInt32(m_uiAxisOrder);
    for (const NiFloatKeySequence& kAxis : m_akAxes) kAxis.Write(kStream);
}

bool NiEulerRotKey::IsEqual(const NiEulerRotKey& kOther) const {
    if (m_uiAxisOrder != kOther.m_uiAxisOrder) return false;
    for (uint32_t i = 0; i < 3; ++i) {
        if (!m_akAxes[i].KeysEqual(kOther.m_akAxes[i])) return false;
    }
    return true;
}

void NiEulerRotKey::FillDerived() {
    for (NiFloatKeySequence& kAxis : m_akAxes) {
        if (kAxis.GetNumKeys() == 0) continue;
        const auto* pkOps = NiFloatKeyTable::GetOperations(kAxis.GetKeyType());
        if (pkOps && pkOps->pfnFillDerived)
            pkOps->pfnFillDerived(kAxis.GetKeys(), kAxis.GetNumKeys(), 0);
    }
}

// ---------------------------------------------------------------- NiRotKeyTable

bool NiRotKeyTable::InstallType0() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_NONE];
    if (kOps.pfnInterpolate) return false;
    kOps = {nullptr, nullptr, &LinearEqual, &FillAligned, &Identity, 0, 0};
    return true;
}

bool NiRotKeyTable::InstallType1() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_LINEAR];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadLinear, &WriteLinear, &LinearEqual, &FillAligned, &InterpolateLinear, 20, 0};
    return true;
}

bool NiRotKeyTable::InstallType2() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_BEZIER];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadBezier, &WriteLinear, &BezierEqual, &FillBezier, &InterpolateBezier, 20, 0};
    return true;
}

bool NiRotKeyTable::InstallType3() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_TCB];
    if (kOps.pfnInterpolate) return false;
    kOps = {&ReadTCB, &WriteTCB, &TCBEqual, &FillTCB, &InterpolateTCB, 32, 0};
    return true;
}

bool NiRotKeyTable::InstallType4() {
    Operations& kOps = ms_akOperations[NiAnimationKey::KEY_EULER];
    if (kOps.pfnInterpolate) return false;
    // Smallest Euler record: a 2-byte order and three empty axis sequences.
    kOps = {&ReadEuler, &WriteEuler, &EulerEqual, &FillEuler, &InterpolateEuler, 14, 0};
    return true;
}

void NiRotKeyTable::InstallAll() { InstallAllOnce(); }

const NiRotKeyTable::Operations* NiRotKeyTable::GetOperations(uint32_t eType) {
    InstallAllOnce();
    return eType <= NiAnimationKey::KEY_EULER ? &ms_akOperations[eType] : nullptr;
}

NiQuat NiRotKeyTable::Evaluate(float fTime, NiRotKey* const* ppkKeys, uint32_t eType,
                               uint32_t uiNumKeys, uint32_t& ruiCursor) {
    const Operations* pkOps = GetOperations(eType);
    if (!pkOps || eType == NiAnimationKey::KEY_NONE || !ppkKeys || uiNumKeys == 0)
        return NiQuat::Identity;
    if (eType == NiAnimationKey::KEY_EULER) return Euler(ppkKeys[0])->Evaluate(fTime);
    return NiEvaluateKeyRun(fTime, ppkKeys, uiNumKeys, ruiCursor, &NiRotKey::m_kQuat,
                            pkOps->pfnInterpolate);
}

void NiRotKeyTable::AlignSigns(NiRotKey* const* ppkKeys, uint32_t uiNumKeys) {
    for (uint32_t i = 1; i < uiNumKeys; ++i) {
        NiQuat& kQuat = ppkKeys[i]->m_kQuat;
        if (NiQuat::Dot(ppkKeys[i - 1]->m_kQuat, kQuat) < 0.0f) kQuat = kQuat.Negated();
    }
    for (uint32_t i = 0; i < uiNumKeys; ++i) {
        float& rfW = ppkKeys[i]->m_kQuat.w;
        if (rfW > 1.0f) rfW = 1.0f;
        else if (rfW < -1.0f) rfW = -1.0f;
    }
}

void NiRotKeyTable::ComputeBezierControls(NiRotKey* const* ppkKeys, uint32_t uiNumKeys) {
    for (uint32_t i = 0; i < uiNumKeys; ++i) {
        const NiQuat& kPrev = ppkKeys[i > 0 ? i - 1 : i]->m_kQuat;
        const NiQuat& kNext = ppkKeys[i + 1 < uiNumKeys ? i + 1 : i]->m_kQuat;
        static_cast<NiBezRotKey*>(ppkKeys[i])->m_kControl =
            NiQuat::SquadControlPoint(kPrev, ppkKeys[i]->m_kQuat, kNext);
    }
}

void NiRotKeyTable::ComputeTCBControls(NiRotKey* const* ppkKeys, uint32_t uiNumKeys) {
    for (uint32_t i = 0; i < uiNumKeys; ++i) {
        NiTCBRotKey* pkKey = static_cast<NiTCBRotKey*>(ppkKeys[i]);
        const NiRotKey* pkPrev = ppkKeys[i > 0 ? i - 1 : i];
        const NiRotKey* pkNext = ppkKeys[i + 1 < uiNumKeys ? i + 1 : i];
        const NiQuat& kQuat = pkKey->m_kQuat;
        const NiQuat kLogPrev = NiQuat::Log(pkPrev->m_kQuat.Conjugate() * kQuat);
        const NiQuat kLogNext = NiQuat::Log(kQuat.Conjugate() * pkNext->m_kQuat);
        // Neighbours that share one time would divide by zero: weigh both sides alike.
        const float fSpan = pkNext->m_fTime - pkPrev->m_fTime;
        float fF1 = 0.5f, fF2 = 0.5f;
        if (fSpan != 0.0f) {
            fF1 = (pkKey->m_fTime - pkPrev->m_fTime) / fSpan;
            fF2 = (pkNext->m_fTime - pkKey->m_fTime) / fSpan;
        }
        const float fT = 1.0f - pkKey->m_fTension;
        const float fC = pkKey->m_fContinuity;
        const float fB = pkKey->m_fBias;
        const NiQuat kTanOut = Combine((1.0f + fB) * (1.0f + fC), kLogPrev,
                                       (1.0f - fB) * (1.0f - fC), kLogNext)
                                   .Scaled(fF1 * fT);
        const NiQuat kTanIn = Combine((1.0f + fB) * (1.0f - fC), kLogPrev,
                                      (1.0f - fB) * (1.0f + fC), kLogNext)
                                  .Scaled(fF2 * fT);
        pkKey->m_kOutControl = kQuat * NiQuat::Exp((kTanOut - kLogNext).Scaled(0.5f));
        pkKey->m_kInControl = kQuat * NiQuat::Exp((kLogPrev - kTanIn).Scaled(0.5f));
    }
}

bool NiRotKeyTable::IsWideAxisOrderVersion(const char* pcVersion) {
    return std::strcmp(pcVersion ? pcVersion : "", "2.60") > 0;
}
