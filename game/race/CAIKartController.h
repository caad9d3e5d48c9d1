// CAIPilot and CAIKartController: a computer kart's driver. The controller is the kart's
// state machine through a race (before the start, choosing, driving, hidden from the
// camera, flag phase, race ended, done); the pilot perceives the karts around it, picks a
// behaviour and lets it drive, moves the kart along the line while it is hidden, and turns
// a stuck kart back towards the line.
#pragma once

#include "game/race/CAIBehaviour.h"
#include "game/race/CTrackFollower.h"

#include <memory>
#include <vector>

class CAIKartController;
class CDriverLinker;
class CRaceContestant;

class CAIPilot {
public:
    static constexpr float PERCEPTION_RANGE = 20.0f;
    static constexpr float STUCK_SPEED = 0.8f;
    static constexpr float RECOVERY_SECONDS = 1.0f;
    static constexpr float STUCK_REPORT_SECONDS = 5.0f;
    // In the main menu's race a kart below this speed for STUCK_REPORT_SECONDS (its stuck
    // timer counting twice there) is put back onto the line.
    static constexpr float MENU_RESET_SPEED = 2.0f;
    static constexpr float RECOVERY_THROTTLE = 0.9f;
    // Outside the main menu's race a kart below MENU_RESET_SPEED this long is stuck for
    // good and put back onto the line (turning back frees few karts at a barrier or against
    // another kart on our physics; of those that stood longer, most stood for minutes).
    static constexpr float STUCK_FOR_GOOD_SECONDS = 10.0f;
    static constexpr float MOOD_LOW = 0.33333f;
    static constexpr float MOOD_HIGH = 0.66666f;

    CAIPilot();
    ~CAIPilot();
    CAIPilot(const CAIPilot&) = delete;
    CAIPilot& operator=(const CAIPilot&) = delete;

    void Init(CRaceContestant* pkContestant, const std::vector<CRaceContestant*>& kOthers,
              CAIKartController* pkController, CDriverLinker* pkLinker);
    void Clear();

    bool SelectBehaviour();
    void ForceBehaviour(int iId);
    bool CheckCurrent();
    bool Drive(float fElapsed);
    void DriveHidden(float fElapsed);
    void Perceive();

    CTrackFollower& GetFollower() { return m_kFollower; }
    CAIKartController* GetController() const { return m_pkController; }
    CDriverLinker* GetLinker() const { return m_pkLinker; }
    CRaceContestant* GetContestant() const { return m_pkContestant; }
    const std::vector<CAIPerception>& GetPerceived() const { return m_kPerceived; }
    float GetNearestDistance() const { return m_fNearestDistance; }
    int GetCurrentId() const { return m_iCurrentId; }
    CAIBehaviour* GetCurrent() const { return m_pkCurrent; }
    CAIBehaviour* GetBehaviour(int iId) const;
    bool IsHidden() const;
    float GetMoodWeight() const { return m_fMoodWeight; }

private:
    void CollectCandidates();
    void MakeCurrent(CAIBehaviour* pkBehaviour);
    // The visibility test of the kart's sector.
    bool IsVisible() const;
    void EnterHidden();

    float m_fBehaviourClock = 0.0f;
    float m_fStuckTimer = 0.0f;
    float m_fStandingTimer = 0.0f;  // below MENU_RESET_SPEED, outside the main menu's race
    CTrackFollower m_kFollower;
    CAIKartController* m_pkController = nullptr;
    CDriverLinker* m_pkLinker = nullptr;
    CRaceContestant* m_pkContestant = nullptr;
    int m_iCurrentId = 0;
    float m_fMoodWeight = 0.5f;
    std::vector<CAIPerception> m_kRecords;
    std::vector<CAIPerception> m_kPerceived;
    float m_fNearestDistance = PERCEPTION_RANGE;
    int m_iRecoveryDirection = 2;
    NiVec3 m_kBox;
    std::vector<CAIBehaviour*> m_kCandidates;
    CAIBehaviour* m_pkCurrent = nullptr;
    std::unique_ptr<CAIMakeRoom> m_pkMakeRoom;
    std::unique_ptr<CAIYieldToLapper> m_pkYield;
    std::unique_ptr<CAIFollowLine> m_pkFollowLine;
    std::unique_ptr<CAIPullOver> m_pkPullOver;
};

class CAIKartController {
public:
    enum State {
        STATE_HIDDEN = 0, STATE_CHOOSE = 1, STATE_DRIVE = 2, STATE_BEFORE_START = 3,
        STATE_FLAG_PHASE = 4, STATE_ENDED = 5, STATE_DONE = 6,
    };
    static constexpr float REV_SECONDS = 0.6f;
    static constexpr float REV_PAUSE_SECONDS = 1.0f;
    static constexpr float WITHDRAW_SECONDS = 3.0f;

    // The contestant at iIndex of the list is this controller's kart.
    void Init(const std::vector<CRaceContestant*>& kContestants, int iIndex, CDriverLinker* pkLinker);
    void Step(float fElapsed);
    void Clear();
    bool IsInitialised() const { return m_pkContestant != nullptr; }

    int GetState() const { return m_iState; }
    bool IsHidden() const { return m_bHidden; }
    void SetHidden(bool bHidden) { m_bHidden = bHidden; }
    CAIPilot& GetPilot() { return m_kPilot; }
    CRaceContestant* GetContestant() const { return m_pkContestant; }
    int GetSlot() const { return m_iSlot; }
    int GetKartNumber() const { return m_iKartNumber; }
    float GetStartDelay() const { return m_fStartDelay; }
    bool IsRevving() const { return m_bRevving; }

private:
    void Withdraw();

    CRaceContestant* m_pkContestant = nullptr;
    int m_iKartNumber = 0;
    int m_iSlot = 0;
    CDriverLinker* m_pkLinker = nullptr;
    int m_iState = STATE_BEFORE_START;
    bool m_bHidden = false;
    float m_fOutTimer = 0.0f;
    CAIPilot m_kPilot;
    std::vector<CRaceContestant*> m_kOthers;
    bool m_bRevving = false;
    float m_fRevTimer = 0.0f;
    float m_fStartDelay = -1.5f;
};
