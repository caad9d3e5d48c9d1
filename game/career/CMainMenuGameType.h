// CMainMenuGameType: the attract race behind the main menu. Computer pilots and the
// player's kart driven by the AI race ten laps of a random site in variable weather; every
// run started on the same game type brings up to three more karts, up to eight.
#pragma once

#include "game/career/CSoloGameType.h"

constexpr int ATTRACT_LAPS = 10;
constexpr int ATTRACT_KARTS_PER_RUN = 3;

class CMainMenuGameType : public CSoloGameType {
public:
    CMainMenuGameType();

    void StartRun(int iRunKind, bool bKeepStage) override;
    void ProcessRaceResults() override;
    void ShowChampionshipWon() override {}
    void ShowCareerMenu() override;
    int GetNotQualifiedAlertCode() const override { return 1005; }
    void CheckCategoryChange(bool) override {}
    void ShowAfterRaceMenu() override {}
    bool RecordsAIReferenceTimes() const override { return false; }

    // Replaces the circuits by one demonstration circuit on the site, in a class the site
    // is raced in.
    void AddDemoCircuit(int iSite);

    // Karts of the attract roster so far.
    int m_iAttractKarts = 1;
};
