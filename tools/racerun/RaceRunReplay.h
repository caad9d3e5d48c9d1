// CRaceRunReplay: what racerun does with the replay after a race. While the race is
// recorded it keeps every kart's pose at each race clock; once the race has faded into the
// replay view it checks that the replay, playing from the start, puts every kart where it
// stood at the same race clock, then gives the replay bar's eight commands one after the
// other and checks what each does; the last one goes back to the menus.
#pragma once

#include "engine/core/NiQuat.h"
#include "engine/core/NiVec3.h"

#include <cstdio>
#include <string>
#include <vector>

class CGameRoot;
class CRaceMode;
class CRenderDriver;
class ReplayRecorder;

// The parts of the running game racerun watches; any may be null.
struct RaceRunWatch {
    CGameRoot* pkRoot = nullptr;
    CRaceMode* pkRace = nullptr;
    ReplayRecorder* pkRecorder = nullptr;
    CRenderDriver* pkRender = nullptr;
};

class CRaceRunReplay {
public:
    // Frames of playback compared with the race before the commands begin.
    static constexpr int PLAY_FRAMES = 240;
    // Largest distance (metres) and angle (radians) between a replayed pose and the race's
    // pose at the same race clock: what blending two frames can differ by.
    static constexpr float POSITION_TOLERANCE = 0.01f;
    static constexpr float ANGLE_TOLERANCE = 0.01f;

    // After every frame of the game.
    void Observe(const RaceRunWatch& kWatch);
    bool SawReplayView() const { return m_bReplayView; }
    // The commands are done (the last one asked for the menus).
    bool IsDone() const { return m_iStep >= STEP_COUNT; }
    // What was compared and done, one line each.
    void Print(std::FILE* pkOut) const;
    // False with the first failure.
    bool Check(std::string& kWhy) const;

private:
    enum { STEP_COUNT = 9 };
    struct Pose {
        NiVec3 kPosition;
        NiQuat kRotation;
        bool bShown = true;
    };
    struct Moment {
        float fClock = 0.0f;
        std::vector<Pose> kKarts;
    };

    void Capture(const RaceRunWatch& kWatch);
    void Compare(const RaceRunWatch& kWatch);
    // The race's pose of a kart at a clock, blended between the two moments around it;
    // false outside the race's moments or where the kart was not shown.
    bool RacePoseAt(int iKart, float fClock, Pose& kPose) const;
    void RunCommands(const RaceRunWatch& kWatch);
    // A kart other than the followed one that the cameras may follow in the replay view.
    bool AnotherKartFollowable(const RaceRunWatch& kWatch) const;
    void Fail(const std::string& kWhy);

    std::vector<Moment> m_kRace;
    bool m_bReplayView = false;
    int m_iPlayFrames = 0;
    int m_iCompared = 0;
    float m_fMaxDistance = 0.0f;
    float m_fMaxAngle = 0.0f;
    // The command under way, the frames since it was given, what was seen before it.
    int m_iStep = -1;
    int m_iStepFrames = 0;
    int m_iCursorBefore = 0;
    int m_iFollowedBefore = 0;
    const void* m_pvCameraBefore = nullptr;
    std::vector<std::string> m_kLines;
    std::string m_kFailure;
};
