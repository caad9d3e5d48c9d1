// libFuzzer target of one career data file (CAREER_FUZZ_FILE: 0 carriere.txt, 1
// sponsors.txt, 2 amateurs.txt, 3 shop.txt): the input is written as that file, beside the
// committed other three, then a career is created and played as its screens play it: an
// amateur offer drawn, entered, qualified and raced; a championship qualifying and race
// settled; the shop list, every purchase page with its choices and a purchase, the
// workshop of every kind with a sale question and an install; the earnings, sponsor and
// race entry screens.
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/ShopLayout.h"
#include "game/career/fuzz/CareerFuzzFolder.h"
#include "game/shell/CRecordingMenuServices.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace career_fuzz;

constexpr const char* FILES[4] = {CAREER_TABLES_PATH, SPONSORS_PATH, AMATEURS_PATH, SHOP_LAYOUT_PATH};

CRecordingMenuServices* g_pkMenus = nullptr;

// Once per process: the committed other three files are copied from CAREER_DATA_SOURCE
// (nothing the target plays writes them), so that the fuzzed file meets the game's real
// tables rather than the defaults of missing files.
void Prepare()
{
    g_pkMenus = &PrepareGameFuzz("kart_career_fuzz", {"data/scripts"}, [] {
        for (int i = 0; i < 4; ++i) {
            if (i == CAREER_FUZZ_FILE)
                continue;
            std::error_code kError;
            std::filesystem::copy_file(std::string(CAREER_DATA_SOURCE) + "/" + FILES[i], FILES[i],
                                       std::filesystem::copy_options::overwrite_existing, kError);
            Check(!kError);
        }
    });
}

void CheckCircuits()
{
    const CGameDescription& kDescription = *GetCurrentMenuGame()->GetDescription();
    for (const CircuitInstance& kCircuit : kDescription.Circuits) {
        Check(kCircuit.TrackIndex >= 0 && kCircuit.TrackIndex < TRACK_COUNT);
        Check(kCircuit.Laps >= 1);
        Check(kCircuit.KartCategory >= 0 && kCircuit.KartCategory < KART_CATEGORY_COUNT);
    }
}

// A run's results: the roster's karts in roster order, the player at a place.
void PlayRun(CCareerGameType& kCareer, int iPlayerPlace)
{
    CMenuGame& kMenu = *GetCurrentMenuGame();
    CNetRaceResults kResults;
    int iCount = std::min(kMenu.GetRosterSize(), MAX_KARTS);
    int j = 0;
    for (int i = 1; i < iCount; ++i) {
        if (j == iPlayerPlace)
            kResults.m_aucOrder[j++] = static_cast<std::uint8_t>(kMenu.KartOfSlot(0));
        kResults.m_aucOrder[j++] = static_cast<std::uint8_t>(kMenu.KartOfSlot(i));
    }
    if (j < MAX_KARTS && j <= iPlayerPlace)
        kResults.m_aucOrder[j] = static_cast<std::uint8_t>(kMenu.KartOfSlot(0));
    for (int k = 0; k < MAX_KARTS; ++k)
        kResults.m_afBestLap[k] = 40.0f + static_cast<float>(k);
    kCareer.StoreRaceResults(kResults);
    kCareer.ProcessRaceResults();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    Prepare();
    WriteBytes(FILES[CAREER_FUZZ_FILE], pData, uiSize);
    ResetCareerTables();
    CMenuGame& kMenu = SwitchToMenuGame();
    kMenu.NewGame(GAME_CAREER);
    CCareerGameType* pkCareer = GetCareerGameType();
    Check(pkCareer != nullptr);
    CCareerGameType& kCareer = *pkCareer;
    CheckCircuits();
    int iPlace = uiSize > 0 ? pData[uiSize - 1] % MAX_KARTS : 0;

    if (KartRecord* pkPlayer = kCareer.GetPlayerRecord())
        pkPlayer->Cash = 1000000;
    // An amateur event.
    kCareer.FillAmateurEventList();
    Check(kCareer.m_kAmateurOffer.Count >= 2 && kCareer.m_kAmateurOffer.Count <= MAX_AMATEUR_EVENTS);
    if (kCareer.JoinAmateurEvent()) {
        kCareer.StartRun(RUN_QUALIFYING, false);
        PlayRun(kCareer, 0);
        kCareer.StartRun(RUN_RACE, false);
        PlayRun(kCareer, iPlace);
        CheckCircuits();
    }
    // A championship race.
    kCareer.SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    kCareer.StartRun(RUN_QUALIFYING, false);
    PlayRun(kCareer, 0);
    kCareer.StartRun(RUN_RACE, false);
    PlayRun(kCareer, iPlace);
    CheckCircuits();
    kCareer.ShowRaceEarnings();
    kCareer.ListPlayerSponsors();
    kCareer.ShowRaceEntryScreen();
    kCareer.ShowSponsorChange();
    kCareer.ShowCareerMenu();

    // The shop and the workshop.
    kCareer.BuildShopList();
    Check(kCareer.ShopListSize() == 20);
    for (int iPage = 0; iPage < SHOP_PAGE_COUNT; ++iPage) {
        kCareer.ShowPartsPurchase(iPage, false, true);
        kCareer.HandleShopRequest(7001);
        for (int i = 0; i < SHOP_SLOTS_PER_PAGE; ++i)
            kCareer.HandleShopRequest(6000 + i);
        kCareer.HandleShopRequest(7002);
    }
    kCareer.FillCareerPartsList();
    for (int iKind = 0; iKind < WORKSHOP_KIND_COUNT; ++iKind) {
        kCareer.ShowPartsOfKind(iKind);
        if (IMenuList* pkList = g_pkMenus->FindList("career_pieces_list"))
            pkList->SelectRow(0);
        kCareer.UpdateWorkshopSelection();
        kCareer.UpdateWorkshopSelection();
        kCareer.HandleShopRequest(7004);
        kCareer.HandleShopRequest(7003);
    }
    kCareer.ShowKartAdjustments();
    g_pkMenus->ClearCalls();
    ReplaceCurrentGameType(GAME_NONE);
    DeleteCurrentGame();
    return 0;
}
