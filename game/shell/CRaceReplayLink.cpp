// The race mode's replay link: the recorder's calls into the race.
#include "game/shell/RaceModeLinks.h"

#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"
#include "game/shell/CRenderDriver.h"

namespace {

// The drivers that hear a kart's contacts while the race runs.
template <typename Call>
void ForContactDrivers(Call kCall) {
    CDriverSet* pkSet = CGameRoot::GetCurrentDriverSet();
    if (!pkSet) return;
    for (int iDriver : {CDriverSet::PILOT, CDriverSet::RENDER, CDriverSet::SOUND})
        if (CDriver* pkDriver = pkSet->Get(iDriver)) kCall(*pkDriver);
}

}  // namespace

void CRaceReplayLink::SetRaceClock(float fSeconds) {
    if (m_pkRaceGame) m_pkRaceGame->SetRaceClock(fSeconds);
}

void CRaceReplayLink::ApplyKartFrame(int iKartNumber, const CReplayFrame& kFrame) {
    if (!m_pkRaceGame) return;
    const int iSlot = m_pkRaceGame->SlotOfKart(iKartNumber);
    if (iSlot >= 0 && iSlot < m_pkRaceGame->GetContestantCount()) m_pkRaceGame->SetKartFrame(iSlot, kFrame);
}

void CRaceReplayLink::SetKartShadow(int iSlot, bool bOn) {
    if (m_pkRender) m_pkRender->SetKartShadowEnabled(iSlot, bOn);
}

void CRaceReplayLink::SetKartShown(int iSlot, bool bOn) {
    if (m_pkRender) m_pkRender->SetKartRacing(iSlot, bOn);
}

bool CRaceReplayLink::IsKartShown(int iSlot) {
    return m_pkRender && m_pkRender->IsMapMarkerVisible(iSlot);
}

void CRaceReplayLink::OnReplayState(int iState) {
    const bool bPlayback = iState == IReplayLink::STATE_PLAYING || iState == IReplayLink::STATE_REWINDING ||
                           iState == IReplayLink::STATE_FAST_FORWARD;
    // Back to recording after playback, the karts are live again; a recording that starts
    // leaves the karts' flags as the race set them (a kart that left keeps its own).
    if (bPlayback && m_pkRender) m_pkRender->ShowReplayKarts();
    if (iState == IReplayLink::STATE_RECORDING && m_bShowsReplay && m_pkRender) m_pkRender->ShowLiveKarts();
    if (bPlayback) m_bShowsReplay = true;
    if (iState == IReplayLink::STATE_RECORDING) m_bShowsReplay = false;
    if (m_pkRaceMode) m_pkRaceMode->SetRaceActive(iState != IReplayLink::STATE_PAUSED);
}

bool CRaceReplayLink::HearsContacts() {
    if (m_pkRaceMode && m_pkRaceMode->IsGhostAllowed() && !m_pkRaceMode->IsReplayView()) return false;
    ++m_iForwardedContacts;
    return true;
}

void CRaceReplayLink::ReplayCollision(int iSlot, const KartCollisionRecord& kRecord) {
    if (HearsContacts()) ForContactDrivers([&](CDriver& kDriver) { kDriver.OnKartCollision(iSlot, kRecord); });
}

void CRaceReplayLink::ReplayWheelContact(int iSlot, const KartWheelContactRecord& kRecord) {
    if (HearsContacts()) ForContactDrivers([&](CDriver& kDriver) { kDriver.OnKartSkid(iSlot, kRecord); });
}

void CRaceReplayLink::ReplayBumperContact(int iSlot, const KartWheelContactRecord& kRecord) {
    if (HearsContacts()) ForContactDrivers([&](CDriver& kDriver) { kDriver.OnKartBumper(iSlot, kRecord); });
}

void CRaceReplayLink::SetKartWheelEffect(int iSlot, float fValue) {
    if (m_pkRender) m_pkRender->SetKartWheelEffect(iSlot, fValue);
}
