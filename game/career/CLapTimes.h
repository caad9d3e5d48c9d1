// CLapTimes: the lap-time table of a race, by kart number: top speed, finish time, last
// lap time and best lap (time and number). The AI's racing line keeps it during a race; the
// results record copies it when the race ends.
#pragma once

#include "game/career/CPilotProfile.h"

#include <cstdint>

class CLapTimes {
public:
    // A best lap time no lap has set yet.
    static constexpr float NO_LAP = 3.4028235e38f;

    // Every kart back to no times and no speed.
    void Reset();
    // A lap of that kart: the best lap (time and number) when faster than the best so far,
    // and the last lap time. A kart number outside 0-7 is ignored.
    void RecordLapTime(int iKartNumber, float fLapTime, int iLapNumber);

    float m_afTopSpeed[MAX_KARTS] = {};     // m/s
    float m_afFinishTime[MAX_KARTS] = {};   // race clock; 0 while the kart has not finished
    float m_afLastLapTime[MAX_KARTS] = {};
    std::uint8_t m_aucBestLapNumber[MAX_KARTS] = {};
    float m_afBestLapTime[MAX_KARTS] = {NO_LAP, NO_LAP, NO_LAP, NO_LAP, NO_LAP, NO_LAP, NO_LAP, NO_LAP};
};
