// CNetRaceClock: the host's race clock as it travels to the players.
#pragma once

class CNetRaceClock {
public:
    virtual ~CNetRaceClock() = default;
    // Seconds.
    float m_fClock = 0.0f;
};
