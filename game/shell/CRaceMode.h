// CRaceMode: the mode that runs one race. Entering it turns the menu game into the race
// game, creates the race's driver linker and loads the race through the drivers in a
// fixed order under the loading screen; each frame runs the drivers in a fixed order;
// dialogs pause a single-player race; after the race the screen fades into the replay
// view; leaving fades out and unloads everything.
#pragma once

#include "game/shell/CGameFlow.h"
#include "game/shell/RaceModeLinks.h"

#include <functional>
#include <memory>

class CDriverLinker;
class CDriverSet;
class CRenderDriver;

class CRaceMode : public CGameMode, public IRaceModeLink, public IReplayCommands {
public:
    static constexpr float FIRST_FRAME_SECONDS = 0.05f;
    // Flow-clock seconds without player input before a single race pauses itself, and
    // before the attract race returns to the menus.
    static constexpr float IDLE_PAUSE_SECONDS = 60.0f;
    static constexpr float ATTRACT_SECONDS = 120.0f;
    // Gamma offsets of the fades: black at -65536; the leave fade's step and pause.
    static constexpr int GAMMA_BLACK = -65536;
    static constexpr int LEAVE_FADE_STEP = 1000;
    static constexpr int LEAVE_FADE_SLEEP_MS = 5;
    // Loading progress after each phase of the entry.
    static constexpr float PROGRESS_SOUNDS = 0.6f;
    static constexpr float PROGRESS_RENDER = 0.8f;
    static constexpr float PROGRESS_LOADED = 0.9f;
    static constexpr float PROGRESS_DONE = 1.0f;

    // Dialog kinds of the race.
    enum {
        DIALOG_NONE = 0,
        DIALOG_RACE_OVER = 1,
        DIALOG_PAUSE_PRACTICE = 2,
        DIALOG_PAUSE_QUALIFYING = 3,
        DIALOG_PAUSE_QUALIFYING_LAP = 4,
        DIALOG_PAUSE_RACE = 5,
        DIALOG_PAUSE_CLIENT = 6,
        DIALOG_PAUSE_HOST = 7,
        DIALOG_RACE_OVER_CLIENT = 8,
        DIALOG_WAIT_PLAYERS = 9,
        DIALOG_WAIT_HOST = 10,
        DIALOG_KIND_COUNT = 11,
    };
    // Every race dialog is a two-button popup of the HUD.
    static constexpr int POPUP_KIND = 2;
    // Texts of the buttons whose "&" hot keys answer the dialogs.
    enum { STRING_WAIT = 30, STRING_QUIT = 32, STRING_CONTINUE = 34, STRING_LEAVE = 36 };
    // Input actions the race mode answers.
    enum {
        ACTION_ESCAPE = 10, ACTION_TARGET_NEXT = 179, ACTION_TARGET_PREVIOUS = 180, ACTION_REAR_VIEW = 188,
        ACTION_NEXT_CAMERA = 191,
    };
    // Game types and series kinds that change the race.
    enum { GAME_TIME_TRIAL = 0, GAME_BATCH = 6, GAME_MAIN_MENU = 7 };
    enum { SERIES_PRACTICE = 0, SERIES_QUALIFYING = 1, SERIES_RACE = 2 };
    // End status of a contestant who left the race.
    static constexpr int END_STATUS_OUT = 1;

    // The services must outlive the mode. The replay recorder is made here and published
    // as the race's replay link while the mode exists.
    CRaceMode(CGameFlow* pkOwner, IRaceModeServices* pkServices);
    ~CRaceMode() override;

    void Enter(CTaskRunner* pkRunner) override;
    CTaskState* Update() override;
    void Leave() override;
    // Dialog hot keys, Escape, the race keys; in the attract race any key.
    void OnInputEvent(const InputEvent* pkEvent) override;

    // IRaceModeLink.
    void BeginEndFade() override;
    int GetDialogKind() const override { return m_iDialog; }
    void OnDialogAnswer(int iButton) override;
    void CloseDialog() override { ShowDialog(DIALOG_NONE); }
    bool IsGhostAllowed() const override { return m_bGhost; }
    void SetCountdownRunning(bool bRunning) override { m_bCountdownRunning = bRunning; }
    void OnRaceStarted() override;
    void SetRaceClock(float fSeconds) override;
    void SetClockRunning(bool bRunning) override;
    void SetRaceEndState(int iState) override;

    // IReplayCommands: the replay bar's buttons.
    void OnReplayCommand(int iCommand) override;

    // Opens the dialog of that kind (0 closes it); opening from none pauses a race that
    // is not networked and closing resumes it.
    void ShowDialog(int iKind) override;

    void OpenPauseDialog();
    // Physics, sound, rendering and pilots paused or resumed; force feedback stopped.
    void SetPaused(bool bPaused);
    void EnterReplayView();

    // The sleep between the leave fade's steps (Sleep unless replaced, which tests do).
    void SetSleep(std::function<void(int)> kSleep) { m_kSleep = std::move(kSleep); }

    CDriverLinker* GetLinker() const { return m_pkLinker.get(); }
    IReplayLink* GetReplay() const { return m_pkReplay.get(); }
    CRaceReplayLink& GetRaceReplayLink() { return m_kReplayLink; }
    bool IsRaceActive() const { return m_bRaceActive; }
    // The replay holds the race while it is paused.
    void SetRaceActive(bool bActive) { m_bRaceActive = bActive; }
    bool IsReplayView() const { return m_bReplayView; }
    bool IsFadingOut() const { return m_bFadeOut; }
    bool IsFadingIn() const { return m_bFadeIn; }
    bool IsCountdownRunning() const { return m_bCountdownRunning; }
    bool IsIdleCheckOn() const { return m_bIdleCheck; }
    int GetFrameCount() const { return m_iFrames; }
    int GetHotKey(int iButton) const { return m_aiDialogKeys[iButton & 1]; }
    // Whether every driver started and loaded at the last entry.
    bool IsLoaded() const { return m_bLoaded; }
    // The start-grid place of each slot at the last entry (-1 past the contestants).
    int GetGridPosition(int iSlot) const;

private:
    // Steps 1 to 11 of a frame: clock, countdown, idle checks, AI, network, drivers.
    void RunFrame(float fElapsed);
    void SetupPlayerInput();
    void PlaceKartsOnGrid();
    void ComputeGridPositions(int iCount);
    // The local contestant quits: it is out, and the AI estimates the other results.
    void QuitRace();
    void LeaveNetworkGame();
    void RequestMenus();
    // The race game's end state goes from running to abandoned.
    void ClearEndFlag();
    bool IsNetworked() const;
    int NetworkRole() const;
    bool HasLocalKartEnded() const;
    bool IsRaceOver() const;
    // Records a driver step that failed; the race goes back to the menus after entry.
    void Check(bool bOk, const char* pcStep);

    IRaceModeServices* m_pkServices;
    std::unique_ptr<CDriverLinker> m_pkLinker;
    int m_iDialog = DIALOG_NONE;
    int m_aiDialogKeys[2] = {0, 0};
    // The hot keys of the texts 30, 32, 34 and 36.
    int m_aiTextKeys[4] = {0, 0, 0, 0};
    bool m_bCountdownRunning = false;
    int m_iFrames = 0;
    bool m_bReplayView = false;
    bool m_bFirstFrame = false;
    bool m_bRaceActive = false;
    bool m_bCountdownTicks = false;
    bool m_bBatch = false;
    bool m_bGhost = false;
    bool m_bIdleCheck = false;
    bool m_bMainMenu = false;
    std::unique_ptr<IReplayLink> m_pkReplay;
    CRaceReplayLink m_kReplayLink;
    float m_fFade = 0.0f;
    bool m_bFadeOut = false;
    bool m_bFadeIn = false;
    bool m_bReplayWasPaused = false;
    bool m_bLoaded = false;
    int m_aiGrid[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::function<void(int)> m_kSleep;
};
