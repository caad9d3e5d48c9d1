#include "game/scene/CCameraRig.h"

#include <cmath>

#include "engine/animation/NiPathController.h"
#include "engine/render/NiCamera.h"

namespace {

bool g_bReverseView = false;

NiVec3 Blend(float fWeight, const NiVec3& kNew, const NiVec3& kOld)
{
    return kNew * fWeight + kOld * (1.0f - fWeight);
}

}  // namespace

// --- Point sources

void CNodePointSource::Set(NiAVObject* pkNode, float fX, float fY, float fZ, float fWeight)
{
    m_pkNode = pkNode;
    m_kOffset = NiVec3(fX, fY, fZ);
    m_fWeight = fWeight;
}

const NiVec3* CNodePointSource::Update(float)
{
    if (m_pkNode) {
        m_kPoint = m_bWorld ? m_pkNode->m_worldRotate * m_kOffset + m_pkNode->m_worldTranslate
                            : m_pkNode->m_localRotate * m_kOffset + m_pkNode->m_localTranslate;
    }
    return &m_kPoint;
}

const NiVec3* CNodePositionSource::Update(float)
{
    if (m_pkNode)
        m_kPoint = m_pkNode->m_worldTranslate;
    return &m_kPoint;
}

CPathPointSource::~CPathPointSource()
{
    if (m_spFollower && m_spFollower->GetParent())
        m_spFollower->GetParent()->RemoveChild(m_spFollower);
}

void CPathPointSource::Set(NiPathController* pkPath, NiNode* pkParent, float fDuration, bool bLoop)
{
    m_spPath = pkPath;
    m_pkParent = pkParent;
    m_spFollower = new NiNode();
    m_spFollower->AssignName("CPathFollowContraint");
    if (pkParent)
        pkParent->InsertChild(m_spFollower);
    if (!pkPath)
        return;
    pkPath->AttachToTarget(m_spFollower);
    pkPath->SetFlagBit(true, 3);
    pkPath->SetAnimType(NiTimeController::APP_TIME);
    if (!bLoop)
        pkPath->SetCycleType(NiTimeController::CLAMP);
    else
        pkPath->SetCycleType(((pkPath->GetFlags() >> 5) & 1u) ? NiTimeController::REVERSE
                                                               : NiTimeController::LOOP);
    // A flight of no length plays its whole path at once.
    const float fSpan = pkPath->GetHiKeyTime() - pkPath->GetLoKeyTime();
    pkPath->SetFrequency(fDuration > 0.0f && std::isfinite(fSpan) ? fSpan / fDuration : 1.0f);
    pkPath->SetPhase(0.0f);
}

const NiVec3* CPathPointSource::Update(float fTime)
{
    if (m_fStart == -1.0f || m_fStart > fTime)
        m_fStart = fTime;
    m_fElapsed = fTime - m_fStart;
    if (m_spFollower) {
        m_spFollower->UpdateSubtree(m_fElapsed);
        m_kPoint = m_spFollower->m_worldTranslate;
    }
    return &m_kPoint;
}

void CCameraPointList::Update(float fTime)
{
    // The weighted mean of the points: sources of equal weight count equally.
    NiVec3 kSum;
    float fWeights = 0.0f;
    for (const auto& pkSource : m_kSources) {
        const float fWeight = pkSource->GetWeight();
        kSum += *pkSource->Update(fTime) * fWeight;
        fWeights += fWeight;
    }
    if (fWeights != 0.0f)
        m_kPoint = kSum * (1.0f / fWeights);
}

// --- Base rig

bool CCameraRig::GetReverseSwitch() { return g_bReverseView; }
void CCameraRig::SetReverseSwitch(bool bOn) { g_bReverseView = bOn; }

void CCameraRig::SetUp(float fX, float fY, float fZ)
{
    NiVec3 kUp(fX, fY, fZ);
    const float fLength = kUp.Length();
    m_kUp = fLength > 0.000001f ? kUp * (1.0f / fLength) : NiVec3();
}

void CCameraRig::PlaceAndAim(const NiVec3& kUp)
{
    if (m_pkAnchor) {
        m_pkAnchor->m_localTranslate = m_kEye;
        m_pkAnchor->UpdateSubtree(0.0f);
    }
    if (m_pkCamera) {
        m_pkCamera->AimAt(m_kTarget, kUp);
        m_pkCamera->UpdateSubtree(0.0f);
    }
}

static void MirrorEye(NiVec3& kEye, const NiVec3& kTarget)
{
    if (g_bReverseView) {
        kEye.x += 2.0f * (kTarget.x - kEye.x);
        kEye.z += 2.0f * (kTarget.z - kEye.z);
    }
}

bool CCameraRig::Update(float fTime)
{
    m_kPreviousTarget = m_kTarget;
    m_kPreviousEye = m_kEye;
    m_kEyeList.Update(fTime);
    m_kTargetList.Update(fTime);
    m_kEye = m_kEyeList.GetPoint();
    m_kTarget = m_kTargetList.GetPoint();
    MirrorEye(m_kEye, m_kTarget);
    m_kTarget = Blend(m_fTargetBlend, m_kTarget, m_kPreviousTarget);
    m_kEye = Blend(m_fEyeBlend, m_kEye, m_kPreviousEye);
    if (m_pkCamera && m_pkAnchor)
        PlaceAndAim(m_kUp);
    return true;
}

void CCameraRig::UpdateUnblended(float fTime)
{
    const float fEye = m_fEyeBlend, fTarget = m_fTargetBlend;
    m_fEyeBlend = m_fTargetBlend = 1.0f;
    Update(fTime);
    m_fEyeBlend = fEye;
    m_fTargetBlend = fTarget;
}

void CCameraRig::SnapAndUpdate(float fTime) { UpdateUnblended(fTime); }
void CCameraRig::Snap() { UpdateUnblended(0.0f); }

void CCameraRig::SetReverseView(bool bOn)
{
    if (bOn == g_bReverseView)
        return;
    g_bReverseView = bOn;
    Snap();
}

// --- Travelling cameras

void CTravellingCamera::SetPath(NiPathController* pkPath, NiNode* pkPositionNode, float fDuration,
                                bool bLoop, NiAVObject* pkTargetNode)
{
    auto* pkEye = new CPathPointSource();
    pkEye->Set(pkPath, pkPositionNode, fDuration, bLoop);
    m_kEyeList.Add(pkEye);
    m_pkPath = pkEye;
    auto* pkTarget = new CNodePointSource();
    pkTarget->Set(pkTargetNode, 0.0f, 0.0f, 0.0f, 1.0f);
    m_kTargetList.Add(pkTarget);
    m_fDuration = fDuration;
    m_fElapsed = 0.0f;
}

bool CTravellingCamera::Update(float fTime)
{
    m_fElapsed = fTime;
    return CCameraRig::Update(fTime);
}

void CTravellingCamera::SnapToTime(float fTime)
{
    if (m_pkPath)
        m_pkPath->Restart();
    const float fEye = m_fEyeBlend, fTarget = m_fTargetBlend;
    m_fEyeBlend = m_fTargetBlend = 1.0f;
    Update(fTime);
    m_fEyeBlend = fEye;
    m_fTargetBlend = fTarget;
}

float CTravellingCamera::GetProgress() const
{
    if (!(m_fDuration > 0.0f) || !m_pkPath)
        return 1.0f;
    return m_fElapsed / m_fDuration;
}

bool CPhysicTravellingCamera::Update(float fTime)
{
    CTravellingCamera::Update(fTime);
    if (m_bPhysics && m_pkQuery) {
        const NiVec3 kC = m_pkQuery->CorrectEye(m_kEye, m_kTarget);
        if (m_pkAnchor) {
            m_pkAnchor->m_localTranslate = Blend(m_fEyeBlend, kC, kC - m_kEye + m_kPreviousEye);
            m_pkAnchor->UpdateSubtree(0.0f);
        }
        if (m_pkCamera) {
            m_pkCamera->AimAt(m_kTarget, m_kUp);
            m_pkCamera->UpdateSubtree(0.0f);
        }
    }
    return true;
}

void CPhysicTravellingCamera::SetTargetNode(NiCamera* pkCamera)
{
    m_pkCamera = pkCamera;
    // Without the physics driver there is no probe to size.
    if (m_pkQuery && pkCamera)
        m_pkQuery->SetFrustum(pkCamera->GetFrustum());
}

// --- Trackside camera

void CTracksideCamera::Set(NiAVObject* pkMarker, NiAVObject* pkFollowed)
{
    auto* pkEye = new CFixedPointSource();
    m_kStand = pkMarker ? pkMarker->m_localTranslate : NiVec3();
    pkEye->Set(m_kStand, 1.0f);
    m_kEyeList.Add(pkEye);
    auto* pkTarget = new CNodePositionSource();
    pkTarget->Set(pkFollowed, 1.0f);
    m_kTargetList.Add(pkTarget);
}

void CTracksideCamera::Retarget(NiAVObject* pkNode)
{
    if (auto* pkSource = static_cast<CNodePositionSource*>(m_kTargetList.GetSource(0)))
        pkSource->Set(pkNode, 1.0f);
    m_kTargetList.Update(0.0f);
    m_kPreviousTarget = m_kTargetList.GetPoint();
}

// --- Attached camera

void CAttachedCamera::Set(NiAVObject* pkNode, const NiVec3& kEye, const NiVec3& kTarget, bool bRoll)
{
    m_pkNode = pkNode;
    m_bRoll = bRoll;
    auto* pkEye = new CNodePointSource();
    pkEye->Set(pkNode, kEye.x, kEye.y, kEye.z, 1.0f);
    m_kEyeList.Add(pkEye);
    auto* pkTarget = new CNodePointSource();
    pkTarget->Set(pkNode, kTarget.x, kTarget.y, kTarget.z, 1.0f);
    m_kTargetList.Add(pkTarget);
}

bool CAttachedCamera::Update(float fTime)
{
    m_kPreviousTarget = m_kTarget;
    m_kPreviousEye = m_kEye;
    m_kEyeList.Update(fTime);
    m_kTargetList.Update(fTime);
    m_kEye = m_kEyeList.GetPoint();
    m_kTarget = m_kTargetList.GetPoint();
    if (m_bRoll && m_pkNode) {
        m_kPreviousUp = m_kCurrentUp;
        NiVec3 kUp(m_pkNode->m_worldRotate.GetEntry(0, 1), m_pkNode->m_worldRotate.GetEntry(1, 1),
                   m_pkNode->m_worldRotate.GetEntry(2, 1));
        const float fLength = kUp.Length();
        m_kCurrentUp = fLength > 0.000001f ? kUp * (1.0f / fLength) : NiVec3();
    } else {
        m_kCurrentUp = m_kUp;
    }
    if (m_pkCamera) {
        m_kEye = Blend(m_fEyeBlend, m_kEye, m_kPreviousEye);
        PlaceAndAim(m_kCurrentUp);
    }
    return true;
}

// --- Ideal and follow cameras

CIdealCamera::CIdealCamera()
{
    SetBlends(0.6f, 0.85f);
    m_kSettings.AddProperty("IdealPosX", ScriptBinding::BindFloat(&m_afIdealEye[0]));
    m_kSettings.AddProperty("IdealPosY", ScriptBinding::BindFloat(&m_afIdealEye[1]));
    m_kSettings.AddProperty("IdealPosZ", ScriptBinding::BindFloat(&m_afIdealEye[2]));
    m_kSettings.AddProperty("IdealLookAtX", ScriptBinding::BindFloat(&m_afIdealTarget[0]));
    m_kSettings.AddProperty("IdealLookAtY", ScriptBinding::BindFloat(&m_afIdealTarget[1]));
    m_kSettings.AddProperty("IdealLookAtZ", ScriptBinding::BindFloat(&m_afIdealTarget[2]));
}

void CIdealCamera::MakeSources(const NiVec3& kEye, const NiVec3& kTarget)
{
    auto* pkEye = new CNodePointSource();
    pkEye->Set(m_pkNode, kEye.x, kEye.y, kEye.z, 1.0f);
    pkEye->SetWorldFrame(false);
    m_kEyeList.Add(pkEye);
    auto* pkTarget = new CNodePointSource();
    pkTarget->Set(m_pkNode, kTarget.x, kTarget.y, kTarget.z, 1.0f);
    pkTarget->SetWorldFrame(false);
    m_kTargetList.Add(pkTarget);
    m_kLastNodePosition = m_pkNode ? m_pkNode->m_worldTranslate : NiVec3();
}

void CIdealCamera::Set(NiAVObject* pkNode, const NiVec3& kEye, const NiVec3& kTarget, bool bFollow)
{
    m_pkNode = pkNode;
    m_bFollow = bFollow;
    MakeSources(kEye, kTarget);
    const NiVec3 kD = kEye - kTarget;
    m_fHeightOffset = kD.y;
    m_fHorizontal = std::sqrt(kD.x * kD.x + kD.z * kD.z);
}

bool CIdealCamera::Update(float fTime)
{
    const NiVec3 kNodeNow = m_pkNode ? m_pkNode->m_worldTranslate : NiVec3();
    const NiVec3 kD = kNodeNow - m_kLastNodePosition;
    m_kPreviousTarget = m_kTarget + kD;
    m_kPreviousEye = m_kEye + kD;
    m_kEyeList.Update(fTime);
    m_kTargetList.Update(fTime);
    m_kEye = m_kEyeList.GetPoint();
    m_kTarget = m_kTargetList.GetPoint();
    MirrorEye(m_kEye, m_kTarget);
    m_kAimUp = m_kUp;
    m_kEye = Blend(m_fEyeBlend, m_kEye, m_kPreviousEye);
    m_kEye.y = 0.2f * m_kEye.y + 0.8f * (m_kTarget.y + m_fHeightOffset);
    if (m_pkAnchor) {
        m_pkAnchor->m_localTranslate = m_kEye;
        m_pkAnchor->UpdateSubtree(0.0f);
    }
    if (m_pkCamera) {
        m_pkCamera->AimAt(m_kTarget, m_kAimUp);
        m_pkCamera->UpdateSubtree(0.0f);
    }
    m_kLastNodePosition = kNodeNow;
    return true;
}

void CIdealCamera::SnapAndUpdate(float fTime)
{
    m_kLastNodePosition = m_pkNode ? m_pkNode->m_worldTranslate : NiVec3();
    UpdateUnblended(fTime);
}

void CIdealCamera::Snap() { SnapAndUpdate(0.0f); }

bool CFollowCamera::Update(float fTime)
{
    const NiVec3 kNodeNow = m_pkNode ? m_pkNode->m_worldTranslate : NiVec3();
    const NiVec3 kD = kNodeNow - m_kLastNodePosition;
    CIdealCamera::Update(fTime);
    if (m_bPhysics && m_pkQuery) {
        const NiVec3 kC = m_pkQuery->CorrectEye(m_kEye, m_kTarget);
        if (m_kCollisionOffset == NiVec3())
            m_kCollisionOffset = kC;
        else
            m_kCollisionOffset += kD;
        if (m_pkAnchor) {
            m_pkAnchor->m_localTranslate = Blend(m_fEyeBlend, kC, m_kCollisionOffset);
            m_pkAnchor->UpdateSubtree(0.0f);
        }
        if (m_pkCamera) {
            m_pkCamera->AimAt(m_kTarget, m_kAimUp);
            m_pkCamera->UpdateSubtree(0.0f);
        }
        m_kCollisionOffset = kC;
    } else {
        m_kCollisionOffset = NiVec3();
    }
    return true;
}

void CFollowCamera::SnapAndUpdate(float fTime)
{
    m_kCollisionOffset = NiVec3();
    CIdealCamera::SnapAndUpdate(fTime);
}

void CFollowCamera::Snap()
{
    m_kCollisionOffset = NiVec3();
    CIdealCamera::Snap();
}

void CFollowCamera::SetTargetNode(NiCamera* pkCamera)
{
    m_pkCamera = pkCamera;
    // Without the physics driver there is no probe to size.
    if (m_pkQuery && pkCamera)
        m_pkQuery->SetFrustum(pkCamera->GetFrustum());
}

bool CFollowCamera::SetFromSettings(NiAVObject* pkNode, bool bFollow)
{
    m_kCollisionOffset = NiVec3();
    m_pkNode = pkNode;
    m_bFollow = bFollow;
    const bool bRead = m_kSettings.LoadFile("configCamera.txt", false) == SCRIPT_FILE_OK;
    MakeSources(NiVec3(m_afIdealEye[0], m_afIdealEye[1], m_afIdealEye[2]),
                NiVec3(m_afIdealTarget[0], m_afIdealTarget[1], m_afIdealTarget[2]));
    return bRead;
}

void CFollowCamera::SetFromScript(NiAVObject* pkNode, const NiVec3& kEye, const NiVec3& kTarget,
                                  bool bFollow)
{
    m_kCollisionOffset = NiVec3();
    Set(pkNode, kEye, kTarget, bFollow);
}

// --- Free look

void CFreeLookController::Reset()
{
    m_kOrientation = NiMat3::Identity;
    if (m_pkNode) {
        m_pkNode->m_localRotate = NiMat3::Identity;
        m_pkNode->UpdateSubtree(0.0f);
    }
}

void CFreeLookController::Update(float fTime)
{
    if (m_pkNode)
        m_pkNode->UpdateSubtree(fTime);
}

void CFreeLookController::Rotate(float fAngle, const NiVec3& kAxis)
{
    if (fAngle == 0.0f || !m_pkNode)
        return;
    NiMat3 kTurn, kBack;
    kTurn.MakeRotation(fAngle, kAxis);
    kBack.MakeRotation(-fAngle, kAxis);
    m_pkNode->m_localRotate = m_pkNode->m_localRotate * kTurn;
    m_kOrientation = kBack * m_kOrientation;
}

void CFreeLookController::Move(const NiVec3& kStep)
{
    if (m_pkNode)
        m_pkNode->m_localTranslate += kStep * m_kOrientation;
}

void CFreeLookController::Turn(float fFactor, float fAmount)
{
    Rotate(fFactor * m_fTurnSpeed * fAmount, NiVec3(0.0f, 1.0f, 0.0f));
}

void CFreeLookController::Pitch(float fFactor, float fAmount)
{
    Rotate(fFactor * m_fTurnSpeed * fAmount, NiVec3(1.0f, 0.0f, 0.0f));
}

void CFreeLookController::MoveForward(float fFactor, float fAmount)
{
    const float d = fFactor * m_fMoveSpeed * fAmount;
    if (d != 0.0f)
        Move(NiVec3(0.0f, 0.0f, d));
}

void CFreeLookController::MoveUp(float fFactor, float fAmount)
{
    const float d = fFactor * m_fLiftSpeed * fAmount;
    if (d != 0.0f)
        Move(NiVec3(0.0f, d, 0.0f));
}
