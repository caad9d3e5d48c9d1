// INetGameLink: the game as the network reaches it: the current game object, the player's
// profile, the application's lobby listener, the race's event router (by slot), the game
// flow's race events and the multiplayer game type. The program's link follows the
// application (CNetGameLink); tests give each machine a link of its own, so that several
// machines can share one process.
#pragma once

class CGame;
class CNetRaceResults;
class CPlayerProfile;
class CReplayFrame;
class ILobbyListener;

class INetGameLink {
public:
    virtual ~INetGameLink() = default;

    // The menu game between races, the race game during one; null without a game.
    virtual CGame* GetGame() = 0;
    // The physics driver's scale of the kart state's first value.
    virtual float GetTopSpeedScale() = 0;
    virtual CPlayerProfile& GetPlayerProfile() = 0;
    // The player's profile takes the name, racing number and colour of the game's local entry.
    virtual void TakeProfileFromLocalPlayer() = 0;
    // The application's lobby listener; null when it has none.
    virtual ILobbyListener* GetApplicationLobbyListener() = 0;

    // The race's event router. Slots are this machine's roster slots.
    virtual void SetKartControls(int iSlot, const CReplayFrame& kFrame) = 0;
    virtual void OnKartStatus(int iSlot, int iCode) = 0;
    virtual void OnNetKartEnd(int iKartNumber) = 0;
    virtual void OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted) = 0;
    virtual void OnRaceResults(const CNetRaceResults& kResults) = 0;
    // The pilot animation of a kart: the carburettor event with its value, the pilot's
    // action, the slipstream pose.
    virtual void OnPilotEvent(int iSlot, int iValue) = 0;
    virtual void OnPilotSignal(int iSlot) = 0;
    virtual void SetAspiration(int iSlot, bool bActive) = 0;
    // 0 before the start, 1 running, 2 over.
    virtual int GetRaceState() = 0;

    // The game flow.
    virtual void OnStartSignal() = 0;
    virtual void OnCountdown(float fRaceClock) = 0;
    virtual void OnKartRaceEnd(int iKartNumber, int iEndStatus) = 0;
    virtual void RequestMenu() = 0;

    // The multiplayer game type: the random start order, and the start of the next race
    // (which opens the loading screen).
    virtual void SetStartOrder() = 0;
    virtual void StartRace() = 0;
};
