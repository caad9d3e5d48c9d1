// The game flow: the one task of the game root. Entering it plays the intro and brings up
// sound, input, the menu key maps and the network under the loading screen; then it runs
// the current mode (menus between races, the race mode during one) in its own task
// list, and takes the race events of drivers, network, menus and race mode.
#pragma once

#include "game/shell/CNamedObject.h"
#include "game/shell/CTaskList.h"
#include "game/shell/CTaskState.h"
#include "game/shell/GameLinks.h"
#include "game/shell/IRaceEvents.h"

#include <memory>

class CGameFlow;

// Base of the flow and its modes.
class CGameMode : public CTaskState, public CNamedObject {
public:
    explicit CGameMode(CGameFlow* pkOwner, const char* pcName = "unknown")
        : CNamedObject(pcName), m_pkOwner(pkOwner) {}

protected:
    // Ends every mode update: takes the game root's pending request and answers the
    // mode to run next (this one, the menus, the race, or none to quit).
    CTaskState* NextMode();
    // The time the runner handed out this tick, all of it consumed.
    float ConsumeBudget();

    CGameFlow* m_pkOwner;
};

// What the race mode offers the game flow's race events while a race runs.
class IRaceModeLink {
public:
    virtual ~IRaceModeLink() = default;
    virtual void BeginEndFade() = 0;
    virtual int GetDialogKind() const = 0;
    virtual void OnDialogAnswer(int iButton) = 0;
    // Opens the race's dialog of that kind (the network's waiting dialogs 9 and 10).
    virtual void ShowDialog(int iKind) = 0;
    virtual void CloseDialog() = 0;
    virtual bool IsGhostAllowed() const = 0;
    virtual void SetCountdownRunning(bool bRunning) = 0;
    virtual void OnRaceStarted() = 0;
    // The race game's clock and its running byte.
    virtual void SetRaceClock(float fSeconds) = 0;
    virtual void SetClockRunning(bool bRunning) = 0;
    // The race game's end state (1 once the results are stored).
    virtual void SetRaceEndState(int iState) = 0;
};

// What the flow needs of the application, the game type and the screens.
class IGameFlowServices {
public:
    virtual ~IGameFlowServices() = default;
    // The intro movies; answers false when the program is quitting.
    virtual void PlayIntro() = 0;
    virtual bool IsQuitting() = 0;
    virtual std::unique_ptr<ILoadingScreen> CreateLoadingScreen() = 0;
    virtual void SwitchToMenuGame() = 0;
    // The menu game becomes the race game (the race mode's entry).
    virtual void SwitchToRaceGame() = 0;
    // The current game type's handling of the last race's results (menu entry), and its
    // store of new results.
    virtual void ProcessRaceResults() = 0;
    virtual void StoreRaceResults(const CNetRaceResults* pkResults) = 0;
    // Game type (7 the main menu's attract race) and series kind (2 a race with a countdown).
    virtual int GetGameType() = 0;
    virtual int GetSeriesKind() = 0;
    // The time trial's ghost option (a ghost kart races along).
    virtual bool GetGhostOption() = 0;
    // The input devices did not start: close the window, show the message, end.
    virtual void FailInput() = 0;
    // The menus' kart models (null when the program has none).
    virtual std::unique_ptr<IKartPreview> CreateKartPreview() = 0;
    // A kart finished a lap of a career race: the current circuit's lap factor rises.
    virtual void RaiseCircuitFactor() {}
};

class CMenuMode : public CGameMode {
public:
    static constexpr float FIRST_FRAME_SECONDS = 0.05f;
    explicit CMenuMode(CGameFlow* pkOwner) : CGameMode(pkOwner, "CMenuMode") {}
    void Enter(CTaskRunner* pkRunner) override;
    void Leave() override;
    CTaskState* Update() override;
    float GetLastElapsed() const { return m_fLastElapsed; }

private:
    bool m_bFirstFrame = false;
    float m_fLastElapsed = 0.0f;
};

class CGameFlow : public CGameMode, public IRaceEvents {
public:
    // Menu key map actions.
    enum { ACTION_SELECT = 11, ACTION_BACK = 10, ACTION_SPACE = 8 };
    static constexpr int STRING_NO_INPUT = 903;
    enum { KART_STATE_ENDED = 7 };
    // The ghost kart's state once it drives.
    enum { GHOST_ENABLED = 1 };
    // The race game's end state once the race's results are stored.
    enum { RACE_END_RESULTS = 1 };
    // The race's dialogs while a networked race waits for its start: the host for the
    // other players, a client for the host.
    enum { DIALOG_WAIT_PLAYERS = 9, DIALOG_WAIT_HOST = 10 };

    // The race mode is given by the program (null: race requests keep the menus).
    CGameFlow(IGameFlowServices* pkServices, std::unique_ptr<CGameMode> pkRaceMode);
    ~CGameFlow() override;

    void Enter(CTaskRunner* pkRunner) override;
    void Leave() override;
    CTaskState* Update() override;

    CMenuMode* GetMenuMode() { return &m_kMenuMode; }
    CGameMode* GetRaceMode() { return m_pkRaceMode.get(); }
    void SetRaceMode(std::unique_ptr<CGameMode> pkRaceMode) { m_pkRaceMode = std::move(pkRaceMode); }
    CTaskList& GetModes() { return m_kModes; }
    IGameFlowServices* GetServices() const { return m_pkServices; }
    void SetRaceModeLink(IRaceModeLink* pkLink) { m_pkRaceLink = pkLink; }
    void StartCountdown();

    // IRaceEvents.
    void OnKartLeft(int iSlot) override;
    void OnRaceResults(const CNetRaceResults* pkResults) override;
    void OnRaceLoaded() override;
    void OnLocalReady() override;
    void OnStartSignal() override;
    void OnDialogAnswer(int iButton) override;
    void RequestRace() override;
    void OnCountdown(float fRaceClock) override;
    void OnKartRaceEnd(int iKartNumber, int iEndStatus) override;
    bool IsDialogOpen() override;
    void OnKartLap(int iSlot, int iLap, float fTime) override;
    void ClearFlags() override { m_fFlowClock = 0.0f; }
    float GetFlowClock() override { return m_fFlowClock; }
    bool IsReplayAllowed() override;
    IKartPreview* GetKartPreview() override { return m_pkKartPreview.get(); }

    bool IsLocalReady() const { return m_bLocalReady; }
    bool IsStartSignalled() const { return m_bStartSignal; }
    bool IsCountdownBegun() const { return m_bCountdownBegun; }

private:
    void SetupKeyMaps();

    IGameFlowServices* m_pkServices;
    CMenuMode m_kMenuMode;
    std::unique_ptr<CGameMode> m_pkRaceMode;
    CTaskList m_kModes;
    IRaceModeLink* m_pkRaceLink = nullptr;
    float m_fFlowClock = 0.0f;
    bool m_bLocalReady = false;
    bool m_bStartSignal = false;
    bool m_bCountdownBegun = false;
    // The local kart's best lap of this race (its number - 1, -1 before the first) and
    // its time: the lap the ghost drives.
    int m_iGhostLap = -1;
    float m_fGhostLapTime = 0.0f;
    std::unique_ptr<IKartPreview> m_pkKartPreview;
};
