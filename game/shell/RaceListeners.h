// The race-event interfaces every driver and the driver linker share, and the services
// of the race that the linker reaches: kart controls, the lap table, the race game's
// contestants, the replay, the physics, the pilot animation and the network. The
// classes behind them live in higher libraries; the race mode publishes the race-wide
// ones while a race runs.
#pragma once

#include "game/shell/IKartContactListener.h"
#include "game/shell/InputEvent.h"

#include <string>

class CKartVisual;
class CNetRaceResults;
class CReplayFrame;
class ReplayTarget;

// Race results, kart status changes and laps.
class IRaceListener {
public:
    virtual ~IRaceListener() = default;
    virtual void OnRaceResults(const CNetRaceResults* pkResults) { (void)pkResults; }
    // Status codes: 2 finished, 3 left, 4 disqualified, 5 shown only.
    virtual void OnKartStatus(int iSlot, int iCode) = 0;
    virtual void OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted) = 0;
};

// A notice shown to the local player while it holds (the wrong-way warning).
class INoticeListener {
public:
    virtual ~INoticeListener() = default;
    virtual void OnNotice(bool bOn) = 0;
};

// Pilot gestures: the hand on a blocked carburettor, and the pilot's action.
class IPilotActionListener {
public:
    virtual ~IPilotActionListener() = default;
    virtual void OnCarburettorBlock(int iSlot, bool bPressed) = 0;
    virtual void OnPilotAction(int iSlot) = 0;
};

// The control side of one kart's physics object.
class IKartControl {
public:
    virtual ~IKartControl() = default;
    virtual void SetControls(const CReplayFrame& kFrame) = 0;
    virtual void Notify(const CReplayFrame& kFrame, bool bHold) = 0;
    virtual void SetState(int iState) = 0;
    virtual void OnInputEvent(const InputEvent* pkEvent) = 0;
};

// What the linker and the game flow ask of the physics driver.
class IPhysicsLink {
public:
    virtual ~IPhysicsLink() = default;
    virtual IKartControl* GetKartControl(int iSlot) = 0;
    virtual void ApplyAspiration(int iSlot, float fDistance, bool bActive) = 0;
    virtual void EnableKarts(bool bEnable) = 0;
    // A paused race steps no physics.
    virtual void SetPaused(bool bPaused) = 0;
};

// What the linker and the replay ask of the pilot animator.
class IPilotLink {
public:
    virtual ~IPilotLink() = default;
    virtual IPilotActionListener* GetPilotActionListener() = 0;
    virtual void SetAspiration(int iSlot, bool bActive) = 0;
    // What the race mode gives the pilots: the pause state and the time trial's ghost kart.
    virtual void SetPaused(bool bPaused) = 0;
    virtual void SetGhostKart(CKartVisual* pkVisual) = 0;

    // The replay records each pilot's main animation (-1 for none) and its clock, and
    // plays them back with the pedal posture of the recorded pedal level.
    virtual int GetCurrentAnimation(int iSlot) const = 0;
    virtual float GetAnimationTime(int iSlot) const = 0;
    virtual void PlayAnimation(int iSlot, int iId) = 0;
    virtual void SetAnimationTime(int iSlot, float fTime) = 0;
    virtual void SetPedalAnimation(int iSlot, float fLevel) = 0;
    virtual void LiftTimeLimit(int iSlot) = 0;
};

// What the linker, the flow and the menu mode ask of the network driver.
class INetworkLink {
public:
    enum { ROLE_NONE = 0, ROLE_HOST = 1, ROLE_CLIENT = 2 };
    virtual ~INetworkLink() = default;
    virtual int GetRole() const = 0;
    // Results of this machine's race (a host sends them to the clients).
    virtual void OnRaceResults(const CNetRaceResults* pkResults) = 0;
    // Results received: the network game enters its race-over phase.
    virtual void EnterRaceOver(const CNetRaceResults* pkResults) = 0;
    virtual void OnKartStatus(int iSlot, int iCode) = 0;
    // A kart's lap on the host, as its physics reports it (the host sends it to every
    // machine, its own included, which then count it).
    virtual void OnLapEvent(int iSlot, int iLap, float fLapTime, bool bCounted) {
        (void)iSlot, (void)iLap, (void)fLapTime, (void)bCounted;
    }
    virtual void SendLocalRaceEnd() = 0;
    virtual void OnPilotEvent(int iSlot, bool bPressed) = 0;
    virtual void OnPilotSignal(int iSlot) = 0;
    virtual void OnKartAspiration(int iSlot, bool bActive) = 0;
    virtual void Receive(float fElapsed) = 0;
    virtual void Send(float fElapsed) = 0;
};

// The race's lap table and race state (0 before the start, 1 running, 2 over), with the
// slipstream flag of each slot.
class ILapTable {
public:
    enum { RACE_WAITING = 0, RACE_RUNNING = 1, RACE_OVER = 2 };
    virtual ~ILapTable() = default;
    virtual int GetRaceState() const = 0;
    virtual void SetRaceState(int iState) = 0;
    virtual void RecordLapTime(int iKartNumber, float fTime, int iLapIndex) = 0;
    virtual bool GetSlipstream(int iSlot) const = 0;
    virtual void SetSlipstream(int iSlot, bool bActive) = 0;
    // The times the HUD shows, by kart number (0 for a kart number outside 0-7): the best
    // lap (NO_LAP while the kart has none), the last lap, and the finish time on the race
    // clock (0 while the kart has not finished).
    static constexpr float NO_LAP = 3.4028235e38f;
    virtual float GetBestLapTime(int iKartNumber) const { (void)iKartNumber; return NO_LAP; }
    virtual float GetLastLapTime(int iKartNumber) const { (void)iKartNumber; return 0.0f; }
    virtual float GetFinishTime(int iKartNumber) const { (void)iKartNumber; return 0.0f; }
};

// The race game's contestants: slots 0 to count - 1 (slot 0 is the local player) and
// kart numbers 0-7 with the maps between them (-1 where there is none).
class IRaceRoster {
public:
    virtual ~IRaceRoster() = default;
    virtual int GetContestantCount() const = 0;
    virtual int KartOfSlot(int iSlot) const = 0;
    virtual int SlotOfKart(int iKartNumber) const = 0;
    virtual void SetContestantLapCount(int iSlot, int iLap) = 0;
    // The kart category of the current circuit (0 100cc, 1 125cc, 2 250cc).
    virtual int GetCircuitKartCategory() const = 0;
    // The contestant's end status (0 racing, 1 out, 2 disqualified, 3 finished).
    virtual int GetEndStatus(int iKartNumber) const = 0;
    virtual void SetEndStatus(int iKartNumber, int iStatus) = 0;
    virtual std::string GetContestantName(int iSlot) const = 0;
    // The contestant's role (1: never followed by the cameras).
    virtual int GetContestantRole(int iSlot) const = 0;
};

// The replay recorder: fed by the linker (contacts, wheel-effect values), the pilot
// animator (the local kart's finish) and the flow (laps, the ghost's lap); driven by the
// race mode; read by the replay bar. Karts are slots.
class IReplayLink : public IKartContactListener {
public:
    enum State : int {
        STATE_RECORDING = 0,
        STATE_PLAYING = 1,
        STATE_REWINDING = 2,
        STATE_IDLE = 3,
        STATE_PAUSED = 4,
        STATE_FAST_FORWARD = 5,
    };

    virtual void SetKartValue(int iSlot, float fValue) = 0;
    virtual void MarkLapStart(int iSlot) = 0;
    // Only slot 0 counts: the end of the playable part follows its finish.
    virtual void MarkEndFrame(int iSlot) = 0;

    // Binds the published race game's karts and the race mode's target; state idle.
    virtual void Start(ReplayTarget* pkTarget) = 0;
    virtual void Reset() = 0;
    virtual void Tick(float fRaceClock, float fElapsed) = 0;
    virtual void StartRecording() = 0;
    virtual void SetKartActive(int iSlot, bool bActive) = 0;
    virtual void SetAllKartsActive() = 0;
    virtual void SetPaused(bool bPaused) = 0;
    virtual void Play() = 0;
    virtual void Rewind() = 0;
    virtual void FastForward() = 0;
    virtual void GoToStart() = 0;
    // The ghost run: on, the ghost holds at the end of its lap; off, the lap replay ends
    // too, so the recording can be played back.
    virtual void SetGhostMode(bool bOn) = 0;
    virtual void SelectLapRange(int iSlot, int iLap) = 0;
    virtual void EnableLapReplay() = 0;

    virtual int GetState() const = 0;
    // At least one frame was recorded since recording began.
    virtual bool IsRecorded() const = 0;
    virtual bool IsLapReplayOn() const = 0;
    virtual int GetCursor() const = 0;
    virtual int GetRecordCount() const = 0;
    virtual int GetEndMark() const = 0;
    virtual int GetKartCount() const = 0;
};

// The race-wide services; null outside a race. The race mode sets them.
ILapTable* GetLapTable();
void SetLapTable(ILapTable* pkTable);
IRaceRoster* GetRaceRoster();
void SetRaceRoster(IRaceRoster* pkRoster);
IReplayLink* GetReplayLink();
void SetReplayLink(IReplayLink* pkReplay);

// The number of karts still racing: set by the race mode, lowered by each race end.
int GetRacingKartCount();
void SetRacingKartCount(int iCount);
