// NiIKController: degrees of freedom, cached world transforms, delta application and
// Jacobian columns; record.
#include "engine/animation/NiIKController.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiMath.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiIKController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiIKController)

namespace {

constexpr uint32_t MASTER_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;
constexpr uint32_t GOAL_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT + 1;
constexpr uint32_t PARENT_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT + 2;

// Every joint (of any master) on the objects directly below pkJoint's target.
template <class TVisit>
void ForEachChildJoint(const NiIKController* pkJoint, TVisit kVisit) {
    auto* pkNode = NiCastTo<NiNode>(pkJoint->GetTarget());
    if (!pkNode) return;
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
        NiAVObject* pkChild = pkNode->GetChildAt(i);
        if (!pkChild) continue;
        for (NiTimeController* p = pkChild->FirstController(); p; p = p->GetNext()) {
            if (auto* pkChildJoint = NiCastTo<NiIKController>(p)) kVisit(pkChildJoint);
        }
    }
}

float Component(const NiVec3& kV, uint32_t i) { return i == 0 ? kV.x : (i == 1 ? kV.y : kV.z); }
void SetComponent(NiVec3& rkV, uint32_t i, float f) {
    if (i == 0) rkV.x = f;
    else if (i == 1) rkV.y = f;
    else rkV.z = f;
}

}  // namespace

NiIKController::NiIKController() { SetDofMask(1u << 5); }

NiIKController::~NiIKController() {
    if (m_spGoal) m_spGoal->ForgetEffector(this);
    if (m_spMaster) {
        if (m_spMaster->m_pkRootController == this) m_spMaster->m_pkRootController = nullptr;
        std::vector<NiIKController*>& rkChain = m_spMaster->m_kChain;
        rkChain.erase(std::remove(rkChain.begin(), rkChain.end(), this), rkChain.end());
    }
}

void NiIKController::SetDofMask(uint8_t ucMask) {
    m_ucDofMask = ucMask;
    m_ucDofCount = 0;
    for (uint32_t i = 0; i < DOF_COUNT; ++i) m_ucDofCount += (ucMask >> i) & 1u;
}

uint32_t NiIKController::DofAt(uint32_t n) const {
    for (uint32_t i = 0; i < DOF_COUNT; ++i) {
        if (!((m_ucDofMask >> i) & 1u)) continue;
        if (n == 0) return i;
        --n;
    }
    return NO_DOF;
}

NiAVObject* NiIKController::GetTargetObject() const { return NiCastTo<NiAVObject>(GetTarget()); }

NiIKController* NiIKController::GetParentIK() const {
    const NiAVObject* pkObject = GetTargetObject();
    const NiNode* pkParent = pkObject ? pkObject->GetParent() : nullptr;
    if (!pkParent || !m_spMaster) return nullptr;
    NiIKController* pkFound = nullptr;
    for (NiTimeController* p = pkParent->FirstController(); p; p = p->GetNext()) {
        auto* pkJoint = NiCastTo<NiIKController>(p);
        if (pkJoint && pkJoint->m_spMaster == m_spMaster) pkFound = pkJoint;
    }
    return pkFound;
}

// ------------------------------------------------------------------------ world cache

void NiIKController::SetCachedWorld(const NiMat3& kRotation, const NiVec3& kPosition) {
    m_kWorldRotation = kRotation;
    m_kWorldPosition = kPosition;
    m_ucState |= WORLD_VALID_BIT;
}

void NiIKController::ParentFrame(NiMat3& rkR, NiVec3& rkP, float& rfS) const {
    if (const NiIKController* pkParent = GetParentIK()) {
        rkR = pkParent->m_kWorldRotation;
        rkP = pkParent->m_kWorldPosition;
        rfS = pkParent->m_fWorldScale;
        return;
    }
    const NiAVObject* pkObject = GetTargetObject();
    if (const NiNode* pkNode = pkObject ? pkObject->GetParent() : nullptr) {
        rkR = pkNode->m_worldRotate;
        rkP = pkNode->m_worldTranslate;
        rfS = pkNode->m_worldScale;
        return;
    }
    rkR = NiMat3::Identity;
    rkP = NiVec3();
    rfS = 1.0f;
}

NiVec3 NiIKController::ParentAxis(uint32_t i) const {
    if (const NiIKController* pkParent = GetParentIK()) return pkParent->OwnAxis(i);
    const NiAVObject* pkObject = GetTargetObject();
    if (const NiNode* pkNode = pkObject ? pkObject->GetParent() : nullptr) {
        return pkNode->m_worldRotate.GetColumn(static_cast<int>(i));
    }
    return OwnAxis(i);
}

float NiIKController::ParentScale() const {
    NiMat3 kR;
    NiVec3 kP;
    float fS = 1.0f;
    ParentFrame(kR, kP, fS);
    return fS;
}

void NiIKController::RecomputeWorld() {
    NiMat3 kR;
    NiVec3 kP;
    float fS = 1.0f;
    ParentFrame(kR, kP, fS);
    PropagateWorld(kR, kP, fS);
}

void NiIKController::PropagateWorld(const NiMat3& kR, const NiVec3& kP, float fS) {
    const NiAVObject* pkObject = GetTargetObject();
    if (!pkObject) return;
    m_kWorldRotation = kR * pkObject->m_localRotate;
    m_kWorldPosition = (kR * pkObject->m_localTranslate) * fS + kP;
    m_fWorldScale = fS * pkObject->m_fLocalScale;
    m_ucState |= WORLD_VALID_BIT;
    ForEachChildJoint(this, [&](NiIKController* pkChild) {
        pkChild->PropagateWorld(m_kWorldRotation, m_kWorldPosition, m_fWorldScale);
    });
}

void NiIKController::EnsureWorld() {
    if (IsWorldValid()) return;
    const NiAVObject* pkObject = GetTargetObject();
    if (!pkObject) return;
    if (NiIKController* pkParent = GetParentIK()) pkParent->EnsureWorld();
    NiMat3 kR;
    NiVec3 kP;
    float fS = 1.0f;
    ParentFrame(kR, kP, fS);
    m_kWorldRotation = kR * pkObject->m_localRotate;
    m_kWorldPosition = (kR * pkObject->m_localTranslate) * fS + kP;
    m_fWorldScale = fS * pkObject->m_fLocalScale;
    m_ucState |= WORLD_VALID_BIT;
}

void NiIKController::InvalidateWorld() {
    m_ucState &= static_cast<uint8_t>(~WORLD_VALID_BIT);
    ForEachChildJoint(this, [](NiIKController* pkChild) { pkChild->InvalidateWorld(); });
}

void NiIKController::ClearGoalLists() {
    m_kGoalList.clear();
    ForEachChildJoint(this, [](NiIKController* pkChild) { pkChild->ClearGoalLists(); });
}

// ------------------------------------------------------------------------ solver steps

float NiIKController::ShapeDelta(uint32_t uiDof, float fDelta, float fCurrent,
                                 float* pfNewValue) const {
    const uint8_t ucBit = static_cast<uint8_t>(1u << uiDof);
    if (m_ucSpringMask & ucBit) {
        fDelta += (m_afSpringTarget[uiDof] - fCurrent) * m_afSpringGain[uiDof];
    }
    fDelta *= 1.0f - m_afDamping[uiDof];
    float fValue = fCurrent + fDelta;
    if (m_ucLimitMask & ucBit) {
        fValue = std::clamp(fValue, m_afLower[uiDof], std::max(m_afLower[uiDof], m_afUpper[uiDof]));
        fDelta = fValue - fCurrent;
    }
    if (m_ucSoftLimitMask & ucBit) {
        // Steps towards a limit shrink in proportion to the room left before it: full at
        // the far limit, nothing at the near one.
        const float fRange = m_afUpper[uiDof] - m_afLower[uiDof];
        if (fRange < MIN_SOFT_RANGE) {
            fDelta = 0.0f;
        } else {
            const float fHalfUsed = fDelta > 0.0f ? 0.5f * (fCurrent - m_afLower[uiDof])
                                                  : 0.5f * (m_afUpper[uiDof] - fCurrent);
            if (fHalfUsed >= 0.0f) fDelta *= 1.0f - 2.0f * fHalfUsed / fRange;
        }
    }
    if (pfNewValue) *pfNewValue = fValue;
    return fDelta;
}

void NiIKController::ApplyDeltas(float* pfDeltas, const std::vector<NiIKGoal*>* pkGoals,
                                 NiVec3* pkWorldShift, NiMat3* pkWorldTurn) {
    if (pkWorldShift) *pkWorldShift = NiVec3();
    if (pkWorldTurn) *pkWorldTurn = NiMat3::Identity;
    NiAVObject* pkObject = GetTargetObject();
    if (!pkObject) return;

    // Translations along the parent frame's axes.
    uint32_t n = 0;
    bool bTranslate = false;
    NiVec3 kValue = pkObject->m_localTranslate;
    NiVec3 kShift;
    for (uint32_t i = 0; i < 3; ++i) {
        if (!((m_ucDofMask >> i) & 1u)) continue;
        bTranslate = true;
        float fNew = 0.0f;
        const float fDelta = ShapeDelta(i, pfDeltas[n], Component(kValue, i), &fNew);
        SetComponent(kValue, i, fNew);
        pfDeltas[n++] = fDelta;
        kShift += ParentAxis(i) * fDelta;
    }
    kShift *= ParentScale();

    // Rotations about the joint's own axes, at most 16 degrees each.
    const NiMat3 kM = pkObject->m_localRotate;
    const float fMaxStep = (4.0f * std::atan(1.0f)) * MAX_ROTATION_STEP_FRACTION;
    NiMat3 kL = NiMat3::Identity;
    bool bRotate = false;
    for (uint32_t j = 3; j < 6; ++j) {
        if (!((m_ucDofMask >> j) & 1u)) continue;
        const int k = static_cast<int>(j - 3), a = (k + 1) % 3, b = (k + 2) % 3;
        const float fAngle = std::fabs(kM.GetEntry(b, k)) > std::fabs(kM.GetEntry(a, k))
                                 ? -NiFastAtan2(kM.GetEntry(a, b), kM.GetEntry(a, a))
                                 : NiFastAtan2(kM.GetEntry(b, a), kM.GetEntry(b, b));
        float fDelta = std::clamp(pfDeltas[n], -fMaxStep, fMaxStep);
        fDelta = ShapeDelta(j, fDelta, fAngle, nullptr);
        pfDeltas[n++] = fDelta;
        if (fDelta == 0.0f) continue;
        NiMat3 kR;
        if (k == 0) kR.MakeXRotation(-fDelta);
        else if (k == 1) kR.MakeYRotation(-fDelta);
        else kR.MakeZRotation(-fDelta);
        kL = kL * kR;
        bRotate = true;
    }

    if (bTranslate || bRotate) InvalidateWorld();
    // Everything else a goal list names moves with this joint; this joint's own cache
    // moves once.
    auto OtherEffectors = [&](auto kMove) {
        bool bAny = false;
        if (!pkGoals) return false;
        for (NiIKGoal* pkGoal : *pkGoals) {
            NiIKController* pkEffector = pkGoal ? pkGoal->GetEffector() : nullptr;
            if (!pkEffector || pkEffector == this) continue;
            kMove(pkEffector);
            bAny = true;
        }
        return bAny;
    };

    if (bTranslate && !(kValue == NiVec3())) {
        pkObject->m_localTranslate = kValue;
        if (pkWorldShift) *pkWorldShift = kShift;
        const bool bMoved = OtherEffectors([&](NiIKController* pkEffector) {
            pkEffector->SetCachedWorld(pkEffector->m_kWorldRotation, pkEffector->m_kWorldPosition + kShift);
        });
        if (bMoved) SetCachedWorld(m_kWorldRotation, m_kWorldPosition + kShift);
    }
    if (bRotate) {
        // The same turn in world space: about this joint's world axes.
        const NiMat3 kW = m_kWorldRotation * kL * m_kWorldRotation.Transpose();
        if (pkWorldTurn) *pkWorldTurn = kW;
        const NiVec3 kP = m_kWorldPosition;
        const bool bMoved = OtherEffectors([&](NiIKController* pkEffector) {
            pkEffector->SetCachedWorld(kW * pkEffector->m_kWorldRotation,
                                       kP + kW * (pkEffector->m_kWorldPosition - kP));
        });
        if (bMoved) SetCachedWorld(m_kWorldRotation * kL, m_kWorldPosition);
        pkObject->m_localRotate = kM * kL;
    }
}

void NiIKController::JacobianColumns(const NiIKGoal* pkGoal, const NiVec3*& rpkLinear,
                                     const NiVec3*& rpkAngular) {
    const uint32_t uiCount = m_ucDofCount;
    if (m_kJacobian.size() < 2u * uiCount) m_kJacobian.resize(2u * uiCount);
    NiVec3* pkLinear = m_kJacobian.data();
    NiVec3* pkAngular = pkLinear + uiCount;
    rpkLinear = pkLinear;
    rpkAngular = pkAngular;
    NiVec3 kToEffector = (pkGoal ? pkGoal->EffectorPosition() : m_kWorldPosition) - m_kWorldPosition;
    kToEffector.NormalizeInPlace();
    for (uint32_t n = 0; n < uiCount; ++n) {
        const uint32_t uiDof = DofAt(n);
        if (uiDof < 3) {
            // A translation moves the joint along its parent frame's axis.
            pkLinear[n] = ParentAxis(uiDof);
            pkAngular[n] = NiVec3();
        } else {
            const NiVec3 kAxis = OwnAxis(uiDof - 3);
            pkAngular[n] = kAxis;
            pkLinear[n] = kAxis.Cross(kToEffector);
        }
    }
}

// ------------------------------------------------------------------------ controller slots

void NiIKController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime()) return;
    const float fKeyTime = ComputeLocalTime(fTime);
    if (m_spMaster && !GetParentIK()) m_spMaster->Solve(fKeyTime);
}

float NiIKController::ComputeLocalTime(float fTime) {
    const float fResult = NiTimeController::ComputeLocalTime(fTime);
    if (GetCycleType() != CLAMP) return fResult;
    const float fScaled = fTime * GetFrequency() + GetPhase();
    if (fScaled < fResult) return -FLT_MAX;
    if (fScaled > fResult) return FLT_MAX;
    return fResult;
}

bool NiIKController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiAVObject>(pkObject) != nullptr;
}

void NiIKController::AfterLinks(NiStream& kStream) {
    NiTimeController::AfterLinks(kStream);
    LinkNeighbours();
}

// ------------------------------------------------------------------------ record

void NiIKController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    kStream.ReadUInt8(m_ucState);
    for (uint32_t i = 0; i < DOF_COUNT; ++i) {
        kStream.ReadFloat(m_afLower[i]);
        kStream.ReadFloat(m_afUpper[i]);
        kStream.ReadFloat(m_afSpringTarget[i]);
        kStream.ReadFloat(m_afSpringGain[i]);
        kStream.ReadFloat(m_afDamping[i]);
    }
    kStream.ReadUInt32(m_uiChainIndex);
    uint8_t ucDofMask = 0;
    kStream.ReadUInt8(ucDofMask);
    SetDofMask(ucDofMask);
    kStream.ReadUInt8(m_ucLimitMask);
    kStream.ReadUInt8(m_ucSoftLimitMask);
    kStream.ReadUInt8(m_ucSpringMask);
    m_kRestTranslation.ReadFromStream(kStream);
    m_kRestRotation.ReadFromStream(kStream);
    uint32_t uiMaster = 0, uiGoal = 0, uiParent = 0;
    kStream.ReadLinkId(uiMaster);
    kStream.ReadLinkId(uiGoal);
    kStream.ReadLinkId(uiParent);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(MASTER_LINK_FIELD, uiMaster);
        pkRecord->SetLinkId(GOAL_LINK_FIELD, uiGoal);
        pkRecord->SetLinkId(PARENT_LINK_FIELD, uiParent);
    }
}

void NiIKController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    m_spMaster = kStream.LookupLinkField<NiIKMaster>(MASTER_LINK_FIELD);
    if (NiIKGoal* pkGoal = kStream.LookupLinkField<NiIKGoal>(GOAL_LINK_FIELD)) {
        pkGoal->SetEffector(this);
    }
    // The parent joint is found from the scene when needed; the stored link is checked
    // for its class only.
    kStream.LookupLinkField<NiIKController>(PARENT_LINK_FIELD);
}

bool NiIKController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spGoal) m_spGoal->CollectForWrite(kStream);
    if (m_spMaster) m_spMaster->CollectForWrite(kStream);
    return true;
}

void NiIKController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteUInt8(m_ucState);
    for (uint32_t i = 0; i < DOF_COUNT; ++i) {
        kStream.WriteFloat(m_afLower[i]);
        kStream.WriteFloat(m_afUpper[i]);
        kStream.WriteFloat(m_afSpringTarget[i]);
        kStream.WriteFloat(m_afSpringGain[i]);
        kStream.WriteFloat(m_afDamping[i]);
    }
    kStream.WriteUInt32(m_uiChainIndex);
    kStream.WriteUInt8(m_ucDofMask);
    kStream.WriteUInt8(m_ucLimitMask);
    kStream.WriteUInt8(m_ucSoftLimitMask);
    kStream.WriteUInt8(m_ucSpringMask);
    m_kRestTranslation.WriteToStream(kStream);
    m_kRestRotation.WriteToStream(kStream);
    kStream.WriteLinkId(m_spMaster);
    kStream.WriteLinkId(m_spGoal);
    kStream.WriteLinkId(GetParentIK());
}

bool NiIKController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkJoint = NiCastTo<NiIKController>(pkOther);
    if (!pkJoint) return false;
    for (uint32_t i = 0; i < DOF_COUNT; ++i) {
        if (m_afLower[i] != pkJoint->m_afLower[i] || m_afUpper[i] != pkJoint->m_afUpper[i] ||
            m_afSpringTarget[i] != pkJoint->m_afSpringTarget[i] ||
            m_afSpringGain[i] != pkJoint->m_afSpringGain[i] ||
            m_afDamping[i] != pkJoint->m_afDamping[i])
            return false;
    }
    if (m_uiChainIndex != pkJoint->m_uiChainIndex || m_ucDofMask != pkJoint->m_ucDofMask ||
        m_ucLimitMask != pkJoint->m_ucLimitMask || m_ucSoftLimitMask != pkJoint->m_ucSoftLimitMask ||
        m_ucSpringMask != pkJoint->m_ucSpringMask ||
        (m_ucState & COMPARED_STATE_BIT) != (pkJoint->m_ucState & COMPARED_STATE_BIT) ||
        !(m_kRestTranslation == pkJoint->m_kRestTranslation) ||
        m_kRestRotation != pkJoint->m_kRestRotation)
        return false;
    const NiIKMaster* pkMA = m_spMaster;
    const NiIKMaster* pkMB = pkJoint->m_spMaster;
    if ((pkMA == nullptr) != (pkMB == nullptr) || (pkMA && !pkMA->IsEqualTo(pkMB))) return false;
    const NiIKGoal* pkGA = m_spGoal;
    const NiIKGoal* pkGB = pkJoint->m_spGoal;
    if ((pkGA == nullptr) != (pkGB == nullptr)) return false;
    return !pkGA || pkGA->IsEqualTo(pkGB);
}

void NiIKController::ForEachUnownedLink(const std::function<void(const NiObject*)>& kVisit) const {
    if (m_spGoal && m_spGoal->GetGoalObject()) kVisit(m_spGoal->GetGoalObject());
}
