// NiPathController: segment search by key time or arc length, Gauss-Legendre arc lengths
// with Newton steps, curve frames with smoothing, banking and follow axes, the record.
#include "engine/animation/NiPathController.h"

#include <cmath>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiPathController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiPathController)

namespace {

constexpr uint32_t PATH_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;
constexpr uint32_t PERCENT_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT + 1;

// 5-point Gauss-Legendre nodes and weights on [0, 1].
constexpr int GAUSS_POINTS = 5;
constexpr float GAUSS_NODES[GAUSS_POINTS] = {0.046910077f, 0.23076534f, 0.5f, 0.76923466f,
                                             0.9530899f};
constexpr float GAUSS_WEIGHTS[GAUSS_POINTS] = {0.11846344f, 0.23931433f, 0.28444445f,
                                               0.23931433f, 0.11846344f};
constexpr int MAX_NEWTON_STEPS = 32;
constexpr float NEWTON_TOLERANCE = 0.0001f;
// Below this a vector is taken as having no direction.
constexpr float DIRECTION_EPSILON = 1e-6f;
// Flag bits that equality compares besides the base's (4 to 10).
constexpr uint16_t COMPARED_PATH_BITS = 0x07F0;

const NiPosKeyTable::Operations* PathOps(const NiPosData* pkData) {
    return pkData ? NiPosKeyTable::GetOperations(pkData->GetKeyType()) : nullptr;
}

}  // namespace

NiPathController::NiPathController() {
    SetFlag(CURVE_FRAME_BIT, false);
    SetFlag(CONST_VELOCITY_BIT, false);
    SetFlag(FOLLOW_BIT, false);
    SetFlag(FLIP_BIT, false);
    SetFlag(BANK_BIT, false);
    SetFlag(ARC_STALE_BIT, true);
    SetFlag(OPEN_PATH_BIT, true);
}

NiPathController::~NiPathController() = default;

void NiPathController::SetPathData(NiPosData* pkData) {
    m_spPathData = pkData;
    m_uiLastPathIdx = 0;
    m_spArcLengths.reset();
    m_uiArcLengthCount = 0;
    m_fTotalLength = -1.0f;
    SetFlag(ARC_STALE_BIT, true);
}

void NiPathController::SetPercentageData(NiFloatData* pkData) {
    m_spPercentData = pkData;
    m_uiLastPercentIdx = 0;
}

NiVec3 NiPathController::Derivative(uint32_t uiI0, uint32_t uiI1, float fU) const {
    const NiPosKeyTable::Operations* pkOps = PathOps(m_spPathData);
    if (!pkOps || !pkOps->pfnDerivative) return NiVec3(0.0f, 0.0f, 0.0f);
    NiPosKey** ppkKeys = m_spPathData->GetKeys();
    return pkOps->pfnDerivative(fU, ppkKeys[uiI0], ppkKeys[uiI1]);
}

float NiPathController::SegmentLength(uint32_t uiI0, uint32_t uiI1, float fU) const {
    float fSum = 0.0f;
    for (int j = 0; j < GAUSS_POINTS; ++j) {
        fSum += GAUSS_WEIGHTS[j] * Derivative(uiI0, uiI1, fU * GAUSS_NODES[j]).Length();
    }
    return fU * fSum;
}

float NiPathController::ComputeArcLengths() {
    if (m_fTotalLength >= 0.0f) return m_fTotalLength;
    const uint32_t uiNumKeys = m_spPathData ? m_spPathData->GetNumKeys() : 0;
    m_spArcLengths.reset();
    m_uiArcLengthCount = 0;
    if (uiNumKeys == 0) {
        m_fTotalLength = 0.0f;
        return m_fTotalLength;
    }
    m_spArcLengths.reset(new float[uiNumKeys]);
    m_uiArcLengthCount = uiNumKeys;
    m_spArcLengths[0] = 0.0f;
    for (uint32_t i = 0; i + 1 < uiNumKeys; ++i) {
        m_spArcLengths[i + 1] = m_spArcLengths[i] + SegmentLength(i, i + 1, 1.0f);
    }
    m_fTotalLength = m_spArcLengths[uiNumKeys - 1];
    return m_fTotalLength;
}

void NiPathController::UpdateArcLengths() {
    if (GetFlag(ARC_STALE_BIT)) {
        ComputeArcLengths();
        SetFlag(ARC_STALE_BIT, false);
    }
}

float NiPathController::GetArcLength(uint32_t uiIndex) const {
    return uiIndex < m_uiArcLengthCount ? m_spArcLengths[uiIndex] : 0.0f;
}

bool NiPathController::SegmentByParameter(float fPercent, uint32_t& ruiI0, uint32_t& ruiI1,
                                          float& rfU) {
    NiPosKey* const* ppkKeys = m_spPathData->GetKeys();
    const uint32_t n = m_spPathData->GetNumKeys();
    if (fPercent <= ppkKeys[0]->m_fTime) {
        ruiI0 = 0, ruiI1 = 1, rfU = 0.0f;
        return true;
    }
    if (fPercent >= ppkKeys[n - 1]->m_fTime) {
        ruiI0 = n - 2, ruiI1 = n - 1, rfU = 1.0f;
        return true;
    }
    uint32_t uiStart = m_uiLastPathIdx <= n - 2 ? m_uiLastPathIdx : 0;
    for (int iPass = 0; iPass < 2; ++iPass) {
        for (uint32_t i = uiStart; i <= n - 2; ++i) {
            const float fT0 = ppkKeys[i]->m_fTime;
            const float fT1 = ppkKeys[i + 1]->m_fTime;
            if (fT0 == fPercent || (fT0 < fPercent && fPercent < fT1)) {
                m_uiLastPathIdx = i;
                ruiI0 = i, ruiI1 = i + 1;
                // A key exactly at the value starts its segment (no division by a zero
                // gap between keys sharing one time).
                rfU = fT0 == fPercent ? 0.0f : (fPercent - fT0) / (fT1 - fT0);
                return true;
            }
        }
        if (uiStart == 0) break;
        uiStart = 0;
    }
    return false;
}

bool NiPathController::SegmentByArcLength(float fPercent, uint32_t& ruiI0, uint32_t& ruiI1,
                                          float& rfU) {
    if (GetFlag(ARC_STALE_BIT) || m_fTotalLength < 0.0f) {
        ComputeArcLengths();
        SetFlag(ARC_STALE_BIT, false);
    }
    const uint32_t n = m_spPathData->GetNumKeys();
    if (m_uiArcLengthCount != n) {
        // The keys changed under the table: build it again.
        m_fTotalLength = -1.0f;
        ComputeArcLengths();
    }
    if (fPercent <= 0.0f) {
        ruiI0 = 0, ruiI1 = 1, rfU = 0.0f;
        return true;
    }
    if (fPercent >= 1.0f) {
        ruiI0 = n - 2, ruiI1 = n - 1, rfU = 1.0f;
        return true;
    }
    const float fLength = fPercent * m_fTotalLength;
    uint32_t i = 1;
    while (i < n - 1 && fLength > m_spArcLengths[i]) ++i;
    const float fToGo = fLength - m_spArcLengths[i - 1];
    const float fSegment = m_spArcLengths[i] - m_spArcLengths[i - 1];
    // A segment of no length (coincident keys) is taken at its start.
    float fU = fSegment > 0.0f ? fToGo / fSegment : 0.0f;
    for (int iStep = 0; iStep < MAX_NEWTON_STEPS && fSegment > 0.0f; ++iStep) {
        const float fG = SegmentLength(i - 1, i, fU) - fToGo;
        if (std::fabs(fG) <= NEWTON_TOLERANCE) break;
        const float fSpeed = Derivative(i - 1, i, fU).Length();
        if (fSpeed < DIRECTION_EPSILON) break;
        fU = fU - fG / fSpeed;
    }
    m_uiLastPathIdx = i - 1;
    ruiI0 = i - 1, ruiI1 = i, rfU = fU;
    return true;
}

bool NiPathController::FindSegment(float fPercent, uint32_t& ruiI0, uint32_t& ruiI1, float& rfU) {
    if (!m_spPathData || m_spPathData->GetNumKeys() < 2) return false;
    return GetFlag(CONST_VELOCITY_BIT) ? SegmentByArcLength(fPercent, ruiI0, ruiI1, rfU)
                                       : SegmentByParameter(fPercent, ruiI0, ruiI1, rfU);
}

bool NiPathController::CurveFrame(uint32_t uiI0, uint32_t uiI1, float fU, NiVec3& rkT,
                                  NiVec3& rkN, NiVec3& rkB) const {
    const NiPosKeyTable::Operations* pkOps = PathOps(m_spPathData);
    const NiVec3 kD1 = Derivative(uiI0, uiI1, fU);
    NiVec3 kD2(0.0f, 0.0f, 0.0f);
    if (pkOps && pkOps->pfnSecondDerivative) {
        NiPosKey** ppkKeys = m_spPathData->GetKeys();
        kD2 = pkOps->pfnSecondDerivative(fU, ppkKeys[uiI0], ppkKeys[uiI1]);
    }
    const float fSpeed = kD1.Length();
    if (!(fSpeed > 0.0f)) return false;
    rkT = kD1 / fSpeed;
    const float fSqrSpeed = kD1.Dot(kD1);
    NiVec3 kN;
    if (kD1.Cross(kD2).Length() / fSqrSpeed > DIRECTION_EPSILON) {
        kN = kD2 * fSqrSpeed - kD1 * kD1.Dot(kD2);
    } else if (std::fabs(rkT.x) > DIRECTION_EPSILON || std::fabs(rkT.y) > DIRECTION_EPSILON) {
        kN = NiVec3(rkT.y, -rkT.x, 0.0f);
    } else {
        kN = NiVec3(0.0f, -rkT.z, rkT.y);
    }
    kN.NormalizeInPlace();
    rkN = kN;
    rkB = rkT.Cross(kN);
    return true;
}

bool NiPathController::ComputeOrientation(uint32_t uiI0, uint32_t uiI1, float fU,
                                          NiMat3& rkRotation) const {
    const uint32_t n = m_spPathData ? m_spPathData->GetNumKeys() : 0;
    if (n < 2) {
        rkRotation.MakeIdentity();
        return true;
    }
    NiVec3 kT, kN, kB;
    if (!CurveFrame(uiI0, uiI1, fU, kT, kN, kB)) return false;

    NiMat3 kM;
    if (!GetFlag(CURVE_FRAME_BIT)) {
        NiVec3 kW = NiVec3(0.0f, 0.0f, 1.0f).Cross(kT);
        kW.NormalizeInPlace();
        kM = NiMat3(kT, kW, kT.Cross(kW));
    } else {
        const float s = m_fSmoothing;
        const bool bClosed = !GetFlag(OPEN_PATH_BIT);
        bool bBlended = false;
        NiVec3 kT2, kB2;
        if (s != 0.0f && fU >= 1.0f - s) {
            const uint32_t j = (bClosed && uiI1 == n - 1) ? 0 : uiI1;
            NiVec3 kNCur, kNNext;
            if (j < n - 1 && CurveFrame(uiI0, uiI1, 1.0f - s, kT2, kNCur, kB2) &&
                CurveFrame(j, j + 1, s, kT2, kNNext, kB2)) {
                const float b = (1.0f - fU + s) / (2.0f * s);
                const float c = 1.0f - b;
                kN = kNCur * b + kNNext * c;
                bBlended = true;
            }
        } else if (s != 0.0f && fU <= s) {
            const uint32_t j = (bClosed && uiI0 == 0) ? n - 1 : uiI0;
            NiVec3 kNPrev, kNCur;
            if (j != 0 && CurveFrame(j - 1, j, 1.0f - s, kT2, kNPrev, kB2) &&
                CurveFrame(uiI0, uiI1, s, kT2, kNCur, kB2)) {
                const float c = (s - fU) / (2.0f * s);
                const float b = 1.0f - c;
                kN = kNPrev * c + kNCur * b;
                bBlended = true;
            }
        }
        if (bBlended) {
            kN.NormalizeInPlace();
            kB = kT.Cross(kN);
        }
        kM = NiMat3(kT, -kN, -kB);
    }

    if (GetFlag(FLIP_BIT)) {
        kM.SetColumn(0, -kM.GetColumn(0));
        kM.SetColumn(1, -kM.GetColumn(1));
    }
    if (m_sFollowAxis == 1) {
        const NiVec3 kOld0 = kM.GetColumn(0);
        kM.SetColumn(0, -kM.GetColumn(1));
        kM.SetColumn(1, kOld0);
    } else if (m_sFollowAxis == 2) {
        const NiVec3 kOld0 = kM.GetColumn(0);
        kM.SetColumn(0, -kM.GetColumn(2));
        kM.SetColumn(2, kOld0);
    }
    if (GetFlag(BANK_BIT)) {
        NiMat3 kBank;
        kBank.MakeRotation(static_cast<float>(m_iBankDir) * m_fMaxBankAngle, kT);
        kM = kBank * kM;
    }
    rkRotation = kM;
    return true;
}

void NiPathController::AdvanceTo(float fTime) {
    if (!m_spPercentData || !m_spPathData) return;
    if (m_spPercentData->GetNumKeys() == 0 || m_spPathData->GetNumKeys() == 0) return;
    if (!IsActive() || fTime == GetLastTime()) return;
    NiAVObject* pkTarget = NiCastTo<NiAVObject>(GetTarget());
    if (!pkTarget) return;
    // A curve needs two keys; a single key gives no segment to move on.
    if (m_spPathData->GetNumKeys() < 2) return;

    const float fKeyTime = ComputeLocalTime(fTime);
    const float fPercent =
        NiFloatKeyTable::Evaluate(fKeyTime, m_spPercentData->GetKeys(),
                                  m_spPercentData->GetKeyType(), m_spPercentData->GetNumKeys(),
                                  m_uiLastPercentIdx);
    uint32_t uiI0 = 0, uiI1 = 1;
    float fU = 0.0f;
    if (!FindSegment(fPercent, uiI0, uiI1, fU)) return;

    if (GetFlag(FOLLOW_BIT)) {
        NiMat3 kRotation;
        if (ComputeOrientation(uiI0, uiI1, fU, kRotation)) pkTarget->m_localRotate = kRotation;
    }
    const NiPosKeyTable::Operations* pkOps = PathOps(m_spPathData);
    if (pkOps && pkOps->pfnInterpolate) {
        NiPosKey** ppkKeys = m_spPathData->GetKeys();
        pkTarget->m_localTranslate = pkOps->pfnInterpolate(fU, ppkKeys[uiI0], ppkKeys[uiI1]);
    }
}

bool NiPathController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiAVObject>(pkObject) != nullptr;
}

NiObject* NiPathController::CreateCopy() {
    auto* pkCopy = new NiPathController;
    CopyMembers(pkCopy);
    pkCopy->m_spPathData = m_spPathData;
    pkCopy->m_spPercentData = m_spPercentData;
    pkCopy->m_iBankDir = m_iBankDir;
    pkCopy->m_fMaxBankAngle = m_fMaxBankAngle;
    pkCopy->m_fSmoothing = m_fSmoothing;
    pkCopy->m_sFollowAxis = m_sFollowAxis;
    // The flags word is the source's, the table-stale bit too. A copy without a table
    // builds one at its first constant-velocity update.
    if (pkCopy->GetFlag(CONST_VELOCITY_BIT)) pkCopy->UpdateArcLengths();
    return pkCopy;
}

void NiPathController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    kStream.ReadInt32(m_iBankDir);
    kStream.ReadFloat(m_fMaxBankAngle);
    kStream.ReadFloat(m_fSmoothing);
    kStream.ReadInt16(m_sFollowAxis);
    uint32_t uiPath = 0, uiPercent = 0;
    kStream.ReadLinkId(uiPath);
    kStream.ReadLinkId(uiPercent);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(PATH_LINK_FIELD, uiPath);
        pkRecord->SetLinkId(PERCENT_LINK_FIELD, uiPercent);
    }
}

void NiPathController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    m_spPathData = kStream.LookupLinkField<NiPosData>(PATH_LINK_FIELD);
    m_spPercentData = kStream.LookupLinkField<NiFloatData>(PERCENT_LINK_FIELD);
}

bool NiPathController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spPathData) m_spPathData->CollectForWrite(kStream);
    if (m_spPercentData) m_spPercentData->CollectForWrite(kStream);
    return true;
}

void NiPathController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteInt32(m_iBankDir);
    kStream.WriteFloat(m_fMaxBankAngle);
    kStream.WriteFloat(m_fSmoothing);
    kStream.WriteInt16(m_sFollowAxis);
    kStream.WriteLinkId(m_spPathData);
    kStream.WriteLinkId(m_spPercentData);
}

bool NiPathController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkPath = NiCastTo<NiPathController>(pkOther);
    if (!pkPath) return false;
    auto SameData = [](const NiObject* pkA, const NiObject* pkB) {
        return (!pkA || !pkB) ? (!pkA && !pkB) : pkA->IsEqualTo(pkB);
    };
    if (!SameData(m_spPathData, pkPath->m_spPathData)) return false;
    if (!SameData(m_spPercentData, pkPath->m_spPercentData)) return false;
    if ((m_spArcLengths != nullptr) != (pkPath->m_spArcLengths != nullptr)) return false;
    if (m_spArcLengths) {
        if (m_uiArcLengthCount != pkPath->m_uiArcLengthCount) return false;
        for (uint32_t i = 0; i < m_uiArcLengthCount; ++i) {
            if (m_spArcLengths[i] != pkPath->m_spArcLengths[i]) return false;
        }
    }
    return m_fTotalLength == pkPath->m_fTotalLength &&
           (GetFlags() & COMPARED_PATH_BITS) == (pkPath->GetFlags() & COMPARED_PATH_BITS) &&
           m_iBankDir == pkPath->m_iBankDir && m_fMaxBankAngle == pkPath->m_fMaxBankAngle &&
           m_fSmoothing == pkPath->m_fSmoothing && m_sFollowAxis == pkPath->m_sFollowAxis;
}

void NiPathController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiPathController"));
}
