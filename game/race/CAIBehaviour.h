// The behaviours a computer pilot drives by, one at a time: CAIFollowLine (racing along the
// line, overtaking), CAIMakeRoom (a timid pilot moves aside for a kart beside or behind it),
// CAIYieldToLapper (any pilot coasts aside for a kart a lap ahead) and CAIPullOver (a kart
// out of the race pulls over to a border and stops). Each turns the kart's place on the
// line, the border distances and the karts around it into steering and throttle.
#pragma once

#include "engine/core/NiVec3.h"

#include <initializer_list>
#include <vector>

class CAIPilot;
class CDriverLinker;
class CRaceContestant;
class CTrackFollower;

// One kart another pilot perceives within 20 m.
struct CAIPerception {
    CRaceContestant* pkContestant = nullptr;
    float fDistance = 0.0f;      // ground plane, metres
    float fSpeed = 0.0f;         // m/s
    int iSector = 0;             // 0 ahead ... 7 behind to the side (table in CAIPilot.cpp)
    float fLateral = 0.0f;       // along the perceiving kart's side axis
    float fLongitudinal = 0.0f;  // along its heading
    float fSpare = 0.0f;
    int iKartNumber = 0;
    int iSlot = 0;
};

// The controls a behaviour hands to the kart: an input event to the kart's handle.
class CAIControlAction {
public:
    void Apply();
    CRaceContestant* m_pkContestant = nullptr;
    CTrackFollower* m_pkFollower = nullptr;
    CDriverLinker* m_pkLinker = nullptr;
    float m_fThrottle = 0.0f;
    float m_fSteering = 0.0f;
};

// Sends the computer kart's controls (steering, throttle) to its kart handle.
void SendAIControls(CDriverLinker* pkLinker, int iSlot, float fSteering, float fThrottle);

class CAIBehaviour {
public:
    enum { ID_MAKE_ROOM = 2, ID_YIELD = 5, ID_FOLLOW_LINE = 6, ID_PULL_OVER = 7 };
    enum { MOOD_TIMID = 0, MOOD_ANY = 3 };
    enum { SIDE_FIRST = 0, SIDE_SECOND = 1, SIDE_UNDECIDED = 2 };
    static constexpr int SECTORS = 8;
    static constexpr float MIN_THROTTLE = 0.5f;
    static constexpr float MIN_THROTTLE_SPEED = 8.0f;
    static constexpr float BRAKE = -0.2f;

    // The throttle a pilot of level fLevel (KartFactor2, 0-1) aims for going fOwnSpeed at a
    // node of the tables (throttle fThrottle, ideal speed fIdeal), for a kart of top speed
    // fMaxSpeed: the table's throttle less the level's share (a braking node's as it is),
    // plus the share of the top speed the kart lies below the level's ideal speed.
    static float TargetThrottle(float fThrottle, float fIdeal, float fLevel, float fOwnSpeed, float fMaxSpeed);

    virtual ~CAIBehaviour() = default;
    virtual void Init(CAIPilot* pkPilot);
    virtual bool Applies() = 0;
    virtual void Activate() {}
    // True when the behaviour has finished.
    virtual bool Step(float fElapsed) = 0;

    int m_iPriority = 0;
    int m_iId = 0;
    float m_fMinDistance = 0.0f;
    float m_fMaxDistance = 0.0f;
    float m_fSpeedMargin = 0.0f;
    float m_fTimeLimit = 0.0f;
    int m_iMoodClass = MOOD_ANY;

protected:
    // Only karts a lap ahead of this one count with bLappersOnly.
    void ClassifySectors(bool bLappersOnly = false);
    float TargetThrottle() const;
    float LateralOffset();
    bool HasRoomOnFirstSide(float a) const;
    bool HasRoomOnSecondSide(float a) const;
    bool SharpCurveAhead() const;
    // The nearest of a kart list's sector karts, in the order given (a later one only
    // when strictly nearer).
    const CAIPerception* NearestOf(std::initializer_list<int> kSectors) const;
    // Ends every Step: minimum throttle rule (unless skipped), steering stored and
    // clamped, the controls applied.
    void Finish(float fSteering, float fThrottle, bool bBraking, bool bMinimumRule = true);
    const CAIPerception* Sector(int i) const { return m_apkSector[i]; }
    bool Alert(int i) const { return m_abAlert[i]; }

    CAIControlAction m_kAction;
    CRaceContestant* m_pkContestant = nullptr;
    const std::vector<CAIPerception>* m_pkPerceived = nullptr;
    CAIPilot* m_pkPilot = nullptr;
    CTrackFollower* m_pkFollower = nullptr;
    const CAIPerception* m_pkTarget = nullptr;
    float m_fTargetSpeed = 0.0f;
    float m_fOwnSpeed = 0.0f;
    float m_fSteering = 0.0f;
    float m_fPreviousSteering = 0.0f;
    int m_aiNodeClasses[3] = {};
    NiVec3 m_kBox, m_kHalfBox, m_kDoubleBox;
    float m_fMaxSpeed = 0.0f;
    bool m_bWrongWay = false;
    // Sector results: nearest and slowest kart ahead; nearest of sectors 1-7 (index 0 is the
    // nearest kart ahead); one alert per sector.
    const CAIPerception* m_pkNearestAhead = nullptr;
    const CAIPerception* m_pkSlowestAhead = nullptr;
    const CAIPerception* m_apkSector[SECTORS] = {};
    bool m_abAlert[SECTORS] = {};
};

// Shared by the two moving-aside behaviours.
class CAISideBehaviour : public CAIBehaviour {
public:
    void Activate() override { m_iSideMode = SIDE_UNDECIDED; }
    bool Applies() override;
    bool Step(float fElapsed) override;
    int m_iSideMode = SIDE_UNDECIDED;

protected:
    // Only karts a lap ahead count (the yield behaviour).
    bool m_bLappersOnly = false;
    float m_fDecideOffset = 0.1f;  // steering offset when choosing a side
    float m_fKeepOffset = 0.1f;    // keeping to the side
    float m_fBackOffset = 0.2f;    // backing off the border
};

class CAIMakeRoom : public CAISideBehaviour {
public:
    CAIMakeRoom();
};

class CAIYieldToLapper : public CAISideBehaviour {
public:
    CAIYieldToLapper();
};

class CAIFollowLine : public CAIBehaviour {
public:
    static constexpr float CLOSING_RANGE = 12.0f;
    CAIFollowLine();
    bool Applies() override;
    bool Step(float fElapsed) override;
    float m_fLateralOffset = 0.0f;
    float m_fTurnFactor = 1.25f;
    float m_fPassWidth = 0.0f;
    bool m_bClosing = false;

private:
    void AvoidStep();
};

class CAIPullOver : public CAIBehaviour {
public:
    static constexpr float GIVE_UP_SECONDS = 8.0f;
    static constexpr float STOPPED_SPEED = 0.8f;
    CAIPullOver();
    void Init(CAIPilot* pkPilot) override;
    bool Applies() override { return true; }
    bool Step(float fElapsed) override;
    int m_iSideMode = SIDE_UNDECIDED;
    bool m_bAtBorder = false;
    float m_fTimer = 0.0f;
};
