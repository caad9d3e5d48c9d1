// IRaceEvents: how drivers, the network, the menus and the race mode report race events
// to the game flow. Kart arguments are slots except for OnKartRaceEnd, which takes a kart
// number; every index is checked before use.
#pragma once

class CNetRaceResults;
class IKartPreview;

class IRaceEvents {
public:
    virtual ~IRaceEvents() = default;
    virtual void OnKartLeft(int iSlot) = 0;
    virtual void OnRaceResults(const CNetRaceResults* pkResults) = 0;
    virtual void OnRaceLoaded() = 0;
    virtual void OnLocalReady() = 0;
    virtual void OnStartSignal() = 0;
    virtual void OnDialogAnswer(int iButton) = 0;
    virtual void RequestRace() = 0;
    virtual void OnCountdown(float fRaceClock) = 0;
    virtual void OnKartRaceEnd(int iKartNumber, int iEndStatus) = 0;
    virtual bool IsDialogOpen() = 0;
    virtual void OnKartLap(int iSlot, int iLap, float fTime) = 0;
    virtual void ClearFlags() = 0;
    virtual float GetFlowClock() = 0;
    virtual bool IsReplayAllowed() = 0;
    virtual IKartPreview* GetKartPreview() = 0;
    virtual void Spare(int) {}
};

// The game flow's interface while the flow exists.
IRaceEvents* GetRaceEvents();
void SetRaceEvents(IRaceEvents* pkEvents);
