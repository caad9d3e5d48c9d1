// KartTrace: what the player's kart (slot 0) did in a race, one row per 0.1 s of race clock
// from the start of the countdown until the race's results are made: its speed, the
// speedometer's value, its angles to the track surface under it, its height over the track,
// whether it was on the track or driving the wrong way, its resets onto the racing line and
// its lap. Written as CSV, and checked against the bounds a drivable kart keeps. The race
// runner and the program's keyboard race test both keep one.
#pragma once

#include "engine/core/NiVec3.h"

#include <string>
#include <vector>

class CRacingLine;
class CReplayFrame;
class KartProgram;
class KitObject;
class KitWorld;

struct KartTraceRow {
    float fTime = 0.0f;      // race clock, negative in the countdown
    float fSpeedKmh = 0.0f;  // the body's speed along its forward axis (negative backwards)
    int iDialKmh = 0;        // the value the speedometer shows
    float fRollDeg = 0.0f;   // about the forward axis, to the surface below (180 on the roof)
    float fPitchDeg = 0.0f;  // of the forward axis over the surface below (positive nose up)
    float fHeight = 0.0f;    // the lowest wheel's bottom over the track straight below (negative under it)
    bool bOnTrack = true;    // the kart's centre lies between the layout's two border lines
    bool bWrongWay = false;  // the "wrong way" notice shows
    int iResets = 0;         // times the kart was put back onto the racing line so far
    int iLap = 0;            // laps counted
    // Kept for the checks, not written.
    NiVec3 kPosition;
    float fLineDistance = 0.0f;  // to the racing line, on the ground
    int iFlag = 0;               // the HUD flag's state
    bool bRacing = true;         // the kart's race has not ended
};

class KartTrace {
public:
    static constexpr float INTERVAL = 0.1f;
    static constexpr float COUNTDOWN_START = -5.0f;
    static constexpr const char* HEADER =
        "t,speed_kmh,dial_kmh,roll_deg,pitch_deg,height_m,on_track,wrong_way,resets,lap";
    // The height written when no track or ground lies below the kart.
    static constexpr float NO_GROUND = 100.0f;
    // A row counts as on the ground below this height (m).
    static constexpr float ON_GROUND = 0.1f;
    // How long a kart stands still before the HUD shows it (the race's report after 5 s, with
    // half a second to spare).
    static constexpr float STANDING_REPORTED = 5.5f;

    // The bounds of a drivable kart; a negative bound is not checked. fHeight: the lowest
    // wheel at most this high over the track; fDepth: at most this deep under it (m).
    struct Bounds {
        float fRollDeg = 60.0f;
        float fPitchDeg = 60.0f;
        float fHeight = 1.0f;
        float fDepth = -1.0f;
        bool bOnTrack = true;
        int iResets = 2;
    };
    // A kart that stays on its wheels: |roll| and |pitch| under 45 degrees, no wheel more
    // than 0.1 m under the track nor the lowest more than 1 m over it, on the track; any
    // number of resets.
    static Bounds UprightBounds();

    // Called after every frame: counts the kart's resets, measures the kart and keeps a row
    // each time the race clock passes the next tenth of a second. Nothing before the
    // countdown, after the results or without the race's physics.
    void Observe(KartProgram& kProgram);

    // The speedometer's value for a frame of a kart of the class when no HUD runs: what the
    // HUD's dial shows, the kart's speed (the frame's speed field is twice that).
    static int DialWithoutHud(const CReplayFrame& kFrame, int iClass);

    // The distance straight down from a point to the track's mesh (kTrack) or, where none
    // lies below, to its other ground (kOther: the strips beside the road, the kerbs), with
    // the surface's normal there: negative when the point is under the surface, up to 2 m
    // (through the road, a kerb or a strip). False when no ground lies below or just above
    // it (beyond the barriers).
    static bool DistanceToTrack(const KitWorld& kWorld, const std::vector<const KitObject*>& kTrack,
                                const std::vector<const KitObject*>& kOther, const NiVec3& kFrom, float& fDistance,
                                NiVec3* pkNormal = nullptr);

    // A row taken elsewhere (the checks' tests give theirs).
    void AddRow(const KartTraceRow& kRow) { m_kRows.push_back(kRow); }
    const std::vector<KartTraceRow>& GetRows() const { return m_kRows; }
    int GetResets() const { return m_iResets; }
    // The highest speedometer value while the kart raced on the ground, over every frame
    // observed (the rows, 0.1 s apart, can miss the frame of the highest speed).
    int GetHighestDialOnGround() const { return m_iHighestDial; }
    // The CSV file (the header, then one line per row); false with the reason.
    bool Write(const std::string& kPath, std::string& kError) const;

    // Every row from the countdown until the kart's race ended keeps the bounds; false with
    // the first row that does not.
    bool CheckBounds(const Bounds& kBounds, std::string& kWhy) const;
    // From the countdown to fUntil s after the green light the kart stays under 2 km/h and
    // within 0.5 m of where it stood.
    bool CheckStandingStill(float fUntil, std::string& kWhy) const;
    // The back-on-the-track key pressed at fPress: when the kart had stood still for the
    // race's report before, the HUD flag showed a kart standing still (status 3) just before
    // the key; and within 1 s the kart is reset, upright, on the track and on the racing line.
    bool CheckBackOnTrack(float fPress, std::string& kWhy) const;

private:
    std::vector<KartTraceRow> m_kRows;
    float m_fNext = COUNTDOWN_START;
    int m_iResets = 0;
    int m_iLastState = -1;
    int m_iHighestDial = 0;
};

// The distance between two points on the ground (y is up).
float GroundDistance(const NiVec3& a, const NiVec3& b);
// Whether a point lies between the two border lines of the race's layout (on the ground; an
// odd number of border crossings on a ray from it). True when the layout has no borders.
bool IsBetweenBorders(const CRacingLine& kLine, const NiVec3& kPoint);
// The distance on the ground from a point to the racing line (its nodes joined in order).
float DistanceToRacingLine(const CRacingLine& kLine, const NiVec3& kPoint);
