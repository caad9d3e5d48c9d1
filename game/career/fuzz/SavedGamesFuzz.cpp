// libFuzzer target of the saved-game files: the input is written as both files of a
// profile ("Save/Games/FuzzArcade.bin" and "FuzzChamp.bin"), then the first and the last
// slot are loaded into a fresh game of a type that reads that file (an arcade
// championship; a career or, for inputs of odd size, an arcade championship from the
// championship file), and the first game loaded of each file is used: the lists, a run
// started up to its loading request, the standings and their screen, and a save of the
// game again. Then the first slot and one that is not there are deleted from each file.
// The work per input is bounded so (at most four loads, two games used, four deletes):
// every load, save and delete reads or writes the whole file, and trying every slot of
// every type made an input of 12 KB take most of a second under the sanitizers while the
// game's own work on it (a list and a load) takes a few milliseconds.
// Built with SAVED_GAMES_SEEDS it is the seed writer instead: a saved arcade championship
// and a saved career, written with the game's own code.
#include "game/career/CArcadeGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CareerTables.h"
#include "game/career/CurrentGame.h"
#include "game/career/SaveArchive.h"
#include "game/career/SavedGames.h"
#include "game/career/fuzz/CareerFuzzFolder.h"
#include "game/shell/CRecordingMenuServices.h"
#include "platform/win32/Win32Debug.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using namespace career_fuzz;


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

#ifndef SAVED_GAMES_SEEDS
// The fuzz target's own steps.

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
        const int iSlots = [&] {
            WriteBytes(kPath, pData, uiSize);
            return SavedGameExists(bArcade);
        }();
        {
            const int iKind = bArcade ? 0 : uiSize % 2 == 0 ? 1 : 2;
            std::vector<int> kSlots;
            if (iSlots > 0)
                kSlots.push_back(0);
            if (iSlots > 1)
                kSlots.push_back(iSlots - 1);
            bool bUsed = false;
            for (int iSlot : kSlots) {
                FreshGame(iKind);
                const bool bLoaded = bArcade ? LoadArcadeGame(iSlot) : LoadChampionshipGame(iSlot);
                if (bLoaded && !bUsed) {
                    UseGame(bArcade);
                    bUsed = true;
                } else {
                    CheckGame();
                }
            }
        }
        // A delete of the first slot, and of a slot that is not there.
        WriteBytes(kPath, pData, uiSize);
        bArcade ? DeleteArcadeSave(0, false) : DeleteChampionshipSave(0, false);
        const int iMissing = iSlots < INT_MAX - 3 ? iSlots + 3 : INT_MAX;
        bArcade ? DeleteArcadeSave(iMissing, false) : DeleteChampionshipSave(iMissing, false);
        std::filesystem::remove(kPath);
        std::filesystem::remove(kPath + DAMAGED_SAVES_SUFFIX);
    }
    return 0;
}

#else

// <target>_seeds <corpus folder>: a two-slot arcade file and a one-slot career file, each
// slot loaded back as the load screens do (exit code 1 when one does not load: the fuzzer
// would reach a loaded game only by mutation).
int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    const std::string kCorpus = std::filesystem::absolute(argv[1]).string();
    Prepare();
    // The career's races come from the committed career tables: without them a new career
    // has no circuit to race.
    ReadCareerTables(SAVED_GAMES_CAREER_TABLES);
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
    int iResult = 0;
    for (const auto& [iKind, iSlot] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}}) {
        FreshGame(iKind);
        if (!(iKind == 0 ? LoadArcadeGame(iSlot) : LoadChampionshipGame(iSlot))) {
            std::fprintf(stderr, "saved_games_fuzz_seeds: slot %d of the %s file does not load\n", iSlot,
                         iKind == 0 ? "arcade" : "career");
            iResult = 1;
        }
    }
    std::error_code kIgnored;
    std::filesystem::copy_file(GetSavedGamesPath(true), kCorpus + "/arcade.bin",
                               std::filesystem::copy_options::overwrite_existing, kIgnored);
    std::filesystem::copy_file(GetSavedGamesPath(false), kCorpus + "/champ.bin",
                               std::filesystem::copy_options::overwrite_existing, kIgnored);
    return iResult;
}

#endif
