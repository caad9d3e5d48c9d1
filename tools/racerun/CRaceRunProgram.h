// CRaceRunProgram: the game program as the race runner uses it (CRaceRun.h).
#pragma once

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CNetRaceResults.h"
#include "game/career/CPilotTable.h"
#include "game/career/CurrentGame.h"
#include "game/career/KartRecord.h"
#include "game/program/KartProgram.h"
#include "game/shell/CRaceMode.h"

#include <algorithm>
#include <memory>
#include <string>

// The game program as the race runner uses it: no intro, no profile written, the tables
// of the championship read, and the series of a race (stage 1's) while no game type runs.
// It keeps the race's results as they are stored, with each kart's pilot, end status and
// the laps it drove.
class CRaceRunProgram : public KartProgram {
public:
    // The series kind of a single race.
    static constexpr int SERIES = 2;

    void PlayIntro() override {}
    void SaveProfile() override {}
    void LoadChampionshipData() override {
        KartProgram::LoadChampionshipData();
        if (GetPilotCount() == 0) ReadPilotTable();
        if (PrebuiltKartCount() == 0) ReadPrebuiltKarts();
    }
    int GetSeriesKind() override { return GetCurrentGameType() ? KartProgram::GetSeriesKind() : SERIES; }
    // The race mode made, for what racerun watches of the race.
    std::unique_ptr<CGameMode> CreateRaceMode(CGameFlow* pkFlow) override {
        std::unique_ptr<CGameMode> pkMode = KartProgram::CreateRaceMode(pkFlow);
        m_pkRaceMode = dynamic_cast<CRaceMode*>(pkMode.get());
        return pkMode;
    }
    CRaceMode* m_pkRaceMode = nullptr;
    void StoreRaceResults(const CNetRaceResults* pkResults) override {
        KartProgram::StoreRaceResults(pkResults);
        const CRaceGame* pkGame = GetCurrentRaceGame();
        if (!pkResults || !pkGame) return;
        m_kResults = *pkResults;
        m_bHasResults = true;
        m_iKarts = std::min(pkGame->GetContestantCount(), MAX_KARTS);
        const CircuitInstance* pkCircuit = pkGame->GetCurrentCircuit();
        m_iLaps = pkCircuit ? pkCircuit->Laps : 0;
        for (int i = 0; i < m_iKarts; ++i) {
            const CRaceContestant* pkContestant = pkGame->GetContestant(i);
            const int k = pkContestant->m_kPilot.PlayerId;
            if (k >= MAX_KARTS) continue;
            m_akPilots[k] = pkContestant->m_kPilot.Name;
            m_aiLapCount[k] = pkContestant->m_iLapCount;
            m_aiStatus[k] = pkContestant->GetKartRecord() ? pkContestant->GetKartRecord()->Activity : 0;
        }
    }

    CNetRaceResults m_kResults;
    bool m_bHasResults = false;
    int m_iKarts = 0;
    int m_iLaps = 0;
    std::string m_akPilots[MAX_KARTS];
    int m_aiLapCount[MAX_KARTS] = {};
    int m_aiStatus[MAX_KARTS] = {};
};
