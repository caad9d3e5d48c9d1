// The pilots' view of the race.
#include "game/program/CGamePilotAnimator.h"

#include "game/program/CGamePhysicsDriver.h"
#include "game/scene/CRaceScene.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/RaceModeLinks.h"

int CPilotRaceContext::GetKartCount() const {
    int iCount = m_pkPhysics ? m_pkPhysics->GetKartCount() : 0;
    return iCount > PilotAnimator::MAX_KARTS ? PilotAnimator::MAX_KARTS : iCount;
}

int CPilotRaceContext::GetKartClass() const {
    IRaceRoster* pkRoster = GetRaceRoster();
    return pkRoster ? pkRoster->GetCircuitKartCategory() : 0;
}

float CPilotRaceContext::GetRaceClock() const {
    if (m_pkRaceGame) return m_pkRaceGame->GetRaceClock();
    return m_pkScene ? m_pkScene->GetRaceClock() : 0.0f;
}


PilotKartState CPilotRaceContext::GetKartState(int iSlot) const {
    PilotKartState kState;
    CKartPhysics* pkKart = m_pkPhysics ? m_pkPhysics->GetKart(iSlot) : nullptr;
    if (!pkKart) return kState;
    kState.fSpeed = pkKart->GetSpeed();
    kState.fPedal = pkKart->GetThrottle();
    kState.fSteering = pkKart->GetSteering();
    return kState;
}

bool CPilotRaceContext::IsMapMarkerVisible(int iSlot) const {
    return m_pkRender && m_pkRender->IsMapMarkerVisible(iSlot);
}

NiNode* CPilotRaceContext::GetKartNode(int iSlot) const {
    return m_pkScene ? m_pkScene->GetKartNode(iSlot) : nullptr;
}

void CPilotRaceContext::MarkEndFrame(int iSlot) {
    if (IReplayLink* pkReplay = GetReplayLink()) pkReplay->MarkEndFrame(iSlot);
}
