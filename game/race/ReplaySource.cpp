// The race game as the replay reads it.
#include "game/race/ReplaySource.h"

#include "game/career/CGame.h"

int CRaceGameReplaySource::GetKartCount() const
{
    return m_pkGame ? m_pkGame->GetContestantCount() : 0;
}

const CReplayFrame* CRaceGameReplaySource::GetKartFrame(int iSlot) const
{
    const CRaceContestant* pkContestant = m_pkGame ? m_pkGame->GetContestant(iSlot) : nullptr;
    return pkContestant ? &pkContestant->m_kFrame : nullptr;
}

int CRaceGameReplaySource::KartOfSlot(int iSlot) const
{
    return m_pkGame ? m_pkGame->KartOfSlot(iSlot) : -1;
}

float CRaceGameReplaySource::GetRaceClock() const
{
    return m_pkGame ? m_pkGame->m_fRaceClock : 0.0f;
}
