// NiIKGoal: targets, effector links, position and orientation errors; record.
#include "engine/animation/NiIKGoal.h"

#include "engine/animation/NiIKController.h"
#include "engine/animation/NiLoadedLink.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiIKGoal, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiIKGoal)

namespace {
constexpr uint32_t GOAL_OBJECT_LINK_FIELD = 1;
}

NiIKGoal::NiIKGoal() {
    for (uint32_t uiBit = 0; uiBit < 6; ++uiBit) SetFlag(uiBit, uiBit < 3);
}

NiIKGoal::~NiIKGoal() {
    if (m_pkEffector && m_pkEffector->GetGoal() == this) m_pkEffector->SetGoal(nullptr);
}

void NiIKGoal::SetFlag(uint32_t uiBit, bool bOn) {
    if (uiBit >= 32) return;
    if (bOn) m_uiFlags |= 1u << uiBit;
    else m_uiFlags &= ~(1u << uiBit);
    if (uiBit >= 3) return;
    switch (m_uiFlags & POSITION_BITS) {
        case 1: case 6: m_kConstraintAxis = NiVec3(1, 0, 0); break;
        case 2: case 5: m_kConstraintAxis = NiVec3(0, 1, 0); break;
        case 3: case 4: m_kConstraintAxis = NiVec3(0, 0, 1); break;
        default: m_kConstraintAxis = NiVec3(); break;
    }
}

uint32_t NiIKGoal::DisabledPositionAxes() const {
    uint32_t uiClear = 0;
    for (uint32_t uiBit = 0; uiBit < 3; ++uiBit) uiClear += ((m_uiFlags >> uiBit) & 1u) ? 0 : 1;
    return uiClear;
}

void NiIKGoal::SetEffector(NiIKController* pkController) {
    NiRef<NiIKGoal> spKeep = this;  // the old effector may hold the last reference
    if (m_pkEffector && m_pkEffector != pkController && m_pkEffector->GetGoal() == this) {
        m_pkEffector->SetGoal(nullptr);
    }
    // A controller is the effector of one goal at a time: its former goal forgets it.
    if (pkController && pkController->GetGoal() && pkController->GetGoal() != this) {
        pkController->GetGoal()->ForgetEffector(pkController);
    }
    m_pkEffector = pkController;
    if (pkController) pkController->SetGoal(this);
}

NiVec3 NiIKGoal::TargetPosition() const {
    if (!m_pkGoalObject) return NiVec3();
    NiVec3 kPos = m_pkGoalObject->m_worldTranslate;
    if ((m_uiFlags >> POSITION_OFFSET_BIT) & 1u) kPos += m_kPositionOffset;
    return kPos;
}

NiMat3 NiIKGoal::TargetRotation() const {
    if (!m_pkGoalObject) return NiMat3::Identity;
    if ((m_uiFlags >> ORIENTATION_OFFSET_BIT) & 1u) {
        return m_pkGoalObject->m_worldRotate * m_kOrientationOffset;
    }
    return m_pkGoalObject->m_worldRotate;
}

NiVec3 NiIKGoal::EffectorPosition() const {
    return m_pkEffector ? m_pkEffector->GetCachedPosition() : NiVec3();
}

NiMat3 NiIKGoal::EffectorRotation() const {
    return m_pkEffector ? m_pkEffector->GetCachedRotation() : NiMat3::Identity;
}

NiVec3 NiIKGoal::PositionError() const {
    const uint32_t uiFree = DisabledPositionAxes();
    if (uiFree == 3) return NiVec3();
    const NiVec3 kError = TargetPosition() - EffectorPosition();
    if (uiFree == 0) return kError;
    const NiVec3 kAlong = m_kConstraintAxis * kError.Dot(m_kConstraintAxis);
    return uiFree == 1 ? kError - kAlong : kAlong;
}

NiVec3 NiIKGoal::OrientationError() const {
    if ((m_uiFlags & ORIENTATION_BITS) == 0) return NiVec3();
    const NiMat3 kE = EffectorRotation();
    const NiMat3 kD = TargetRotation().TransposeTimes(kE);
    float fAngle = 0.0f;
    NiVec3 kAxis;
    kD.ToAngleAxis(fAngle, kAxis);
    NiVec3 kV = kE * kAxis;
    if (!((m_uiFlags >> 3) & 1u)) kV.x = 0.0f;
    if (!((m_uiFlags >> 4) & 1u)) kV.y = 0.0f;
    if (!((m_uiFlags >> 5) & 1u)) kV.z = 0.0f;
    return kV * fAngle;
}

void NiIKGoal::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    kStream.ReadUInt32(m_uiFlags);
    kStream.ReadFloat(m_fPositionWeight);
    kStream.ReadFloat(m_fOrientationWeight);
    m_kPositionOffset.ReadFromStream(kStream);
    m_kOrientationOffset.ReadFromStream(kStream);
    m_kConstraintAxis.ReadFromStream(kStream);
    uint32_t uiObject = 0;
    kStream.ReadLinkId(uiObject);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(GOAL_OBJECT_LINK_FIELD, uiObject);
    }
}

void NiIKGoal::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    m_pkGoalObject = kStream.LookupLinkField<NiAVObject>(GOAL_OBJECT_LINK_FIELD);
}

void NiIKGoal::AfterLinks(NiStream& kStream) {
    NiObject::AfterLinks(kStream);
    if (!m_pkGoalObject) return;
    kStream.OnceLinked([this](const NiHeldObjects& kHeld) {
        m_pkGoalObject = NiKeepIfHeld(m_pkGoalObject, kHeld);
    });
}

void NiIKGoal::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiFlags);
    kStream.WriteFloat(m_fPositionWeight);
    kStream.WriteFloat(m_fOrientationWeight);
    m_kPositionOffset.WriteToStream(kStream);
    m_kOrientationOffset.WriteToStream(kStream);
    m_kConstraintAxis.WriteToStream(kStream);
    kStream.WriteLinkId(m_pkGoalObject);
}

bool NiIKGoal::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const auto* pkGoal = NiCastTo<NiIKGoal>(pkOther);
    return pkGoal && m_uiFlags == pkGoal->m_uiFlags &&
           m_fPositionWeight == pkGoal->m_fPositionWeight &&
           m_fOrientationWeight == pkGoal->m_fOrientationWeight &&
           m_kPositionOffset == pkGoal->m_kPositionOffset &&
           m_kOrientationOffset == pkGoal->m_kOrientationOffset &&
           m_kConstraintAxis == pkGoal->m_kConstraintAxis;
}
