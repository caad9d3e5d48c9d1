// The game-type runs of racerun: an arcade championship and the batch run, started through
// the game types as the menus start them.
#include "tools/racerun/RaceRunGames.h"

#include "game/career/CArcadeGameType.h"
#include "game/career/CBatchGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CSoloGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/SavedGames.h"
#include "game/shell/CRecordingMenuServices.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Crt.h"

#include <algorithm>
#include <cstdarg>

namespace {

constexpr const char* CLASS_NAMES[3] = {"100cc", "125cc", "250cc"};
constexpr const char* STANDINGS_LIST = "arcade_classement_list";
// The level of each band the calibration measures (band 3 at the top level).
constexpr float BAND_LEVELS[AI_BAND_COUNT] = {0.125f, 0.375f, 0.625f, 1.0f};
// A championship's class order: 100cc, then 250cc, then 125cc.
constexpr int CHAMPIONSHIP_CLASSES[3] = {0, 2, 1};
constexpr int MAX_RETRY_ROUNDS = 4;
// Levels of each band every slot is measured at: one pilot's lap varies with its mistakes,
// the fastest of a few levels within the band is its reference.
constexpr int LEVELS_PER_BAND = 3;

std::string CircuitText(const CircuitInstance& kCircuit)
{
    const CTrackInfo* pkTrack = kCircuit.GetTrackInfo();
    std::string kText = pkTrack ? pkTrack->GetDisplayName() : "?";
    kText += kCircuit.LongTrack ? " long " : " short ";
    int iClass = std::clamp(kCircuit.KartCategory, 0, 2);
    return kText + CLASS_NAMES[iClass];
}

} // namespace

CRaceRunGames::CRaceRunGames(const GameRunOptions& kOptions, CRecordingMenuServices& kMenus, std::FILE* pkOut,
                             PlayRun kPlay)
    : m_kOptions(kOptions), m_kMenus(kMenus), m_pkOut(pkOut), m_kPlay(std::move(kPlay))
{
}

bool CRaceRunGames::Run(std::string& kError)
{
    if (!m_kOptions.kReferenceTimes.empty())
        SetReferenceTimesPath(m_kOptions.kReferenceTimes);
    if (m_kOptions.kGame == "championship")
        return RunChampionship(kError);
    if (m_kOptions.kGame == "career")
        return RunCareer(kError);
    if (m_kOptions.kGame == "batch" || m_kOptions.kGame == "calibrate")
        return RunBatch(m_kOptions.kGame == "calibrate", kError);
    kError = "no game \"" + m_kOptions.kGame + "\"";
    return false;
}

std::vector<std::pair<int, int>> CRaceRunGames::ChampionshipChoice(int iCircuits)
{
    // About half in 100cc, the rest in 250cc, then 125cc; rows spread over sites and layouts.
    const int aiRows[3] = {14, 6, 14};
    std::vector<std::pair<int, int>> kChoice;
    int iFirst = std::min((iCircuits + 1) / 2, aiRows[0]);
    int aiCounts[3] = {iFirst, std::min(iCircuits - iFirst, aiRows[1]), 0};
    aiCounts[2] = std::min(iCircuits - aiCounts[0] - aiCounts[1], aiRows[2]);
    for (int k = 0; k < 3; ++k) {
        int iClass = CHAMPIONSHIP_CLASSES[k];
        // Every third row (another site, the other layout), the next free one when taken.
        std::vector<int> kRows;
        for (int j = 0; j < aiCounts[k]; ++j) {
            int iRow = (j * 3) % aiRows[k];
            while (std::find(kRows.begin(), kRows.end(), iRow) != kRows.end())
                iRow = (iRow + 1) % aiRows[k];
            kRows.push_back(iRow);
        }
        for (int iRow : kRows)
            kChoice.emplace_back(iClass, iRow);
    }
    return kChoice;
}

std::vector<BatchRun> CRaceRunGames::CalibrationList(int iLaps)
{
    std::vector<BatchRun> kList;
    for (int iClass = 0; iClass < KART_CATEGORY_COUNT; ++iClass)
        for (int iSite = 0; iSite < TRACK_COUNT; ++iSite) {
            if (!GetTrackInfo(iSite)->InCategory[iClass])
                continue;
            for (int iLong = 0; iLong < TRACK_LAYOUT_COUNT; ++iLong)
                for (float fLevel : BAND_LEVELS)
                    kList.push_back({fLevel, iSite, iLong, iLaps, iClass});
        }
    // One pass.
    kList.push_back({-1.0f, 0, 0, 0, 0});
    return kList;
}

std::vector<BatchRun> CRaceRunGames::RetryList(int iLaps, int iRound, bool bEverySlot)
{
    std::vector<BatchRun> kList;
    for (BatchRun kRun : CalibrationList(iLaps)) {
        if (kRun.fLevel <= 0.0f)
            break;
        int iBand = GetAIQualifBand(kRun.fLevel);
        const CTrackInfo* pkTrack = GetTrackInfo(kRun.iSite);
        if (!bEverySlot && pkTrack->AIRefTime[kRun.iCategory][kRun.iLong][iBand] < AI_REF_TIME_DEFAULT)
            continue;
        // Another level of the same band: lower first, then higher (twice as far apart for
        // the levels every slot is measured at).
        const float fStep = bEverySlot ? 0.08f : 0.04f;
        float fShift = fStep * static_cast<float>((iRound + 1) / 2) * (iRound % 2 ? -1.0f : 1.0f);
        float fLow = 0.25f * static_cast<float>(iBand);
        kRun.fLevel = std::clamp(kRun.fLevel + fShift, fLow + 0.01f, fLow + 0.24f);
        kList.push_back(kRun);
    }
    kList.push_back({-1.0f, 0, 0, 0, 0});
    return kList;
}

bool CRaceRunGames::PlayAskedRun(const char* pcWhat, std::string& kError)
{
    const std::vector<std::string>& kCalls = m_kMenus.Calls();
    const std::string kLoading = std::string("RequestScript(") + LOADING_SCRIPT + ", " + LOADING_CONTAINER + ", fade)";
    if (std::find(kCalls.begin(), kCalls.end(), kLoading) == kCalls.end()) {
        kError = std::string("the ") + pcWhat + " did not start (the game type asked for no loading screen)";
        return false;
    }
    m_kMenus.ClearCalls();
    m_bLastQuit = false;
    if (!m_kPlay(kError, m_bLastQuit))
        return false;
    ++m_iRuns;
    if (m_bLastQuit)
        std::fprintf(m_pkOut, "  (the %s did not end in time: the player quit it)\n", pcWhat);
    return true;
}

void CRaceRunGames::PrintRows(const char* pcTitle, const std::string& kList)
{
    std::fprintf(m_pkOut, "  %s:\n", pcTitle);
    for (const std::string& kRow : m_kMenus.GetRows(kList))
        std::fprintf(m_pkOut, "    %s\n", kRow.c_str());
}

namespace {

bool g_bRaceSeedWaits = false;
unsigned g_uRaceSeed = 0;

} // namespace

bool CRaceRunGames::TakeRaceSeed(unsigned& uSeed)
{
    if (!g_bRaceSeedWaits)
        return false;
    g_bRaceSeedWaits = false;
    uSeed = g_uRaceSeed;
    return true;
}

void CRaceRunGames::SeedRun(int iRace, int iRunKind) const
{
    const unsigned uSeed = m_kOptions.uSeed * 1000003u + static_cast<unsigned>(iRace * 2 + iRunKind) * 7919u + 1u;
    CrtSrand(uSeed);
    g_uRaceSeed = uSeed ^ 0x5A5A5A5Au;
    g_bRaceSeedWaits = true;
}

bool CRaceRunGames::SetUpChampionship(std::string& kError)
{
    CMenuGame* pkMenu = GetCurrentMenuGame();
    if (!pkMenu) {
        kError = "the game is not in its menus";
        return false;
    }
    if (m_kOptions.iLoadSlot >= 0) {
        // Requests 1211 and 1213: a new arcade game made a championship, then the slot loaded.
        pkMenu->NewGame(GAME_ARCADE_SINGLE);
        auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
        if (!pkArcade) {
            kError = "the game made no arcade game";
            return false;
        }
        pkArcade->Unsaved = false;
        pkArcade->StartChampionship(true);
        if (!m_kOptions.kGeneralSettings.empty())
            LoadGeneralSettings(m_kOptions.kGeneralSettings.c_str());
        if (!LoadArcadeGame(m_kOptions.iLoadSlot)) {
            kError = "slot " + std::to_string(m_kOptions.iLoadSlot) + " of " + GetSavedGamesPath(true) +
                     " did not load";
            return false;
        }
        const CGameDescription& kDescription = *GetCurrentGame()->GetDescription();
        std::fprintf(m_pkOut, "championship: slot %d loaded, circuit %d of %d\n", m_kOptions.iLoadSlot,
                     kDescription.CurrentCircuit + 1, kDescription.CircuitCount());
        return true;
    }
    // Request 2014: a new championship, its set-up screen.
    pkMenu->NewGame(GAME_ARCADE_CHAMPIONSHIP);
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
    if (!pkArcade) {
        kError = "the game made no championship";
        return false;
    }
    if (!m_kOptions.kGeneralSettings.empty())
        LoadGeneralSettings(m_kOptions.kGeneralSettings.c_str());
    pkArcade->InitScreen();
    // The player picks the circuits class by class, then the laps, and accepts.
    const std::string kList = pkArcade->GetControlName(CONTROL_CIRCUIT_LIST, false);
    for (const auto& [iClass, iRow] : ChampionshipChoice(m_kOptions.iCircuits)) {
        pkArcade->SetClass(iClass);
        if (IMenuList* pkList = m_kMenus.FindList(kList))
            pkList->SetRowChosen(iRow, true);
        pkArcade->OnCircuitListChanged(false);
    }
    if (m_kOptions.iLaps > 0)
        pkArcade->AdjustLaps(m_kOptions.iLaps - pkArcade->GetSettings().Laps);
    pkArcade->StartChampionship(false);
    CGameDescription& kDescription = *GetCurrentGame()->GetDescription();
    std::fprintf(m_pkOut, "championship: %d circuits, qualifying %d laps\n", kDescription.CircuitCount(),
                 GetQualifyingLapCount());
    for (const CircuitInstance& kCircuit : kDescription.Circuits)
        std::fprintf(m_pkOut, "  %s, %d laps\n", CircuitText(kCircuit).c_str(), kCircuit.Laps);
    return true;
}

bool CRaceRunGames::RunChampionship(std::string& kError)
{
    if (!SetUpChampionship(kError))
        return false;
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
    // Races are numbered on from those the saved game had played.
    int iRaces = m_kOptions.iLoadSlot >= 0 ? m_kOptions.iRacesPlayed : 0;
    int iRaced = -1;
    while (GetCurrentGame()->GetDescription()->CurrentCircuit < GetCurrentGame()->GetDescription()->CircuitCount()) {
        CGameDescription& kNow = *GetCurrentGame()->GetDescription();
        int iCircuit = kNow.CurrentCircuit;
        // The class's circuits must be raced again: the season is told, the run ends here.
        if (iCircuit <= iRaced)
            break;
        iRaced = iCircuit;
        CGameType& kType = *GetCurrentGameType();
        std::fprintf(m_pkOut, "circuit %d/%d: %s\n", iCircuit + 1, kNow.CircuitCount(),
                     CircuitText(kNow.Circuits[static_cast<std::size_t>(iCircuit)]).c_str());
        // The championship screen, then its qualifying button (request 2013).
        m_kMenus.ClearCalls();
        pkArcade->ShowChampionshipScreen();
        kType.SetRaceStage(STAGE_CHAMPIONSHIP_QUALIFYING);
        SeedRun(iRaces, RUN_QUALIFYING);
        kType.StartRun(RUN_QUALIFYING, false);
        std::fprintf(m_pkOut, "  qualifying: %d kart(s), %d laps\n", GetCurrentMenuGame()->GetRosterSize(),
                     kNow.Circuits[static_cast<std::size_t>(iCircuit)].Laps);
        if (!PlayAskedRun("qualifying", kError))
            return false;
        kType.FillRaceResultsList();
        PrintRows("grid", QUALIFYING_LIST);
        // Continue, then the race button (request 2012).
        m_kMenus.ClearCalls();
        kType.ShowPreviousMenu();
        kType.SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
        SeedRun(iRaces, RUN_RACE);
        kType.StartRun(RUN_RACE, false);
        std::fprintf(m_pkOut, "  race: %d karts, %d laps\n", GetCurrentMenuGame()->GetRosterSize(),
                     GetCurrentGame()->GetDescription()->Circuits[static_cast<std::size_t>(iCircuit)].Laps);
        if (!PlayAskedRun("race", kError))
            return false;
        std::fprintf(m_pkOut, "  screen: %s\n", m_kMenus.GetRequestedContainer().c_str());
        kType.FillRaceResultsList();
        PrintRows("results", RESULTS_LIST);
        // At a class's end the roster moves on: the standings are those of the field that raced.
        if (kType.m_kFinalRecords.empty()) {
            kType.FillStandingsList(STANDINGS_LIST, false);
            PrintRows("standings", STANDINGS_LIST);
        } else {
            kType.ShowFinalClassification();
            PrintRows("final standings", FINAL_LIST);
        }
        // Continue: the championship screen, or the season-end screen that follows.
        m_kMenus.ClearCalls();
        kType.ShowPreviousMenu();
        if (m_kMenus.GetRequestedScript() == CATEGORY_SCRIPT) {
            m_kSeasonEnd = m_kMenus.GetRequestedContainer();
            std::fprintf(m_pkOut, "  season end: %s\n", m_kSeasonEnd.c_str());
            if (m_kSeasonEnd == WON_CONTAINER)
                break;
        }
        // Saved from the save screen the championship screen opens, then the program ends.
        if (++iRaces == m_kOptions.iSaveAfter) {
            m_kMenus.RequestScript("menu_principal.txt", "container_general_sauver_charger", false);
            if (!SaveArcadeGame(-1)) {
                kError = "the championship could not be saved into " + GetSavedGamesPath(true);
                return false;
            }
            std::fprintf(m_pkOut, "saved after race %d into slot %d of %s\n", iRaces, SavedGameExists(true) - 1,
                         GetSavedGamesPath(true).c_str());
            return true;
        }
    }
    if (m_kSeasonEnd.empty()) {
        kError = "the championship ended without a season-end screen";
        return false;
    }
    return true;
}

bool CRaceRunGames::RunBatch(bool bCalibrate, std::string& kError)
{
    if (!bCalibrate)
        return RunBatchPass(false, nullptr, kError);
    // Measured from nothing: every slot starts at its default and is run at a few levels of
    // its band, keeping the fastest lap. A slot still without a time (its kart did not
    // finish a lap) is run again at other levels of its band.
    ResetAIQualifs();
    const int iLaps = m_kOptions.iLaps > 0 ? m_kOptions.iLaps : 2;
    for (int iLevel = 0; iLevel < LEVELS_PER_BAND; ++iLevel) {
        const std::vector<BatchRun> kPass = iLevel == 0 ? CalibrationList(iLaps) : RetryList(iLaps, iLevel, true);
        if (!RunBatchPass(true, &kPass, kError))
            return false;
    }
    std::vector<BatchRun> kList = RetryList(iLaps, 1);
    for (int iRound = 1; kList.size() > 1 && iRound <= MAX_RETRY_ROUNDS; ++iRound) {
        if (!RunBatchPass(true, &kList, kError))
            return false;
        kList = RetryList(iLaps, iRound + 1);
    }
    if (!SaveAIQualifs(GetReferenceTimesPath().c_str())) {
        kError = "the reference times cannot be written to " + GetReferenceTimesPath();
        return false;
    }
    std::fprintf(m_pkOut, "calibration: %d slots without a time\n", static_cast<int>(kList.size()) - 1);
    return true;
}

bool CRaceRunGames::RunBatchPass(bool bCalibrate, const std::vector<BatchRun>* pkList, std::string& kError)
{
    CMenuGame* pkMenu = GetCurrentMenuGame();
    if (!pkMenu) {
        kError = "the game is not in its menus";
        return false;
    }
    if (pkList) {
        const std::vector<BatchRun> kList = *pkList;
        SetGameTypeFactory([kList](int iCode) -> std::unique_ptr<CGameType> {
            if (iCode == GAME_BATCH)
                return std::make_unique<CBatchGameType>(kList);
            return CreateGameType(iCode);
        });
    }
    // The main menu's batch idle action: a new batch game.
    pkMenu->NewGame(GAME_BATCH);
    SetGameTypeFactory(nullptr);
    auto* pkBatch = dynamic_cast<CBatchGameType*>(GetCurrentGameType());
    if (!pkBatch) {
        kError = "the game made no batch run";
        return false;
    }
    if (!bCalibrate && m_kOptions.iLaps > 0)
        for (CircuitInstance& kCircuit : GetCurrentGame()->GetDescription()->Circuits)
            kCircuit.Laps = m_kOptions.iLaps;
    std::fprintf(m_pkOut, "%s: %d runs, reference times in %s\n", bCalibrate ? "calibration" : "batch",
                 pkBatch->RunCount(), GetReferenceTimesPath().c_str());
    while (!pkBatch->IsFinished()) {
        int iRun = 0;
        int iPasses = 0;
        pkBatch->GetProgress(iRun, iPasses);
        const CircuitInstance kCircuit = *GetCurrentGame()->GetCurrentCircuit();
        // The batch statistics screen starts the next run.
        m_kMenus.ClearCalls();
        pkBatch->StartRun(RUN_RACE, false);
        const float fLevel = GetCurrentGame()->KartRecordList().at(0)->Experience;
        const CTrackInfo* pkTrack = GetTrackInfo(kCircuit.TrackIndex);
        const float* pfReference =
            pkTrack ? &pkTrack->AIRefTime[std::clamp(kCircuit.KartCategory, 0, 2)][kCircuit.LongTrack ? 1 : 0]
                                         [GetAIQualifBand(fLevel)]
                    : nullptr;
        const float fBefore = pfReference ? *pfReference : NO_TIME;
        if (!PlayAskedRun("batch run", kError))
            return false;
        const float fLap = pkBatch->m_pkResults->m_afBestLap[GetCurrentMenuGame()->KartOfSlot(0)];
        const float fAfter = pfReference ? *pfReference : NO_TIME;
        std::fprintf(m_pkOut, "run %d/%d: %s, level %.3f: best lap %.3f s, reference %.3f s (%s)\n", iRun,
                     pkBatch->RunCount(), CircuitText(kCircuit).c_str(), fLevel, fLap, fAfter,
                     fAfter < fBefore ? "faster, kept" : "not faster");
    }
    return true;
}

// ---- career --------------------------------------------------------------------------------

void CRaceRunGames::PrintCareerMoney()
{
    CCareerGameType* pkCareer = GetCareerGameType();
    const KartRecord* pkPlayer = pkCareer ? pkCareer->GetPlayerRecord() : nullptr;
    if (!pkPlayer)
        return;
    std::fprintf(m_pkOut, "  cash %d $, market value %.2f, sponsors:", pkPlayer->Cash, pkPlayer->MarketValue);
    bool bAny = false;
    for (int i = 0; i < SPONSOR_SLOT_COUNT; ++i)
        if (pkPlayer->Sponsor[i]) {
            const CSponsorRecord* pkSponsor = pkCareer->m_pkSponsors->GetSponsor(i, pkCareer->m_iRaceCategory);
            std::fprintf(m_pkOut, " %s", pkSponsor ? pkSponsor->Name.c_str() : "?");
            bAny = true;
        }
    std::fprintf(m_pkOut, "%s\n", bAny ? "" : " none");
    pkCareer->ShowRaceEarnings();
    PrintRows("earnings", "renumerations_race_career_list");
}

bool CRaceRunGames::PlayAmateurEvent(std::string& kError)
{
    CCareerGameType& kCareer = *GetCareerGameType();
    // The amateur screen: its offer, the first event entered.
    m_kMenus.ClearCalls();
    kCareer.FillAmateurEventList();
    const CAmateurOffer& kOffer = kCareer.m_kAmateurOffer;
    std::fprintf(m_pkOut, "amateur offer: %d events\n", kOffer.Count);
    if (!kCareer.JoinAmateurEvent()) {
        std::fprintf(m_pkOut, "  not enough cash for the amateur event\n");
        return true;
    }
    CircuitInstance& kCircuit = *GetCurrentGame()->GetCurrentCircuit();
    if (m_kOptions.iLaps > 0)
        kCircuit.Laps = m_kOptions.iLaps;
    std::fprintf(m_pkOut, "  amateur event: %s, %d laps, cost %d $\n", CircuitText(kCircuit).c_str(), kCircuit.Laps,
                 kOffer.Events[0].Cost);
    m_kMenus.ClearCalls();
    kCareer.StartRun(RUN_QUALIFYING, false);
    if (!PlayAskedRun("amateur qualifying", kError))
        return false;
    m_kMenus.ClearCalls();
    kCareer.StartRun(RUN_RACE, false);
    if (!PlayAskedRun("amateur race", kError))
        return false;
    kCareer.FillRaceResultsList();
    PrintRows("amateur results", RESULTS_LIST);
    PrintCareerMoney();
    return true;
}

bool CRaceRunGames::RunCareer(std::string& kError)
{
    CMenuGame* pkMenu = GetCurrentMenuGame();
    if (!pkMenu) {
        kError = "the game is not in its menus";
        return false;
    }
    if (!m_kOptions.kCareerTables.empty() && !ReadCareerTables(m_kOptions.kCareerTables.c_str())) {
        kError = "the career file " + m_kOptions.kCareerTables + " cannot be read whole";
        return false;
    }
    // Request 1 of the main menu's new career (the game type reads the general settings).
    pkMenu->NewGame(GAME_CAREER);
    CCareerGameType* pkCareer = GetCareerGameType();
    if (!pkCareer) {
        kError = "the game made no career";
        return false;
    }
    CCareerGameType& kCareer = *pkCareer;
    if (!m_kOptions.kGeneralSettings.empty())
        LoadGeneralSettings(m_kOptions.kGeneralSettings.c_str());
    // Request 1020: every run counts as won by the player.
    if (m_kOptions.bAutoWin && !IsAutoWinOn())
        kCareer.ToggleAutoWin();
    CGameDescription& kDescription = *GetCurrentGame()->GetDescription();
    if (m_kOptions.iLaps > 0)
        for (CircuitInstance& kCircuit : kDescription.Circuits)
            kCircuit.Laps = m_kOptions.iLaps;
    const int iClass = CGameType::GetCurrentCategory();
    std::fprintf(m_pkOut, "career: %d circuits, starting cash %d $, qualifying %d laps\n", kDescription.CircuitCount(),
                 GetCareerTables().StartingCash, GetQualifyingLapCount());
    int iRaced = -1;
    int iRaces = 0;
    while (kDescription.CurrentCircuit < kDescription.CircuitCount() && CGameType::GetCurrentCategory() == iClass) {
        int iCircuit = kDescription.CurrentCircuit;
        if (iCircuit <= iRaced)
            break;
        iRaced = iCircuit;
        // Between the first two championship races: an amateur event.
        if (iRaces == 1 && !PlayAmateurEvent(kError))
            return false;
        const CircuitInstance& kCircuit = kDescription.Circuits[static_cast<std::size_t>(kDescription.CurrentCircuit)];
        const CareerRaceRow* pkRow = kCareer.GetCurrentRaceRow();
        std::fprintf(m_pkOut, "race %d: %s, %d laps, fee %d $%s%s\n", iRaces + 1, CircuitText(kCircuit).c_str(),
                     kCircuit.Laps, pkRow ? pkRow->EntryFee : 0, pkRow && pkRow->SponsorRace ? ", sponsor race" : "",
                     kCareer.IsLastRaceOfSeason() ? ", last of the season" : "");
        // The championship screen's qualifying button, then its race button.
        m_kMenus.ClearCalls();
        kCareer.ShowCareerMenu();
        kCareer.SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
        kCareer.StartRun(RUN_QUALIFYING, false);
        if (!PlayAskedRun("qualifying", kError))
            return false;
        std::fprintf(m_pkOut, "  qualified: grid place %d, cash %d $\n", kCareer.GetPlayerRecord()->QualifPos + 1,
                     kCareer.GetPlayerRecord()->Cash);
        m_kMenus.ClearCalls();
        kCareer.StartRun(RUN_RACE, false);
        if (!PlayAskedRun("race", kError))
            return false;
        ++iRaces;
        kCareer.FillRaceResultsList();
        PrintRows("results", RESULTS_LIST);
        PrintCareerMoney();
        // Continue: a sponsor screen when one waits.
        m_kMenus.ClearCalls();
        if (kCareer.ShowSponsorOffer()) {
            kCareer.ShowSponsorChange();
            bool bLeaves = m_kMenus.GetRequestedContainer() == SPONSOR_WITHDRAWAL_CONTAINER;
            std::fprintf(m_pkOut, "  sponsor %s: %s\n", bLeaves ? "leaves" : "offer",
                         m_kMenus.GetText(bLeaves ? "carriere_retrait_commandite_nom" : "carriere_offre_commandite_nom")
                             .c_str());
        }
        if (kCareer.m_bNextScreenPending) {
            m_kSeasonEnd = kCareer.m_kNextScreen;
            std::fprintf(m_pkOut, "  season end: %s\n", m_kSeasonEnd.c_str());
            kCareer.ShowPendingCategoryScreen();
        }
    }
    int iNow = CGameType::GetCurrentCategory();
    std::fprintf(m_pkOut, "class: %s\n", iNow < 3 ? CLASS_NAMES[iNow] : "past the last season");
    if (m_kSeasonEnd.empty()) {
        kError = "the season ended without a season-end screen";
        return false;
    }
    return true;
}
