// The race results record.
#include "game/career/CNetRaceResults.h"

void CNetRaceResults::FillFromLapTimes(const CLapTimes& kTimes, const std::uint8_t aucOrder[MAX_KARTS])
{
    for (int i = 0; i < MAX_KARTS; ++i) {
        m_afSpeed[i] = kTimes.m_afTopSpeed[i];
        m_afBestLap[i] = kTimes.m_afBestLapTime[i];
        m_afRaceTime[i] = kTimes.m_afFinishTime[i];
        m_aucOrder[i] = aucOrder[i];
    }
}
