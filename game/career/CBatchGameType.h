// CBatchGameType: races a fixed list of runs unattended, the player's kart driven by the
// AI at full level, and keeps every faster lap as the computer pilots' reference time: it
// measures those times on the game's own tracks.
#pragma once

#include "game/career/CSoloGameType.h"

#include <vector>

// One run of the batch list; a level of 0 or less ends the list (-1: one pass only).
struct BatchRun {
    float fLevel = 0.0f;
    int iSite = 0;
    int iLong = 0;
    int iLaps = 0;
    int iCategory = 0;
};

// The game's batch list.
const std::vector<BatchRun>& GetBatchList();

class CBatchGameType : public CSoloGameType {
public:
    // Over the game's batch list, or over another list (the reference-time measurement of
    // the tools runs every class and band).
    CBatchGameType();
    explicit CBatchGameType(const std::vector<BatchRun>& kList);

    void StartRun(int iRunKind, bool bKeepStage) override;
    void ProcessRaceResults() override;
    void ShowChampionshipWon() override {}
    void ShowCareerMenu() override;
    int GetNotQualifiedAlertCode() const override { return 1005; }
    void CheckCategoryChange(bool) override {}
    void ShowAfterRaceMenu() override {}
    bool RecordsAIReferenceTimes() const override { return true; }

    // The run about to start (from 1) and the passes completed.
    void GetProgress(int& iRun, int& iPasses) const;
    bool IsFinished() const { return m_iPasses > 0 && m_bStopAfterOnePass; }
    int RunCount() const { return static_cast<int>(m_kRuns.size()); }

    int m_iPasses = 0;
    bool m_bStopAfterOnePass = false;

private:
    std::vector<BatchRun> m_kRuns;
};
