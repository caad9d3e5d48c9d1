// The drivers and services of subsystems that are not built yet: the HUD and the in-game
// dialogs.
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

// The HUD shows nothing: every mini-map marker counts as visible and no Flag control
// exists.
class CIdleInGameInterface : public IInGameInterface {
public:
    void Load() override {}
    void Update(float) override {}
    void Hide() override {}
    void SetVisible(bool) override {}
    void ShowFlag(int) override {}
    int GetFlagState() const override { return 0; }
    void OnLapCompleted(int, int, float) override {}
    void AddMessage(const std::string&, int, int) override {}
    void RemoveMessage(const std::string&) override {}
    void ClearMessages() override {}
    void DropFirstMessage() override {}
    void ClearMessageControls() override {}
    void ClosePopup() override {}
    void SetCountDown(int) override {}
    void ResetLapTime() override {}
    void RefreshLapTime() override {}
    void OnWatchedKartChanged(int) override {}
    bool IsMapMarkerVisible(int) const override { return true; }
    void SetMapMarkerVisible(int, bool) override {}
    void EnterReplayView() override {}
    void ShowDialog(const std::string&, const std::string&, const std::string&, const std::string&, int,
                    int) override {}
    void CloseDialog() override {}
};

// No in-game dialog is ever open.
class CIdleInGameDialogs : public IInGameDialogs {
public:
    bool Tick(float) override { return false; }
    void DeleteCurrent() override {}
    void OpenReplayBar(IReplayCommands*) override {}
    void SetReplayBarEnabled(bool) override {}
    void OpenCredits() override {}
};
