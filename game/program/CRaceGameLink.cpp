// The race game as the race sees it.
#include "game/program/CRaceGameLink.h"

#include "game/career/CGame.h"
#include "game/scene/CRaceScene.h"

int CRaceGameLink::GetContestantCount() const {
    return m_pkRaceGame ? m_pkRaceGame->GetContestantCount() : 0;
}

int CRaceGameLink::KartOfSlot(int iSlot) const {
    return m_pkRaceGame ? m_pkRaceGame->KartOfSlot(iSlot) : -1;
}

int CRaceGameLink::SlotOfKart(int iKartNumber) const {
    return m_pkRaceGame ? m_pkRaceGame->SlotOfKart(iKartNumber) : -1;
}

void CRaceGameLink::SetContestantLapCount(int iSlot, int iLap) {
    if (CRaceContestant* pkContestant = m_pkRaceGame ? m_pkRaceGame->GetContestant(iSlot) : nullptr)
        pkContestant->m_iLapCount = iLap;
}

int CRaceGameLink::GetCircuitKartCategory() const {
    const CircuitInstance* pkCircuit = m_pkRaceGame ? m_pkRaceGame->GetCurrentCircuit() : nullptr;
    return pkCircuit ? pkCircuit->KartCategory : 0;
}

int CRaceGameLink::GetEndStatus(int iKartNumber) const {
    const CRaceContestant* pkContestant = m_pkRaceGame ? m_pkRaceGame->GetContestantByKart(iKartNumber) : nullptr;
    const KartRecord* pkRecord = pkContestant ? pkContestant->GetKartRecord() : nullptr;
    return pkRecord ? pkRecord->Activity : 0;
}

void CRaceGameLink::SetEndStatus(int iKartNumber, int iStatus) {
    CRaceContestant* pkContestant = m_pkRaceGame ? m_pkRaceGame->GetContestantByKart(iKartNumber) : nullptr;
    if (KartRecord* pkRecord = pkContestant ? pkContestant->GetKartRecord() : nullptr) pkRecord->Activity = iStatus;
}

std::string CRaceGameLink::GetContestantName(int iSlot) const {
    const CRaceContestant* pkContestant = m_pkRaceGame ? m_pkRaceGame->GetContestant(iSlot) : nullptr;
    return pkContestant ? pkContestant->m_kPilot.Name : std::string();
}

int CRaceGameLink::GetContestantRole(int iSlot) const {
    const CRaceContestant* pkContestant = m_pkRaceGame ? m_pkRaceGame->GetContestant(iSlot) : nullptr;
    return pkContestant ? pkContestant->m_iRole : 0;
}

float CRaceGameLink::GetRaceClock() const { return m_pkRaceGame ? m_pkRaceGame->m_fRaceClock : 0.0f; }

void CRaceGameLink::SetRaceClock(float fSeconds) {
    if (m_pkRaceGame) m_pkRaceGame->m_fRaceClock = fSeconds;
}

bool CRaceGameLink::IsClockRunning() const { return m_pkRaceGame && m_pkRaceGame->m_bClockRunning; }

void CRaceGameLink::SetClockRunning(bool bRunning) {
    if (m_pkRaceGame) m_pkRaceGame->m_bClockRunning = bRunning;
}

void CRaceGameLink::AdvanceClock(float fSeconds) {
    if (m_pkRaceGame) m_pkRaceGame->AdvanceClock(fSeconds);
}

int CRaceGameLink::GetEndState() const { return m_pkRaceGame ? m_pkRaceGame->EndState : END_ABANDONED; }

void CRaceGameLink::SetEndState(int iState) {
    if (m_pkRaceGame) m_pkRaceGame->EndState = iState;
}

int CRaceGameLink::GetContestantLapCount(int iSlot) const {
    const CRaceContestant* pkContestant = m_pkRaceGame ? m_pkRaceGame->GetContestant(iSlot) : nullptr;
    return pkContestant ? pkContestant->m_iLapCount : 0;
}

int CRaceGameLink::GetStartOrderEntry(int iGridPosition) const {
    const CGameDescription* pkDescription = m_pkRaceGame ? m_pkRaceGame->GetDescription() : nullptr;
    if (!pkDescription || iGridPosition < 0 || iGridPosition >= MAX_KARTS) return -1;
    const int iKart = pkDescription->Ranking[iGridPosition];
    return iKart < MAX_KARTS ? iKart : -1;
}

const CReplayFrame* CRaceGameLink::PlaceOnGrid(int iSlot, int iGridPosition) {
    CRaceContestant* pkContestant = m_pkRaceGame ? m_pkRaceGame->GetContestant(iSlot) : nullptr;
    if (!pkContestant || !m_pkScene || !m_pkScene->GetKartSet() || iGridPosition < 0 ||
        iGridPosition >= CRaceScene::KART_SLOTS)
        return nullptr;
    CReplayFrame kFrame = pkContestant->m_kFrame;
    kFrame.Reset();
    kFrame.m_kPosition = m_pkScene->GetGridPosition(iGridPosition);
    kFrame.m_kRotation = m_pkScene->GetGridRotation(iGridPosition);
    m_pkRaceGame->SetKartFrame(iSlot, kFrame);
    return &pkContestant->m_kFrame;
}

void CRaceGameLink::SetKartFrame(int iSlot, const CReplayFrame& kFrame) {
    if (m_pkRaceGame) m_pkRaceGame->SetKartFrame(iSlot, kFrame);
}
