// The game-type base: lifecycle, the current game, race stages, the start of a run, start
// orders and tyres, the general settings, and the current game type with its factory.
#include "game/career/CGameType.h"

#include "game/career/CAIContestantPool.h"
#include "game/career/CArcadeGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CBatchGameType.h"
#include "game/career/CGame.h"
#include "game/career/CMainMenuGameType.h"
#include "game/career/CMultiplayerGameType.h"
#include "game/career/CTimeTrialGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/DataTokenReader.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/MenuServices.h"
#include "platform/win32/Win32File.h"

#include <algorithm>
#include <cmath>

namespace {

int g_iQualifyingLaps = 0;
float g_fExperienceGain = 0.0f;
bool g_bAutoWin = false;
std::uint8_t g_ucSavedPracticePole = START_ORDER_UNSET;

} // namespace

// ---- general settings ----------------------------------------------------------------

void LoadGeneralSettings(const char* pcPath)
{
    std::FILE* pkFile = KartFopen(pcPath, "rt");
    if (!pkFile)
        return;
    DataTokenReader kReader(pkFile);
    int iLaps = 0;
    float fGain = 0.0f;
    // A label, then the value; each value that does not parse keeps the previous one.
    if (kReader.Skip() && kReader.NextInt(iLaps))
        g_iQualifyingLaps = iLaps;
    if (kReader.Skip() && kReader.NextFloat(fGain) && std::isfinite(fGain))
        g_fExperienceGain = fGain;
    std::fclose(pkFile);
}

int GetQualifyingLapCount()
{
    return g_iQualifyingLaps;
}

float GetExperienceGain()
{
    return g_fExperienceGain;
}

void SetGeneralSettings(int iQualifyingLaps, float fExperienceGain)
{
    g_iQualifyingLaps = iQualifyingLaps;
    g_fExperienceGain = fExperienceGain;
}

bool IsAutoWinOn()
{
    return g_bAutoWin;
}

void SetAutoWin(bool bOn)
{
    g_bAutoWin = bOn;
}

std::uint8_t GetSavedPracticePole()
{
    return g_ucSavedPracticePole;
}

float GetSpeedDisplayFactor(int iClass)
{
    switch (iClass) {
    case 0: return 1.3f;
    case 1: return 1.35f;
    case 2: return 1.45f;
    default: return 0.0f;
    }
}

// ---- lifecycle -------------------------------------------------------------------------

CGameType::CGameType(bool bNewGame)
    : m_pkResults(std::make_unique<CNetRaceResults>()), m_pkAIPool(std::make_unique<CAIContestantPool>())
{
    m_pkAIPool->ResetGroups();
    LoadGeneralSettings();
    if (bNewGame)
        if (CGame* pkGame = GetGame())
            if (CGameDescription* pkDescription = pkGame->GetDescription())
                pkDescription->CurrentCircuit = 0;
}

CGameType::~CGameType() = default;

// ---- the current game ------------------------------------------------------------------

CGame* CGameType::GetGame()
{
    return GetCurrentGame();
}

CMenuGame* CGameType::GetMenuGame()
{
    return GetCurrentMenuGame();
}

CircuitInstance* CGameType::GetCurrentCircuit()
{
    CGame* pkGame = GetGame();
    return pkGame ? pkGame->GetCurrentCircuit() : nullptr;
}

int CGameType::CurrentCircuitIndex()
{
    CGame* pkGame = GetGame();
    return pkGame && pkGame->GetDescription() ? pkGame->GetDescription()->CurrentCircuit : 0;
}

int CGameType::RosterSize()
{
    CGame* pkGame = GetGame();
    return pkGame ? static_cast<int>(pkGame->KartRecordList().size()) : 0;
}

int CGameType::GetCurrentCategory()
{
    CGame* pkGame = GetGame();
    CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    if (!pkDescription || pkDescription->CurrentCircuit < 0 ||
        pkDescription->CurrentCircuit >= pkDescription->CircuitCount())
        return CATEGORY_PAST_END;
    return pkDescription->Circuits[static_cast<std::size_t>(pkDescription->CurrentCircuit)].KartCategory;
}

KartRecord* CGameType::GetKartRecord(int iIndex)
{
    CGame* pkGame = GetGame();
    if (!pkGame)
        return nullptr;
    const std::vector<KartRecord*>& kRecords = pkGame->KartRecordList();
    return iIndex >= 0 && iIndex < static_cast<int>(kRecords.size()) ? kRecords[static_cast<std::size_t>(iIndex)]
                                                                     : nullptr;
}

CPilotProfile* CGameType::GetRosterEntry(int iIndex)
{
    if (CMenuGame* pkMenu = GetMenuGame())
        return iIndex >= 0 && iIndex < pkMenu->GetRosterSize() ? &pkMenu->GetEntry(iIndex) : nullptr;
    if (CRaceGame* pkRace = GetCurrentRaceGame())
        if (CRaceContestant* pkContestant = pkRace->GetContestant(iIndex))
            return &pkContestant->m_kPilot;
    return nullptr;
}

int CGameType::KartOfSlot(int iIndex)
{
    CGame* pkGame = GetGame();
    return pkGame ? pkGame->KartOfSlot(iIndex) : -1;
}

// ---- stages ----------------------------------------------------------------------------

void CGameType::AdvanceRaceStage(int iRunKind)
{
    int iStage = RaceType;
    switch (iRunKind) {
    case RUN_PRACTICE:
        if (iStage == 0 || iStage == 1 || iStage == 4 || iStage == 6)
            RaceType = STAGE_CHAMPIONSHIP_PRACTICE;
        else if (iStage == 2)
            RaceType = STAGE_SINGLE_PRACTICE;
        break;
    case RUN_QUALIFYING:
        if (iStage == 0 || iStage == 1)
            RaceType = STAGE_CHAMPIONSHIP_QUALIFYING;
        else if (iStage == 2)
            RaceType = STAGE_SINGLE_QUALIFYING;
        break;
    case RUN_RACE:
        if (iStage == 0 || iStage == 1)
            RaceType = STAGE_CHAMPIONSHIP_RACE;
        else if (iStage == 2)
            RaceType = STAGE_SINGLE_RACE;
        break;
    default:
        break;
    }
}

int CGameType::GetSeriesKind() const
{
    switch (RaceType) {
    case STAGE_CHAMPIONSHIP_QUALIFYING:
    case STAGE_SINGLE_QUALIFYING: return RUN_QUALIFYING;
    case STAGE_CHAMPIONSHIP_RACE:
    case STAGE_SINGLE_RACE: return RUN_RACE;
    default: return RUN_PRACTICE;
    }
}

// ---- starting a run --------------------------------------------------------------------

void CGameType::StartRun(int iRunKind, bool bKeepStage)
{
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    CGame* pkGame = GetGame();
    // Without a circuit there is nothing to race.
    if (!pkCircuit || !pkGame)
        return;
    ApplyRaceLevels();
    ApplyTrackTemperature();
    Unsaved = true;
    if (!bKeepStage)
        AdvanceRaceStage(iRunKind);
    m_iConfiguredLaps = pkCircuit->Laps;
    switch (RaceType) {
    case STAGE_CHAMPIONSHIP_QUALIFYING:
    case STAGE_SINGLE_QUALIFYING:
        pkCircuit->Laps = GetQualifyingLapCount();
        SetStartOrder();
        break;
    case STAGE_CHAMPIONSHIP_RACE:
    case STAGE_SINGLE_RACE:
        if (!pkCircuit->Qualified) {
            SetStartOrder();
            if (IMenuServices* pkMenus = GetMenuServices())
                pkMenus->ShowContinueCancelAlert(GetNotQualifiedAlertCode());
            pkCircuit->Laps = m_iConfiguredLaps;
            m_iConfiguredLaps = -1;
            return;
        }
        if (UsesQualifyingGrid())
            BuildGridFromQualifying();
        break;
    case STAGE_SINGLE_PRACTICE:
    case STAGE_CHAMPIONSHIP_PRACTICE:
        pkCircuit->Laps = PRACTICE_LAPS;
        g_ucSavedPracticePole = pkGame->GetDescription()->Ranking[0];
        pkGame->GetDescription()->Ranking[0] = static_cast<std::uint8_t>(KartOfSlot(0));
        break;
    default:
        SetStartOrder();
        break;
    }
    RequestLoadingScreen();
}

void CGameType::RequestLoadingScreen()
{
    m_bRunStarted = true;
    if (IMenuServices* pkMenus = GetMenuServices()) {
        pkMenus->SetMouseEnabled(false);
        pkMenus->RequestScript(LOADING_SCRIPT, LOADING_CONTAINER, false);
    }
}

void CGameType::FinishRace(bool bCompleted)
{
    if (bCompleted) {
        if (CircuitInstance* pkCircuit = GetCurrentCircuit())
            pkCircuit->Qualified = true;
        StartRun(RUN_RACE, false);
    } else {
        RaceType = RaceType == STAGE_CHAMPIONSHIP_RACE ? STAGE_NO_RUN : STAGE_SINGLE_BETWEEN_RUNS;
    }
}

void CGameType::StoreRaceResults(const CNetRaceResults& kResults)
{
    if (m_iConfiguredLaps >= 0)
        if (CircuitInstance* pkCircuit = GetCurrentCircuit())
            pkCircuit->Laps = m_iConfiguredLaps;
    m_iConfiguredLaps = -1;
    std::copy(std::begin(kResults.m_afSpeed), std::end(kResults.m_afSpeed), m_pkResults->m_afSpeed);
    std::copy(std::begin(kResults.m_afBestLap), std::end(kResults.m_afBestLap), m_pkResults->m_afBestLap);
    std::copy(std::begin(kResults.m_afRaceTime), std::end(kResults.m_afRaceTime), m_pkResults->m_afRaceTime);
    std::copy(std::begin(kResults.m_aucOrder), std::end(kResults.m_aucOrder), m_pkResults->m_aucOrder);
    // Results may come from a peer: the order keeps each kart of this race once and no other.
    std::vector<int> kRaceKarts;
    for (int i = 0; i < RosterSize(); ++i)
        kRaceKarts.push_back(KartOfSlot(i));
    if (!kRaceKarts.empty())
        m_pkResults->ListEachKartOnce(kRaceKarts);
    EndRaceNormaly = true;
}

void CGameType::RestoreAfterRun()
{
    if (m_iConfiguredLaps >= 0)
        if (CircuitInstance* pkCircuit = GetCurrentCircuit())
            pkCircuit->Laps = m_iConfiguredLaps;
    m_iConfiguredLaps = -1;
    if (!m_bRunStarted)
        return;
    m_bRunStarted = false;
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    if (RaceType == STAGE_SINGLE_PRACTICE || RaceType == STAGE_CHAMPIONSHIP_PRACTICE)
        if (CGameDescription* pkDescription = pkMenu->GetDescription())
            pkDescription->Ranking[0] = g_ucSavedPracticePole;
    pkMenu->KeepRoster(false);
}

// ---- start orders, levels, tyres -------------------------------------------------------

void CGameType::SetStartOrder()
{
    CGame* pkGame = GetGame();
    if (!pkGame || !pkGame->GetDescription())
        return;
    CDriverSet* pkDrivers = CGameRoot::GetCurrentDriverSet();
    IAIDriverLink* pkAI = pkDrivers ? pkDrivers->GetAI() : nullptr;
    std::uint8_t* pucRanking = pkGame->GetDescription()->Ranking;
    int iCount = RosterSize();
    if (pkAI) {
        pkAI->RandomizeGridOrder();
    } else {
        // Without the AI driver (tools and tests without drivers) the grid is the roster.
        for (int i = 0; i < iCount; ++i)
            pucRanking[i] = static_cast<std::uint8_t>(KartOfSlot(i));
    }
    for (int i = 0; i < iCount; ++i) {
        KartRecord* pkRecord = GetKartRecord(i);
        if (!pkRecord)
            continue;
        for (int j = 0; j < MAX_KARTS; ++j)
            if (pucRanking[j] == KartOfSlot(i)) {
                pkRecord->QualifPos = j;
                break;
            }
    }
}

void CGameType::ApplyRaceLevels()
{
    for (int i = 0; i < RosterSize(); ++i)
        if (KartRecord* pkRecord = GetKartRecord(i))
            pkRecord->RaceLevel = i == 0 ? 0.0f : pkRecord->Experience;
}

void CGameType::ApplyTrackTemperature()
{
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (!pkCircuit)
        return;
    if (const CTrackInfo* pkTrack = pkCircuit->GetTrackInfo())
        pkCircuit->Temperature = pkTrack->DefaultTemperature;
}

void CGameType::FitDefaultParts(bool bIncludePlayer)
{
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (!pkCircuit || pkCircuit->Weather < WEATHER_SUNNY || pkCircuit->Weather > WEATHER_RAINY)
        return;
    // Sunny: hard tyres, moderate: soft, rainy: rain tyres.
    const CTirePart& kTires = GetTirePrototype(pkCircuit->Weather);
    for (int i = bIncludePlayer ? 0 : 1; i < RosterSize(); ++i)
        if (KartRecord* pkRecord = GetKartRecord(i))
            pkRecord->CopySetup(kTires, true, true);
}

// ---- the current game type -------------------------------------------------------------

namespace {

GameTypeFactory& Factory()
{
    static GameTypeFactory s_kFactory;
    return s_kFactory;
}

std::unique_ptr<CGameType>& Current()
{
    static std::unique_ptr<CGameType> s_pkCurrent;
    return s_pkCurrent;
}

} // namespace

void SetGameTypeFactory(GameTypeFactory kFactory)
{
    Factory() = std::move(kFactory);
}

std::unique_ptr<CGameType> CreateGameType(int iGameTypeCode)
{
    switch (iGameTypeCode) {
    case GAME_TIME_TRIAL: return std::make_unique<CTimeTrialGameType>();
    case GAME_ARCADE_SINGLE: return std::make_unique<CArcadeGameType>(true);
    case GAME_CAREER: return std::make_unique<CCareerGameType>(true);
    case GAME_ARCADE_CHAMPIONSHIP: return std::make_unique<CArcadeGameType>(false);
    case GAME_BATCH: return std::make_unique<CBatchGameType>();
    case GAME_MAIN_MENU: return std::make_unique<CMainMenuGameType>();
    case GAME_MULTIPLAYER: return std::make_unique<CMultiplayerGameType>();
    default: return nullptr;
    }
}

CGameType* GetCurrentGameType()
{
    return Current().get();
}

void ReplaceCurrentGameType(int iGameTypeCode)
{
    Current().reset();
    bool bHasType = iGameTypeCode >= 0 && iGameTypeCode <= 7 && iGameTypeCode != GAME_NONE;
    if (!bHasType)
        return;
    Current() = Factory() ? Factory()(iGameTypeCode) : CreateGameType(iGameTypeCode);
}
