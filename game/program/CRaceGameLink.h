// The race game of the program's current game as the race mode, the flow and the linker
// use it: its contestants by slot and kart number, its clock and end state, and the start
// grid of the race scene.
#pragma once

#include "game/shell/RaceModeLinks.h"

class CRaceGame;
class CRaceScene;

class CRaceGameLink : public IRaceGameLink {
public:
    // The race game of the race (null between races) and the scene whose grid it uses.
    void SetRaceGame(CRaceGame* pkRaceGame) { m_pkRaceGame = pkRaceGame; }
    CRaceGame* GetRaceGame() const { return m_pkRaceGame; }
    void SetScene(CRaceScene* pkScene) { m_pkScene = pkScene; }

    // IRaceRoster.
    int GetContestantCount() const override;
    int KartOfSlot(int iSlot) const override;
    int SlotOfKart(int iKartNumber) const override;
    void SetContestantLapCount(int iSlot, int iLap) override;
    int GetCircuitKartCategory() const override;
    int GetEndStatus(int iKartNumber) const override;
    void SetEndStatus(int iKartNumber, int iStatus) override;
    std::string GetContestantName(int iSlot) const override;
    int GetContestantRole(int iSlot) const override;

    // IRaceGameLink.
    float GetRaceClock() const override;
    void SetRaceClock(float fSeconds) override;
    bool IsClockRunning() const override;
    void SetClockRunning(bool bRunning) override;
    void AdvanceClock(float fSeconds) override;
    int GetEndState() const override;
    void SetEndState(int iState) override;
    int GetContestantLapCount(int iSlot) const override;
    int GetStartOrderEntry(int iGridPosition) const override;
    const CReplayFrame* PlaceOnGrid(int iSlot, int iGridPosition) override;
    void SetKartFrame(int iSlot, const CReplayFrame& kFrame) override;

private:
    CRaceGame* m_pkRaceGame = nullptr;
    CRaceScene* m_pkScene = nullptr;
};
