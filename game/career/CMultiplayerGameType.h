// CMultiplayerGameType: the game type of a networked game. Races without qualifying on a
// random grid, results that leave out the karts nobody drives any more, a series of
// circuits that starts over after its last one, and the network game's menus.
#pragma once

#include "game/career/CGameType.h"

class CMultiplayerGameType : public CGameType {
public:
    // Race stage 1 (race) from the start.
    CMultiplayerGameType();

    // The player's kart with the class's full default parts, the loading screen, the race
    // levels; no laps or grid of its own (the host drew the grid for the race setup).
    void StartRun(int iRunKind, bool bKeepStage) override;
    // The finishing order without the karts that have no roster entry, the base's handling,
    // and the first circuit again after the last one.
    void ProcessRaceResults() override;
    void ShowChampionshipWon() override {}
    // A random permutation of the roster's kart numbers on the grid.
    void SetStartOrder() override;
    // The network game's menu: the championship table and the lobby while networked, the
    // server list otherwise.
    void ShowCareerMenu() override;
    bool MovesUnfinishedPlayerLast() const override { return false; }
    void ResetRaceStage() override { RaceType = STAGE_CHAMPIONSHIP_RACE; }
    // The base's after-race screen, or the server list when nobody is left.
    void ShowAfterRaceMenu() override;
};
