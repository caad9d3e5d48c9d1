// The drivers and services of subsystems that are not built yet: the HUD, network play,
// the replay and the in-game dialogs.
// Each sits behind the interface the rest of the game uses, accepts every call and shows
// nothing, so that the program runs its start-up, its menus, its races and its shut-down.
#pragma once

#include "game/shell/CDriver.h"
#include "game/shell/CGameFlow.h"
#include "game/shell/GameLinks.h"
#include "game/shell/RaceModeLinks.h"
#include "game/shell/RenderLinks.h"

// A driver that ignores race status, laps and notices.
class CIdleDriver : public CDriver {
public:
    using CDriver::CDriver;
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
};

class CIdleNetworkDriver : public CIdleDriver, public INetworkLink {
public:
    CIdleNetworkDriver() : CIdleDriver("CNetworkDriver") {}
    int GetRole() const override { return ROLE_NONE; }
    void OnRaceResults(const CNetRaceResults*) override {}
    void EnterRaceOver(const CNetRaceResults*) override {}
    void OnKartStatus(int, int) override {}
    void SendLocalRaceEnd() override {}
    void OnPilotEvent(int, bool) override {}
    void OnPilotSignal(int) override {}
    void OnKartAspiration(int, bool) override {}
    void Receive(float) override {}
    void Send(float) override {}
};

// Records nothing: a race has no replay, and its end goes back to the menus.
class CIdleReplayRecorder : public IReplayLink {
public:
    void OnKartCollision(int, const KartCollisionRecord&) override {}
    void OnKartSkid(int, const KartWheelContactRecord&) override {}
    void OnKartBumper(int, const KartWheelContactRecord&) override {}
    void SetKartValue(int, float) override {}
    void MarkLapStart(int) override {}
    void MarkEndFrame(int) override {}
    void Start(ReplayTarget*) override { m_iState = STATE_IDLE; }
    void Reset() override { m_iState = STATE_IDLE; }
    void Tick(float, float) override {}
    void StartRecording() override {}
    void SetKartActive(int, bool) override {}
    void SetAllKartsActive() override {}
    void SetPaused(bool bPaused) override {
        if (bPaused)
            m_iState = STATE_PAUSED;
        else if (m_iState == STATE_PAUSED)
            m_iState = STATE_IDLE;
    }
    void Play() override {}
    void Rewind() override {}
    void FastForward() override {}
    void GoToStart() override {}
    void SetGhostMode(bool) override {}
    void SelectLapRange(int, int) override {}
    void EnableLapReplay() override {}
    int GetState() const override { return m_iState; }
    bool IsRecorded() const override { return false; }
    bool IsLapReplayOn() const override { return false; }
    int GetCursor() const override { return 0; }
    int GetRecordCount() const override { return 0; }
    int GetEndMark() const override { return 0; }
    int GetKartCount() const override { return 0; }

private:
    int m_iState = STATE_IDLE;
};

