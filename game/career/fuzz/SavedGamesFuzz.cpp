// libFuzzer target of the saved-game files: the input is written as both files of a
// profile ("Save/Games/FuzzArcade.bin" and "FuzzChamp.bin"), then every slot is loaded into
// a fresh game of each type that reads that file (an arcade championship; a career and an
// arcade championship from the championship file) and used: the lists, a run started up to
// its loading request, the standings and their screen, and a save of the game again.
// Built with SAVED_GAMES_SEEDS it is the seed writer instead: a saved arcade championship
// and a saved career, written with the game's own code.
#include "game/career/CArcadeGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/SaveArchive.h"
#include "game/career/SavedGames.h"
#include "game/career/fuzz/CareerFuzzFolder.h"
#include "game/shell/CRecordingMenuServices.h"
#include "platform/win32/Win32Debug.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace career_fuzz;

#ifndef SAVED_GAMES_SEEDS
// Slots past these are not tried (a file of a few kilobytes holds fewer).
constexpr int MAX_SLOTS = 8;
#endif

CRecordingMenuServices* g_pkMenus = nullptr;

void Prepare()
{
    g_pkMenus = &PrepareGameFuzz("kart_saved_games_fuzz", {"Save/Games"}, [] {
        GetCurrentProfile().UserName = "Fuzz";
        SetArchiveDiskSync(false);
        // The refusals' log lines would drown the fuzzer's own output.
        KartSetDebugOutputSink([](const char*) {});
        SwitchToMenuGame();
    });
}

#ifndef SAVED_GAMES_SEEDS
// The fuzz target's own steps (the seed writer only saves games).

// A fresh game of a kind, as the load screens make one: 0 arcade (single race made a
// championship placeholder), 1 career, 2 arcade championship.
void FreshGame(int iKind)
{
    CMenuGame& kMenu = *GetCurrentMenuGame();
    if (iKind == 0) {
        kMenu.NewGame(GAME_ARCADE_SINGLE);
        dynamic_cast<CArcadeGameType&>(*GetCurrentGameType()).StartChampionship(true);
    } else {
        kMenu.NewGame(iKind == 1 ? GAME_CAREER : GAME_ARCADE_CHAMPIONSHIP);
    }
}

// What a loaded game must hold whatever the file said.
void CheckGame()
{
    CMenuGame& kMenu = *GetCurrentMenuGame();
    Check(kMenu.GetRosterSize() >= 1 && kMenu.GetRosterSize() <= MAX_KARTS);
    for (int i = 0; i < kMenu.GetRosterSize(); ++i) {
        Check(kMenu.GetEntry(i).PlayerId < MAX_KARTS);
        Check(kMenu.GetEntry(i).TypeSkin >= 0 && kMenu.GetEntry(i).TypeSkin < COLOUR_COUNT);
        const KartRecord* pkRecord = kMenu.GetEntry(i).m_pkKartRecord;
        Check(pkRecord && pkRecord->EarningTexts.size() <= SAVED_EARNINGS_MAX);
        for (const std::string& kText : pkRecord->EarningTexts)
            Check(kText.size() <= static_cast<std::size_t>(EARNING_TEXT_MAX));
    }
    const CGameDescription& kDescription = *kMenu.GetDescription();
    Check(kDescription.CurrentCircuit >= 0 && kDescription.CurrentCircuit <= kDescription.CircuitCount());
    for (const CircuitInstance& kCircuit : kDescription.Circuits) {
        Check(kCircuit.TrackIndex >= 0 && kCircuit.TrackIndex < TRACK_COUNT);
        Check(kCircuit.KartCategory >= 0 && kCircuit.KartCategory < KART_CATEGORY_COUNT);
        Check(kCircuit.Laps >= 1);
    }
}

// Uses a loaded game: lists, a run up to its loading request, standings, a save.
void UseGame(bool bArcade)
{
    CGameType& kType = *GetCurrentGameType();
    CheckGame();
    bArcade ? ListArcadeSaves() : ListChampionshipSaves();
    kType.ComputeStandings(true);
    kType.FillStandingsList("arcade_classement_list", false);
    kType.FillRaceResultsList();
    kType.ShowCareerMenu();
    if (GetCurrentGame()->GetCurrentCircuit()) {
        g_pkMenus->ClearCalls();
        kType.StartRun(kType.GetRaceStage() == STAGE_CHAMPIONSHIP_QUALIFYING ? RUN_QUALIFYING : RUN_RACE, false);
    }
    bArcade ? SaveArcadeGame(-1) : SaveChampionshipGame(-1);
}
#endif

} // namespace

#ifndef SAVED_GAMES_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    Prepare();
    g_pkMenus->ClearCalls();
    for (bool bArcade : {true, false}) {
        const std::string kPath = GetSavedGamesPath(bArcade);
        for (int iKind : bArcade ? std::vector<int>{0} : std::vector<int>{1, 2}) {
            WriteBytes(kPath, pData, uiSize);
            const int iSlots = std::min(SavedGameExists(bArcade), MAX_SLOTS);
            for (int iSlot = 0; iSlot < iSlots; ++iSlot) {
                FreshGame(iKind);
                if (bArcade ? LoadArcadeGame(iSlot) : LoadChampionshipGame(iSlot))
                    UseGame(bArcade);
                else
                    CheckGame();
            }
            // A delete of the first slot, and of a slot that is not there.
            bArcade ? DeleteArcadeSave(0, false) : DeleteChampionshipSave(0, false);
            bArcade ? DeleteArcadeSave(iSlots + 3, false) : DeleteChampionshipSave(iSlots + 3, false);
        }
        std::filesystem::remove(kPath);
        std::filesystem::remove(kPath + DAMAGED_SAVES_SUFFIX);
    }
    return 0;
}

#else

// <target>_seeds <corpus folder>: a two-slot arcade file and a one-slot career file.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    const std::string kCorpus = std::filesystem::absolute(argv[1]).string();
    Prepare();
    CMenuGame& kMenu = *GetCurrentMenuGame();
    for (int iTrack : {2, 7}) {
        kMenu.NewGame(GAME_ARCADE_CHAMPIONSHIP);
        CircuitInstance kCircuit;
        kCircuit.TrackIndex = iTrack;
        kMenu.GetDescription()->AddCircuit(kCircuit);
        for (int p = 0; p < 7; ++p)
            kMenu.AddAIPilot(p);
        kMenu.GetEntry(0).m_pkKartRecord->StoreTires(true, false);
        SaveArcadeGame(-1);
    }
    kMenu.NewGame(GAME_CAREER);
    if (CCareerGameType* pkCareer = GetCareerGameType())
        pkCareer->GetPlayerRecord()->AddEarning(-100, "Fee", "race", " 1");
    SaveChampionshipGame(-1);
    std::error_code kIgnored;
    std::filesystem::copy_file(GetSavedGamesPath(true), kCorpus + "/arcade.bin",
                               std::filesystem::copy_options::overwrite_existing, kIgnored);
    std::filesystem::copy_file(GetSavedGamesPath(false), kCorpus + "/champ.bin",
                               std::filesystem::copy_options::overwrite_existing, kIgnored);
    return 0;
}

#endif
