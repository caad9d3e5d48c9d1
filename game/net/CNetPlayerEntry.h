// CNetPlayerEntry: one player who joined a networked game, as the host announces it: the
// player's profile and the low bytes of its kart record's place counters and points.
#pragma once

#include "game/career/CPilotProfile.h"

#include <cstdint>

class CGame;

class CNetPlayerEntry {
public:
    virtual ~CNetPlayerEntry() = default;

    // Colour, kart number, name and racing number of the profile; then the low bytes of
    // the counters of the game's roster entry of that kart number (all 0 without one).
    void Assign(const CPilotProfile& kProfile, CGame* pkGame);
    // The five counters in wire order: poles, wins, seconds, thirds, points.
    void GetStats(std::uint8_t aucStats[5]) const;

    CPilotProfile m_kProfile;
    std::uint8_t m_ucPoles = 0;
    std::uint8_t m_ucWins = 0;
    std::uint8_t m_ucSeconds = 0;
    std::uint8_t m_ucThirds = 0;
    // 255 in a new entry.
    std::uint8_t m_ucPoints = 255;
};
