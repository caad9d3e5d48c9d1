// What the in-game interface reads of the race: the race game's karts and their state
// records, the race order and the current circuit, the lap table, the race clock, and the
// render driver's view (watched kart, pause, replay view, ghost kart). The program's source
// reads the live objects; tests hand in their own.
#pragma once

#include <string>

#include "engine/core/NiRgba.h"

class CReplayFrame;

class IHudRaceSource {
public:
    // Finishing animations by race-order place.
    enum FinishPlace { FINISH_FIRST = 0, FINISH_SECOND = 1, FINISH_THIRD = 2, FINISH_OTHER = 3 };

    virtual ~IHudRaceSource() = default;

    // Contestants of the race game (slots 0 .. count - 1, slot 0 the local player).
    virtual int GetKartCount() const = 0;
    // Kart number of a slot (-1 outside the race).
    virtual int KartOfSlot(int iSlot) const = 0;
    // The slot's kart state record (null outside the race).
    virtual const CReplayFrame* GetKartFrame(int iSlot) const = 0;
    virtual std::string GetPilotName(int iSlot) const = 0;
    // The pilot's display colour for the race's class (alpha ignored).
    virtual NiRgba GetPilotColour(int iSlot) const = 0;
    // End status of the slot's contestant: 0 while it races.
    virtual int GetEndStatus(int iSlot) const = 0;
    // The kart number at a race-order place (0-7); -1 when the place is unset.
    virtual int GetRaceOrderEntry(int iPlace) const = 0;

    // The current circuit: laps, kart class, the mini-map's track stem (long or short).
    virtual int GetLapsInRace() const = 0;
    virtual int GetKartCategory() const = 0;
    virtual std::string GetTrackStem() const = 0;
    virtual bool IsGameType(int iCode) const = 0;
    virtual int GetSeriesKind() const = 0;
    // Whether the flow keeps a ghost kart (its marker on the mini-map).
    virtual bool IsReplayAllowed() const = 0;

    virtual float GetRaceClock() const = 0;
    // The lap table by kart number; a best time of none is a huge value.
    virtual float GetBestLapTime(int iKartNumber) const = 0;
    virtual float GetLastLapTime(int iKartNumber) const = 0;
    virtual float GetFinishTime(int iKartNumber) const = 0;

    // The render driver's view.
    virtual int GetWatchedKart() const = 0;
    virtual bool IsPaused() const = 0;
    virtual bool IsReplayView() const = 0;
    virtual bool GetGhostPosition(float& rfX, float& rfZ) const = 0;
    // The physics' engine-speed scale of the watched kart.
    virtual float GetRpmScale() const = 0;
    // The pilot of that slot plays its finishing animation for the place.
    virtual void PlayFinishAnimation(int iSlot, int iPlace) = 0;
};

// The source the HUD controls read; never null (without one installed, a source of no
// race answers zeros).
IHudRaceSource* GetHudRaceSource();
// Installs a source (null: back to the source of no race). Not owned.
void SetHudRaceSource(IHudRaceSource* pkSource);

// The source over the live game: the published race game, the lap table, the current
// game type, and the drivers of the game context's driver set.
class CHudGameSource : public IHudRaceSource {
public:
    int GetKartCount() const override;
    int KartOfSlot(int iSlot) const override;
    const CReplayFrame* GetKartFrame(int iSlot) const override;
    std::string GetPilotName(int iSlot) const override;
    NiRgba GetPilotColour(int iSlot) const override;
    int GetEndStatus(int iSlot) const override;
    int GetRaceOrderEntry(int iPlace) const override;
    int GetLapsInRace() const override;
    int GetKartCategory() const override;
    std::string GetTrackStem() const override;
    bool IsGameType(int iCode) const override;
    int GetSeriesKind() const override;
    bool IsReplayAllowed() const override;
    float GetRaceClock() const override;
    float GetBestLapTime(int iKartNumber) const override;
    float GetLastLapTime(int iKartNumber) const override;
    float GetFinishTime(int iKartNumber) const override;
    int GetWatchedKart() const override;
    bool IsPaused() const override;
    bool IsReplayView() const override;
    bool GetGhostPosition(float& rfX, float& rfZ) const override;
    float GetRpmScale() const override;
    void PlayFinishAnimation(int iSlot, int iPlace) override;
};
