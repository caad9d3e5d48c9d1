// The race results record.
#include "game/career/CNetRaceResults.h"

#include <algorithm>

void ListEachRaceKartOnce(std::uint8_t* pucOrder, int iPlaces, const std::vector<int>& kRaceKarts)
{
    if (iPlaces <= 0)
        return;
    auto IsRaceKart = [&](int iKart) { return std::find(kRaceKarts.begin(), kRaceKarts.end(), iKart) != kRaceKarts.end(); };
    std::vector<std::uint8_t> kListed;
    for (int i = 0; i < iPlaces; ++i) {
        const std::uint8_t ucKart = pucOrder[i];
        if (IsRaceKart(ucKart) && std::find(kListed.begin(), kListed.end(), ucKart) == kListed.end())
            kListed.push_back(ucKart);
    }
    for (int iKart : kRaceKarts)
        if (iKart >= 0 && iKart < NO_KART_IN_PLACE &&
            std::find(kListed.begin(), kListed.end(), static_cast<std::uint8_t>(iKart)) == kListed.end())
            kListed.push_back(static_cast<std::uint8_t>(iKart));
    for (int i = 0; i < iPlaces; ++i)
        pucOrder[i] = static_cast<std::size_t>(i) < kListed.size() ? kListed[static_cast<std::size_t>(i)] : NO_KART_IN_PLACE;
}

void CNetRaceResults::FillFromLapTimes(const CLapTimes& kTimes, const std::uint8_t aucOrder[MAX_KARTS])
{
    for (int i = 0; i < MAX_KARTS; ++i) {
        m_afSpeed[i] = kTimes.m_afTopSpeed[i];
        m_afBestLap[i] = kTimes.m_afBestLapTime[i];
        m_afRaceTime[i] = kTimes.m_afFinishTime[i];
        m_aucOrder[i] = aucOrder[i];
    }
}
