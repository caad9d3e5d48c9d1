// CNetRaceResults: the results record of a race, by kart number: each kart's top speed,
// best lap and race time, and the finishing order (the kart number at each place). The AI
// makes it when the race ends; the game flow, the game types and the network keep it.
#pragma once

#include "game/career/CLapTimes.h"

#include <cstdint>

class CNetRaceResults {
public:
    virtual ~CNetRaceResults() = default;

    // Copies the table's top speeds, best lap times and finish times, and the eight order
    // bytes (kart numbers, first place first).
    void FillFromLapTimes(const CLapTimes& kTimes, const std::uint8_t aucOrder[MAX_KARTS]);

    float m_afSpeed[MAX_KARTS] = {};     // m/s
    float m_afBestLap[MAX_KARTS] = {};   // seconds
    float m_afRaceTime[MAX_KARTS] = {};  // seconds; 0 when the kart has none
    std::uint8_t m_aucOrder[MAX_KARTS] = {};
};
