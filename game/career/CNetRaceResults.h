// CNetRaceResults: the results of one run, by kart number (0-7): each kart's speed, best
// lap and race time, and the finishing order. The race fills it when a run ends, the game
// types keep a copy, and network play carries it to the other machines.
#pragma once

#include "game/career/CPilotProfile.h"

#include <cstdint>

class CNetRaceResults {
public:
    virtual ~CNetRaceResults() = default;

    // Metres per second.
    float m_afSpeed[MAX_KARTS] = {};
    // Seconds.
    float m_afBestLap[MAX_KARTS] = {};
    // Seconds; 0 when the kart has none.
    float m_afRaceTime[MAX_KARTS] = {};
    // The kart number at each place, first place first.
    std::uint8_t m_aucOrder[MAX_KARTS] = {};
};
