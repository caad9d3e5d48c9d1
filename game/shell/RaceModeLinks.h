// What the race mode reaches beyond the drivers: the race game (in game/career), the replay
// recorder (in game/race, seen as IReplayLink), the in-game dialogs of the HUD (in game/gui)
// and the program's race entry (key maps, force feedback, the karts' state records). The program implements
// them over the concrete classes; tests use recording doubles.
#pragma once

#include "game/shell/RaceListeners.h"
#include "game/shell/ReplayTarget.h"

#include <memory>

class CRaceMode;
class CRenderDriver;
class IGameSound;
class ReplayTarget;

// The race game as the race mode, the flow and the linker use it: its contestants (the
// race's roster), its clock and end state, and the karts' places on the start grid.
class IRaceGameLink : public IRaceRoster {
public:
    // End states of the race game: abandoned, results stored, race running.
    enum { END_ABANDONED = 0, END_RESULTS = 1, END_RUNNING = 2 };

    virtual float GetRaceClock() const = 0;
    virtual void SetRaceClock(float fSeconds) = 0;
    virtual bool IsClockRunning() const = 0;
    virtual void SetClockRunning(bool bRunning) = 0;
    // Advances a running clock; a stopped one stays.
    virtual void AdvanceClock(float fSeconds) = 0;
    virtual int GetEndState() const = 0;
    virtual void SetEndState(int iState) = 0;
    // Laps the contestant of that slot has completed (0 outside the race).
    virtual int GetContestantLapCount(int iSlot) const = 0;
    // The kart number at a place (0-7) of the start order; -1 when the place is unset.
    virtual int GetStartOrderEntry(int iGridPosition) const = 0;
    // Fills the kart state record of the slot from the race scene's grid place (position
    // and orientation) and answers it; null when the slot or the place does not exist.
    virtual const CReplayFrame* PlaceOnGrid(int iSlot, int iGridPosition) = 0;
    // The kart state record of the slot (the physics writes it while the race runs, the
    // replay while it plays; the scene and the sounds follow it).
    virtual void SetKartFrame(int iSlot, const CReplayFrame& kFrame) = 0;
};

// The commands of the replay bar.
class IReplayCommands {
public:
    enum {
        PLAY = 0, PAUSE = 1, GO_TO_START = 2, REWIND = 3, FAST_FORWARD = 4, NEXT_CAMERA = 5, NEXT_KART = 6,
        MENUS = 7,
    };
    virtual ~IReplayCommands() = default;
    virtual void OnReplayCommand(int iCommand) = 0;
};

// The HUD's current in-game dialog as the race mode changes it: the dialog's frame, the
// replay bar after the race and the credits behind the attract race.
class IInGameDialogs {
public:
    virtual ~IInGameDialogs() = default;
    // One frame of the current dialog; true when its closing ended the race.
    virtual bool Tick(float fElapsed) = 0;
    virtual void DeleteCurrent() = 0;
    // The replay bar becomes the current dialog; its buttons send their commands.
    virtual void OpenReplayBar(IReplayCommands* pkCommands) = 0;
    virtual void SetReplayBarEnabled(bool bEnabled) = 0;
    virtual void OpenCredits() = 0;
    // Every input event of the race reaches the current dialog (menu keys and the mouse).
    virtual void OnInputEvent(const InputEvent* pkEvent) { (void)pkEvent; }
};

// The race mode's replay link: what the recorder calls back while it records and plays
// (the race clock, replayed poses, shadows and shown karts, contacts and wheel effects,
// its state changes). It holds the race game, the pilots, the render and sound drivers and
// the race mode, filled at each race entry; GetTarget is what the recorder's Start is given.
class CRaceReplayLink : public ReplayTarget {
public:
    ReplayTarget* GetTarget() { return this; }
    void Fill(IRaceGameLink* pkRaceGame, IPilotLink* pkPilots, CRenderDriver* pkRender, IGameSound* pkSound,
              CRaceMode* pkRaceMode) {
        m_bShowsReplay = false;
        m_pkRaceGame = pkRaceGame;
        m_pkPilots = pkPilots;
        m_pkRender = pkRender;
        m_pkSound = pkSound;
        m_pkRaceMode = pkRaceMode;
    }
    IRaceGameLink* GetRaceGame() const { return m_pkRaceGame; }
    IPilotLink* GetPilots() const { return m_pkPilots; }
    CRenderDriver* GetRenderDriver() const { return m_pkRender; }
    IGameSound* GetSound() const { return m_pkSound; }
    CRaceMode* GetRaceMode() const { return m_pkRaceMode; }

    // ReplayTarget.
    void SetRaceClock(float fSeconds) override;
    // Into the kart state record of the kart's slot.
    void ApplyKartFrame(int iKartNumber, const CReplayFrame& kFrame) override;
    void SetKartShadow(int iSlot, bool bOn) override;
    // The kart's racing view and map marker.
    void SetKartShown(int iSlot, bool bOn) override;
    bool IsKartShown(int iSlot) override;
    // Playback shows replayed karts (no live wheel effects), recording live ones; a
    // paused replay holds the race (clock, sounds) until it plays or records again.
    void OnReplayState(int iState) override;
    // To the pilot animation, render and sound drivers, as the live contacts go; nothing
    // while a time trial records its ghost.
    void ReplayCollision(int iSlot, const KartCollisionRecord& kRecord) override;
    void ReplayWheelContact(int iSlot, const KartWheelContactRecord& kRecord) override;
    void ReplayBumperContact(int iSlot, const KartWheelContactRecord& kRecord) override;
    void SetKartWheelEffect(int iSlot, float fValue) override;
    // Replayed contacts handed to the drivers so far.
    int GetForwardedContactCount() const { return m_iForwardedContacts; }

private:
    // The drivers hear contacts, except while a time trial records its ghost.
    bool HearsContacts();

    IRaceGameLink* m_pkRaceGame = nullptr;
    IPilotLink* m_pkPilots = nullptr;
    CRenderDriver* m_pkRender = nullptr;
    IGameSound* m_pkSound = nullptr;
    CRaceMode* m_pkRaceMode = nullptr;
    int m_iForwardedContacts = 0;
    // Replayed karts are shown (since the last playback state).
    bool m_bShowsReplay = false;
};

// The program's part of a race: the race game, the parts of later subsystems, and the
// wiring of the drivers to the race.
class IRaceModeServices {
public:
    virtual ~IRaceModeServices() = default;
    // The race game SwitchToRaceGame made (null without one).
    virtual IRaceGameLink* GetRaceGame() = 0;
    // Race entry, before any driver starts: the race scene, the physics and the pilots are
    // given the race game's circuit and karts.
    virtual void PrepareRace() = 0;
    // The race key maps (keyboard and joystick) from the player's bindings.
    virtual void InstallRaceKeyMaps() = 0;
    // Force feedback: created with the player's levels when a force-feedback joystick is
    // present and chosen, released otherwise; stopped on pause; released at the end.
    virtual void SetupForceFeedback() = 0;
    virtual void StopForceFeedback() = 0;
    virtual void ReleaseForceFeedback() = 0;
    // The physics reports every kart's frame into the race game's kart states.
    virtual void ConnectKartStates() = 0;
    // The replay recorder (made once, with the race mode) and the HUD's dialog slot.
    virtual std::unique_ptr<IReplayLink> CreateReplayRecorder() = 0;
    virtual IInGameDialogs* GetInGameDialogs() = 0;
};
