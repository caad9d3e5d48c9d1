// The physics driver's game-side links.
#include "game/program/CGamePhysicsDriver.h"

#include "game/shell/CDriverLinker.h"

CGamePhysicsDriver::CGamePhysicsDriver() : m_kCameraQuery(*this) {
    for (size_t i = 0; i < m_apControls.size(); ++i)
        m_apControls[i] = std::make_unique<CKartControl>(*this, static_cast<int>(i));
}

CGamePhysicsDriver::~CGamePhysicsDriver() = default;

void CGamePhysicsDriver::SetLinker(CDriverLinker* pkLinker) {
    // The linker takes the physics' contacts and wheel-effect levels itself.
    CPhysicsDriver::SetLinker(static_cast<IPhysicsEventSink*>(pkLinker));
}

bool CGamePhysicsDriver::Start() {
    if (m_kSetupSource) {
        CPhysicsRaceSetup kSetup;
        m_kSetupSource(kSetup);
        SetRaceSetup(kSetup);
    }
    return CPhysicsDriver::Start();
}

bool CGamePhysicsDriver::Load() {
    const bool bLoaded = CPhysicsDriver::Load();
    if (bLoaded && m_kLoadedHook) m_kLoadedHook(*this);
    return bLoaded;
}

IKartControl* CGamePhysicsDriver::GetKartControl(int iSlot) {
    // Only karts of the race have a control side.
    if (iSlot < 0 || iSlot >= static_cast<int>(m_apControls.size()) || !GetKart(iSlot)) return nullptr;
    return m_apControls[size_t(iSlot)].get();
}

// --- Kart controls: the kart is looked up at each call, since a race rebuilds its karts.

void CGamePhysicsDriver::CKartControl::SetControls(const CReplayFrame& kFrame) {
    if (CKartPhysics* pkKart = m_kOwner.GetKart(m_iSlot)) pkKart->SetReceivedFrame(kFrame);
}

void CGamePhysicsDriver::CKartControl::Notify(const CReplayFrame& kFrame, bool bHold) {
    if (CKartPhysics* pkKart = m_kOwner.GetKart(m_iSlot)) pkKart->Reset(kFrame, bHold);
}

void CGamePhysicsDriver::CKartControl::SetState(int iState) {
    if (CKartPhysics* pkKart = m_kOwner.GetKart(m_iSlot)) pkKart->SetState(iState);
}

void CGamePhysicsDriver::CKartControl::OnInputEvent(const InputEvent* pkEvent) {
    if (CKartPhysics* pkKart = m_kOwner.GetKart(m_iSlot)) pkKart->OnInputEvent(pkEvent);
}

// --- Camera probe.

void CGamePhysicsDriver::CCameraQuery::SetFrustum(const NiFrustum& kFrustum) {
    m_kPhysics.SetCameraRadius({kFrustum.m_fLeft, kFrustum.m_fRight, kFrustum.m_fTop, kFrustum.m_fBottom,
                                kFrustum.m_fNear, kFrustum.m_fFar});
}

NiVec3 CGamePhysicsDriver::CCameraQuery::CorrectEye(const NiVec3& kEye, const NiVec3& kTarget) {
    double adEye[3] = {kEye.x, kEye.y, kEye.z};
    const double adTarget[3] = {kTarget.x, kTarget.y, kTarget.z};
    m_kPhysics.AdjustCamera(adEye, adTarget);
    return NiVec3(static_cast<float>(adEye[0]), static_cast<float>(adEye[1]), static_cast<float>(adEye[2]));
}
