// The batch run: a fixed list of races that measures the computer pilots' reference times.
#include "game/career/CBatchGameType.h"

#include "game/career/CGame.h"
#include "game/career/CPlayerProfile.h"
#include "game/shell/MenuServices.h"

#include <algorithm>

namespace {

constexpr float ONE_PASS_LEVEL = -1.0f;

} // namespace

const std::vector<BatchRun>& GetBatchList()
{
    // Full level on both layouts of two 250cc sites, twenty laps each; one pass.
    static const std::vector<BatchRun> s_kList = {
        {1.0f, 4, 0, 20, 2}, {1.0f, 4, 1, 20, 2}, {1.0f, 7, 0, 20, 2}, {1.0f, 7, 1, 20, 2}, {ONE_PASS_LEVEL, 0, 0, 0, 0},
    };
    return s_kList;
}

CBatchGameType::CBatchGameType() : CBatchGameType(GetBatchList()) {}

CBatchGameType::CBatchGameType(const std::vector<BatchRun>& kList) : CSoloGameType(true)
{
    // The list runs up to its first entry without a level; that entry's level tells
    // whether the list runs once (a list without one runs once too).
    m_bStopAfterOnePass = true;
    for (const BatchRun& kRun : kList) {
        if (kRun.fLevel <= 0.0f) {
            m_bStopAfterOnePass = kRun.fLevel == ONE_PASS_LEVEL;
            break;
        }
        m_kRuns.push_back(kRun);
    }
    CGame* pkGame = GetGame();
    if (CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr) {
        pkDescription->Circuits.clear();
        for (const BatchRun& kRun : m_kRuns) {
            CircuitInstance kCircuit;
            kCircuit.Laps = kRun.iLaps;
            kCircuit.TrackIndex = kRun.iSite;
            kCircuit.LongTrack = kRun.iLong;
            kCircuit.KartCategory = kRun.iCategory;
            kCircuit.Weather = WEATHER_SUNNY;
            kCircuit.ResolveWeather();
            kCircuit.Qualified = true;
            kCircuit.Amateur = false;
            pkDescription->Circuits.push_back(kCircuit);
        }
        pkDescription->CurrentCircuit = 0;
        pkDescription->RefTolerence = 32;
    }
    if (KartRecord* pkPlayer = GetKartRecord(0))
        pkPlayer->IsPlayer = false;
    m_iPasses = 0;
}

void CBatchGameType::GetProgress(int& iRun, int& iPasses) const
{
    iRun = CurrentCircuitIndex() + 1;
    iPasses = m_iPasses;
}

void CBatchGameType::StartRun(int iRunKind, bool)
{
    if (IsFinished() || m_kRuns.empty())
        return;
    int iRun = std::clamp(CurrentCircuitIndex(), 0, RunCount() - 1);
    if (KartRecord* pkPlayer = GetKartRecord(0)) {
        pkPlayer->FitParts(GetCurrentCategory(), true);
        pkPlayer->Experience = m_kRuns[static_cast<std::size_t>(iRun)].fLevel;
        pkPlayer->RaceLevel = pkPlayer->Experience;
    }
    RaceType = STAGE_CHAMPIONSHIP_RACE;
    SetStartOrder();
    GetCurrentProfile().TakeFromLocalPlayer();
    AdvanceRaceStage(iRunKind);
    RequestLoadingScreen();
}

void CBatchGameType::ProcessRaceResults()
{
    m_bRunStarted = false;
    // A run that ended without results is run again.
    if (!EndRaceNormaly)
        return;
    UpdateAIQualifyingTimes(*m_pkResults);
    if (CGame* pkGame = GetGame())
        if (CGameDescription* pkDescription = pkGame->GetDescription())
            if (++pkDescription->CurrentCircuit >= pkDescription->CircuitCount()) {
                ++m_iPasses;
                pkDescription->CurrentCircuit = 0;
            }
    EndRaceNormaly = false;
}

void CBatchGameType::ShowCareerMenu()
{
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->RequestScript("menu_principal.txt", "batch_mode_next_run", false);
}
