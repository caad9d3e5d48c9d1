// CRaceRunTimeTrial: racerun's time trial. The game's time trial is set up and started as
// its start button starts it; kart 0 drives alone against the ghost of its best lap so
// far. Racerun keeps kart 0's poses and lap starts and checks, every frame from the second
// lap on, that the ghost stands where kart 0 stood as far into the best lap as it is into
// the current one, that a ghost faster than the kart waits at the end of its lap, and
// that the ghost has no physics and makes no contact sounds. After the laps asked for, the
// run is quit from the pause dialog and the best lap must be in "save/best.sav".
#pragma once

#include "tools/racerun/RaceRunReplay.h"

#include <cstdio>
#include <string>
#include <vector>

class CGamePhysicsDriver;

class CRaceRunTimeTrial {
public:
    // Largest distance (metres) between the ghost and kart 0's pose it shows.
    static constexpr float GHOST_TOLERANCE = 0.01f;

    explicit CRaceRunTimeTrial(int iLaps) : m_iLaps(iLaps) {}

    // The current menu game becomes a time trial on that site, layout and class, with the
    // ghost, and its run starts (race stage 1, a race run): false with the reason. The best
    // time the file held before the run is kept for the check after it.
    bool SetUp(int iSite, bool bLong, int iClass, std::string& kError);
    // After every frame; quits the run once the laps are done.
    void Observe(const RaceRunWatch& kWatch, CGamePhysicsDriver* pkPhysics);
    // After the run: the best time in "save/best.sav", against the best lap of the run's
    // results (0 when there are none).
    void Finish(int iSite, bool bLong, int iClass, float fResultsBestLap);
    void Print(std::FILE* pkOut) const;
    bool Check(std::string& kWhy) const;
    bool HasQuit() const { return m_bQuit; }

private:
    struct Moment {
        float fClock = 0.0f;
        NiVec3 kPosition;
    };
    // Kart 0's position at a clock, between the two moments around it.
    bool PositionAt(float fClock, NiVec3& kPosition) const;
    void CheckGhost(const RaceRunWatch& kWatch, CGamePhysicsDriver* pkPhysics, float fClock);
    void Fail(const std::string& kWhy);

    int m_iLaps;
    // The entry's time in "save/best.sav" before the run (no time without a file).
    float m_fEarlierBest = 0.0f;
    std::vector<Moment> m_kMoments;
    // The clock at which each lap began (lap 0: the first recorded frame's).
    std::vector<float> m_kLapStarts;
    // The lap the ghost drove in each lap (-1 in the first).
    std::vector<int> m_kGhostLaps;
    bool m_bQuit = false;
    int m_iGhostCompared = 0;
    float m_fGhostMaxDistance = 0.0f;
    int m_iGhostWaited = 0;
    int m_iLastReportedLap = -1;
    int m_iPhysicsKarts = 0;
    int m_iContactsForwarded = 0;
    std::vector<std::string> m_kLines;
    std::string m_kFailure;
};
