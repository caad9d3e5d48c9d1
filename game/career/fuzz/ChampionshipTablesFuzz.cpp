// libFuzzer target of the championship tables the program reads when it starts: the input's
// first byte picks "pilots.txt", "prefaits.txt", "parts.txt" or "AIqualifs.txt" and the rest
// of it is that file; the other three are the committed ones. The tables are read in the
// program's order, then used: the reference times written back and read again (every slot
// reads the same), a career and an arcade championship filled with computer pilots (names,
// numbers, colours, levels), every circuit's qualifying times from the reference times, the
// shop's prices with a purchase of each item and the repair cost of worn parts, and the
// prebuilt kart each class prefers.
// Built with CHAMPIONSHIP_TABLES_SEEDS it writes the seeds instead: each committed table
// behind the byte that picks it, and two damaged ones: a part with a negative price, and
// reference times with a stamp that starts with a NUL byte and a time too small for the
// six decimals a save writes.
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/fuzz/CareerFuzzFolder.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32Debug.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using namespace career_fuzz;

// The tables the input may replace, by the first byte.
constexpr const char* TABLES[] = {PILOT_TABLE_PATH, PREBUILT_KARTS_PATH, "data/championnat/parts.txt",
                                  AI_QUALIFS_PATH};
constexpr int TABLE_COUNT = 4;

std::string Source(const char* pcPath)
{
    return std::string(CHAMPIONSHIP_TABLES_SOURCE) + "/" + pcPath;
}

} // namespace

#ifndef CHAMPIONSHIP_TABLES_SEEDS

namespace {

// What a career and a championship read besides the tables.
constexpr const char* OTHER_FILES[] = {"data/championnat/carriere.txt", "data/championnat/sponsors.txt",
                                       "data/championnat/amateurs.txt", "data/scripts/shop.txt",
                                       "data/scripts/local.txt"};

CRecordingMenuServices* g_pkMenus = nullptr;

void Prepare()
{
    if (g_pkMenus)
        return;
    g_pkMenus = &PrepareGameFuzz("kart_championship_tables_fuzz", {"data/scripts"}, [] {
        KartSetDebugOutputSink([](const char*) {});
        std::error_code kIgnored;
        for (const char* pcFile : OTHER_FILES)
            std::filesystem::copy_file(Source(pcFile), pcFile, std::filesystem::copy_options::overwrite_existing,
                                       kIgnored);
        StringTable::GetInstance().Load("data/scripts/local.txt");
    });
}

void CheckRoster(CMenuGame& kMenu)
{
    for (int i = 0; i < kMenu.GetRosterSize(); ++i) {
        const CPilotProfile& kEntry = kMenu.GetEntry(i);
        Check(kEntry.Name.size() <= static_cast<std::size_t>(PILOT_NAME_MAX));
        Check(kEntry.KartNumber < KART_NUMBER_LIMIT && kEntry.TypeSkin >= 0 && kEntry.TypeSkin < KART_COLOUR_COUNT);
        const KartRecord* pkRecord = kEntry.m_pkKartRecord;
        Check(pkRecord && pkRecord->Experience >= 0.0f && pkRecord->Experience <= 1.0f);
        Check(pkRecord->Agressivity >= 0.0f && pkRecord->Agressivity <= 1.0f);
    }
}

// The shop of each class: every item priced, afforded when the cash less the price is not
// below 0 (a negative price too), bought with all the money there is, and a worn part of
// each kind repaired.
void UseShop(CCareerGameType& kCareer)
{
    KartRecord* pkPlayer = kCareer.GetPlayerRecord();
    if (!pkPlayer)
        return;
    kCareer.BuildShopList();
    for (int i = 0; i < kCareer.ShopListSize(); ++i) {
        const long long llPrice = kCareer.GetShopPart(i)->Price;
        for (long long llCash : {llPrice - 1, llPrice, 0LL, static_cast<long long>(INT_MAX)}) {
            if (llCash < INT_MIN)
                continue;
            pkPlayer->Cash = static_cast<int>(llCash);
            Check(kCareer.CanAfford(i) == (llCash - llPrice >= 0));
        }
        kCareer.BuyPart(i);
    }
    for (CKartPart* pkPart : std::initializer_list<CKartPart*>{&pkPlayer->FrontTires, &pkPlayer->FrontBrake,
                                                             &pkPlayer->Engine, &pkPlayer->Frame, &pkPlayer->Crown}) {
        pkPart->Damage = 35.0f;
        Check(pkPart->GetRepairCost() >= 0);
        pkPlayer->Cash = 0;
        pkPlayer->AddCash(-static_cast<long long>(pkPart->Repair()));
    }
}

// Every reference time and stamp.
struct Qualifs {
    float afTimes[TRACK_COUNT][KART_CATEGORY_COUNT][TRACK_LAYOUT_COUNT][AI_BAND_COUNT];
    std::string akStamps[TRACK_COUNT][KART_CATEGORY_COUNT][TRACK_LAYOUT_COUNT][AI_BAND_COUNT];
};

void TakeQualifs(Qualifs& rkQualifs)
{
    for (int i = 0; i < TRACK_COUNT; ++i)
        for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
            for (int l = 0; l < TRACK_LAYOUT_COUNT; ++l)
                for (int b = 0; b < AI_BAND_COUNT; ++b) {
                    rkQualifs.afTimes[i][c][l][b] = GetTrackInfo(i)->AIRefTime[c][l][b];
                    rkQualifs.akStamps[i][c][l][b] = GetTrackInfo(i)->AIRefStamp[c][l][b];
                }
}

// What was read is written back so that it reads the same, slot for slot.
void CheckQualifsRoundTrip()
{
    static Qualifs s_kRead, s_kAgain;
    TakeQualifs(s_kRead);
    Check(SaveAIQualifs("data/scripts/AIqualifs_again.txt"));
    LoadAIQualifs("data/scripts/AIqualifs_again.txt");
    TakeQualifs(s_kAgain);
    for (int i = 0; i < TRACK_COUNT; ++i)
        for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
            for (int l = 0; l < TRACK_LAYOUT_COUNT; ++l)
                for (int b = 0; b < AI_BAND_COUNT; ++b) {
                    Check(s_kAgain.afTimes[i][c][l][b] == s_kRead.afTimes[i][c][l][b]);
                    Check(s_kAgain.akStamps[i][c][l][b] == s_kRead.akStamps[i][c][l][b]);
                }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    if (uiSize == 0)
        return 0;
    Prepare();
    std::error_code kIgnored;
    for (const char* pcTable : TABLES)
        std::filesystem::copy_file(Source(pcTable), pcTable, std::filesystem::copy_options::overwrite_existing,
                                   kIgnored);
    WriteBytes(TABLES[pData[0] % TABLE_COUNT], pData + 1, uiSize - 1);

    // Read as the program reads them at start, each from its defaults.
    InitTrackTable();
    LoadAIQualifs();
    CheckQualifsRoundTrip();
    ReadPilotTable();
    ClearPrebuiltKarts();
    ReadPrebuiltKarts();
    InitPartCatalogue();
    ReadPartCosts();

    CPlayerProfile& kProfile = GetCurrentProfile();
    for (int iClass = 0; iClass < KART_CATEGORY_COUNT; ++iClass)
        for (int iKart = -1; iKart <= PrebuiltKartCount(); ++iKart) {
            kProfile.PreferredPrebuiltKart[iClass] = iKart;
            if (const CPrebuiltKart* pkKart = GetPreferredPrebuiltKart(iClass))
                Check(pkKart == GetPrebuiltKart(iKart));
        }
    kProfile.SetDefaults();

    CMenuGame& kMenu = SwitchToMenuGame();
    kMenu.NewGame(GAME_CAREER);
    CheckRoster(kMenu);
    if (CCareerGameType* pkCareer = GetCareerGameType())
        UseShop(*pkCareer);

    // Every class, site, layout and weather of a championship: race levels and the
    // qualifying times drawn from the reference times.
    kMenu.NewGame(GAME_ARCADE_CHAMPIONSHIP);
    for (int p = 0; p < GetPilotCount() && kMenu.GetRosterSize() < MAX_KARTS; ++p)
        kMenu.AddAIPilot(p);
    CheckRoster(kMenu);
    CGameDescription& kDescription = *kMenu.GetDescription();
    for (int iClass = 0; iClass < KART_CATEGORY_COUNT; ++iClass)
        for (int iTrack = 0; iTrack < TRACK_COUNT; ++iTrack)
            for (bool bLong : {false, true}) {
                CircuitInstance kCircuit;
                kCircuit.KartCategory = iClass;
                kCircuit.TrackIndex = iTrack;
                kCircuit.LongTrack = bLong;
                kDescription.Circuits.push_back(kCircuit);
            }
    CGameType* pkType = GetCurrentGameType();
    for (int c = 0; c < kDescription.CircuitCount(); ++c) {
        kDescription.CurrentCircuit = c;
        pkType->ApplyRaceLevels();
        CircuitInstance& kCircuit = kDescription.Circuits[static_cast<std::size_t>(c)];
        for (int i = 1; i < kMenu.GetRosterSize(); ++i) {
            const float fLevel = kMenu.KartRecordList()[static_cast<std::size_t>(i)]->RaceLevel;
            Check(std::isfinite(fLevel));
            kCircuit.TimeQualif[i] = kCircuit.ComputeAIQualifTime(fLevel);
            Check(!std::isnan(kCircuit.TimeQualif[i]));
        }
        pkType->BuildGridFromQualifying();
    }
    ReplaceCurrentGameType(GAME_NONE);
    DeleteCurrentGame();
    return 0;
}

#else

namespace {

void WriteSeed(const std::string& kPath, const std::string& kBytes)
{
    career_fuzz::WriteBytes(kPath, reinterpret_cast<const std::uint8_t*>(kBytes.data()), kBytes.size());
}

} // namespace

// <target>_seeds <corpus folder>: each committed table behind the byte that picks it, and
// the damaged forms named above.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    for (int i = 0; i < TABLE_COUNT; ++i) {
        std::FILE* pkIn = std::fopen(Source(TABLES[i]).c_str(), "rb");
        if (!pkIn)
            return 1;
        std::string kBytes(1, static_cast<char>(i));
        char acBuffer[4096];
        for (std::size_t n; (n = std::fread(acBuffer, 1, sizeof acBuffer, pkIn)) > 0;)
            kBytes.append(acBuffer, n);
        std::fclose(pkIn);
        const std::string kName = std::filesystem::path(TABLES[i]).filename().string();
        WriteSeed(std::string(argv[1]) + "/" + kName, kBytes);
        // The damaged forms, behind the same byte.
        std::string kDamaged = kBytes;
        if (i == 2) {
            // The first price made negative.
            const std::size_t uiPrice = kDamaged.find("_COST ");
            if (uiPrice == std::string::npos)
                return 1;
            kDamaged.insert(uiPrice + 6, "-");
            WriteSeed(std::string(argv[1]) + "/parts_negative_price.txt", kDamaged);
        } else if (i == 3) {
            // The first slot's time too small to be written and its stamp behind a NUL byte.
            const std::size_t uiTime = kDamaged.find("\t ");
            const std::size_t uiStamp = uiTime == std::string::npos ? uiTime : kDamaged.find(' ', uiTime + 2);
            if (uiStamp == std::string::npos)
                return 1;
            kDamaged.insert(uiStamp + 1, 1, '\0');
            kDamaged.replace(uiTime + 2, uiStamp - uiTime - 2, "0.0000001");
            WriteSeed(std::string(argv[1]) + "/AIqualifs_damaged.txt", kDamaged);
        }
    }
    return 0;
}

#endif
