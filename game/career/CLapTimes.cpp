// The race's lap-time table.
#include "game/career/CLapTimes.h"

#include <algorithm>

void CLapTimes::Reset()
{
    *this = CLapTimes();
}

void CLapTimes::RecordLapTime(int iKartNumber, float fLapTime, int iLapNumber)
{
    if (iKartNumber < 0 || iKartNumber >= MAX_KARTS)
        return;
    if (fLapTime < m_afBestLapTime[iKartNumber]) {
        m_afBestLapTime[iKartNumber] = fLapTime;
        // The lap number is a byte of the table: a count outside it is kept to its range.
        m_aucBestLapNumber[iKartNumber] = static_cast<std::uint8_t>(std::clamp(iLapNumber, 0, 255));
    }
    m_afLastLapTime[iKartNumber] = fLapTime;
}
