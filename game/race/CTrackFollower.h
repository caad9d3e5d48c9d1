// CTrackFollower: one kart followed along the racing line: its current node, the finish-line
// crossings with lap counting and lap times, its progress for the race order, the heading
// terms the pilots steer by, the wrong-way test, the distances to the borders, the return of
// a kart onto the line, and the cheap movement of a computer kart hidden from the camera.
#pragma once

#include "engine/core/NiVec3.h"

class CDriverLinker;
class CRaceContestant;
class CRacingLine;
struct CRacingLineNode;

class CTrackFollower {
public:
    // The quarter marks count when the kart passes within this many nodes of them.
    static constexpr int QUARTER_REACH = 5;
    // The start zone: this many nodes on either side of node 0.
    static constexpr int START_ZONE = 6;
    static constexpr float HIDDEN_PENALTY_SECONDS = 5.0f;
    static constexpr float HIDDEN_PASS_SECONDS = 10.0f;
    static constexpr float HIDDEN_MIN_SPEED = 1.0f;
    // A kart whose node moves by more than START_ZONE nodes in one frame (a kart driven
    // from another machine whose frames stalled, or a very long frame) has jumped: the
    // quarter marks and the finish line it passed count only when the line's length it
    // skipped is within its credit, which grows at JUMP_SPEED_FACTOR times the kart's top
    // speed, up to JUMP_CREDIT_SECONDS of it, and shrinks by every metre of line it moves.
    static constexpr float JUMP_SPEED_FACTOR = 1.5f;
    static constexpr float JUMP_CREDIT_SECONDS = 30.0f;
    // A kart driven from another machine whose front lies farther than this (m) from the
    // node the walk found has jumped: its node is looked for along the line within its
    // credit.
    static constexpr float JUMP_SEARCH_DISTANCE = 15.0f;

    // Binds the follower to a kart of the loaded racing line.
    void Init(CRaceContestant* pkContestant, CDriverLinker* pkLinker);

    void UpdateNode();
    void UpdateLap();
    float GetRaceProgress();
    float GetLapProgress();
    float GetLapFraction() const;
    const int* GetNodeClasses() const;
    float GetNodeThrottle() const;
    void GetHeadingSines(float& fLineSine, float& fLookSine, int iLookAhead) const;
    bool CheckWrongWay(float* pfCosine = nullptr);
    float GetFirstBorderDistance();
    float GetSecondBorderDistance();
    // Puts the kart back on the line at its node, stepping back while a kart stands too
    // close to the spot; only while the race runs (false otherwise).
    bool ResetOntoLine();
    bool IsSpotOccupied();
    // Whether any other racing kart, the player's included, stands within two kart lengths
    // of this kart's pose: a kart put back there would be placed into it. Wider than
    // IsSpotOccupied, which asks of the kart ahead alone for the hidden karts' queue.
    bool IsResetSpotTaken() const;
    void AdvanceHidden(float fElapsed);

    int GetCurrentNode() const { return m_iCurrentNode; }
    int GetKartNumber() const { return m_iKartNumber; }
    int GetSlot() const { return m_iSlot; }
    CRaceContestant* GetContestant() const { return m_pkContestant; }
    bool IsWrongWay() const { return m_bWrongWay; }
    int GetCrossingDebt() const { return m_iCrossingDebt; }
    float GetHiddenSpeed() const { return m_fHiddenSpeed; }
    void SetHiddenSpeed(float fSpeed) { m_fHiddenSpeed = fSpeed; }
    float GetSkillHandicap() const { return m_fSkillHandicap; }
    void ResetHints() { m_iFirstHint = m_iSecondHint = -1; }
    // The kart's heading and side axis in the ground plane (unit), and its front point.
    NiVec3 GetHeading() const;
    NiVec3 GetSideAxis() const;
    NiVec3 GetFrontPoint() const;
    const CRacingLineNode& Node(int i) const;
    int NodeCount() const { return m_iNodeCount; }

private:
    int Wrap(int i) const;
    // Length along the line from node i over iSteps nodes (either way).
    float LineLength(int i, int iSteps) const;
    void MarkQuarter(int k);
    // The side of the finish line a front point stands on (true: beyond it), from its
    // place along the start zone's direction x when node k is in the start zone, else
    // from the half of the lap node k lies in.
    bool IsBeyondLine(int k, float x) const;
    // The kart ahead in the current order, or -1.
    int KartAhead();
    void SendNetworkLap(int iLap, float fTime, bool bCounted);
    // No kart still racing lacks a finish time.
    bool AllFinished() const;

    float m_fHiddenSpeed = 0.0f;
    float m_fSkillHandicap = 0.0f;
    int m_iOrderPosition = 0;
    float m_fHiddenPenaltyTimer = 0.0f;
    CRacingLine* m_pkLine = nullptr;
    int m_iNodeCount = 0;
    int m_iCurrentNode = 0;
    int m_iPreviousNode = 0;
    float m_fSearchDistance = 0.0f;
    int m_iFirstHint = -1;
    int m_iSecondHint = -1;
    float m_fLapProgressMax = 0.0f;
    bool m_bStartZone = false;
    bool m_bWrongWay = false;
    CRaceContestant* m_pkContestant = nullptr;
    int m_iKartNumber = 0;
    int m_iSlot = 0;
    float m_fLapTime = 0.0f;
    CDriverLinker* m_pkLinker = nullptr;
    float m_fMaxSpeed = 0.0f;
    NiVec3 m_kBox;
    NiVec3 m_kHalfBox;
    NiVec3 m_kDoubleBox;
    float m_fPreviousClock = 0.0f;
    NiVec3 m_kPreviousFront;
    float m_fLastCrossingTime = 0.0f;
    int m_iLapAtLastCrossing = 0;
    int m_iCrossingDebt = 0;
    int m_aiQuarterNodes[3] = {};  // n/4, 3n/4, n/2
    bool m_abQuarter[3] = {};      // passed near n/4, n/2, 3n/4
    // This frame's walk: the node it started from, the nodes it moved (signed), the
    // line's length over them and whether a jump was within the kart's credit.
    int m_iWalkFrom = 0;
    int m_iWalked = 0;
    float m_fWalkedLength = 0.0f;
    bool m_bJumpCredited = false;
    float m_fJumpCredit = 0.0f;
    float m_fNodeClock = 0.0f;
    bool m_bNodeClockRunning = false;
};
