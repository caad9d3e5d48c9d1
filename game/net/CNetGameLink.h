// CNetGameLink: the program's link from the network to the game: the published game
// objects, the current profile, the application's lobby listener, the race's event router
// and pilot animation, the game flow and the game root.
#pragma once

#include "game/net/INetGameLink.h"

class CNetGameLink : public INetGameLink {
public:
    CGame* GetGame() override;
    float GetTopSpeedScale() override;
    CPlayerProfile& GetPlayerProfile() override;
    void TakeProfileFromLocalPlayer() override;
    ILobbyListener* GetApplicationLobbyListener() override;
    void SetKartControls(int iSlot, const CReplayFrame& kFrame) override;
    void OnKartStatus(int iSlot, int iCode) override;
    void OnNetKartEnd(int iKartNumber) override;
    void OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted) override;
    void OnRaceResults(const CNetRaceResults& kResults) override;
    void OnPilotEvent(int iSlot, int iValue) override;
    void OnPilotSignal(int iSlot) override;
    void SetAspiration(int iSlot, bool bActive) override;
    int GetRaceState() override;
    void OnStartSignal() override;
    void OnCountdown(float fRaceClock) override;
    void OnKartRaceEnd(int iKartNumber, int iEndStatus) override;
    void RequestMenu() override;
    void SetStartOrder() override;
    void StartRace() override;
};
