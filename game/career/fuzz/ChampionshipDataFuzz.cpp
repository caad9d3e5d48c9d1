// libFuzzer target of the championship settings and class-threshold files: the input is read
// as "gen.txt" and as one of the six threshold files, then a solo game of eight karts takes
// the race levels of every class, track and weather (and past the last circuit), draws
// qualifying times from them and starts a qualifying run with the lap count read.
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CSoloGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/fuzz/CareerFuzzFolder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace career_fuzz;

// A working folder of this process with a pilot table of 24 pilots.
void Prepare()
{
    static bool s_bReady = false;
    if (s_bReady)
        return;
    s_bReady = true;
    EnterFuzzFolder("kart_championship_fuzz", {"data/scripts"});
    SetGameTypeFactory([](int) { return std::make_unique<CSoloGameType>(true); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    Prepare();
    int iFile = uiSize > 0 ? pData[0] % THRESHOLD_FILE_COUNT : 0;
    for (int f = 0; f < THRESHOLD_FILE_COUNT; ++f)
        std::remove(GetCategoryThresholdPath(f).c_str());
    WriteBytes(GENERAL_SETTINGS_PATH, pData, uiSize);
    WriteBytes(GetCategoryThresholdPath(iFile), pData, uiSize);
    SetGeneralSettings(2, 0.02f);
    LoadGeneralSettings();
    LoadCategoryThresholds();
    Check(std::isfinite(GetExperienceGain()));

    CMenuGame& kMenu = SwitchToMenuGame();
    // The career reads the second group of threshold files.
    kMenu.NewGame(iFile < KART_CATEGORY_COUNT ? GAME_ARCADE_CHAMPIONSHIP : GAME_CAREER);
    CGameDescription& kDescription = *kMenu.GetDescription();
    for (int iClass = 0; iClass < KART_CATEGORY_COUNT; ++iClass)
        for (int iTrack = 0; iTrack < TRACK_COUNT; ++iTrack)
            for (int iWeather = 0; iWeather <= WEATHER_VARIABLE; ++iWeather) {
                CircuitInstance kCircuit;
                kCircuit.KartCategory = iClass;
                kCircuit.TrackIndex = iTrack;
                kCircuit.Weather = iWeather;
                kDescription.Circuits.push_back(kCircuit);
            }
    for (int p = 0; kMenu.GetRosterSize() < MAX_KARTS; ++p)
        kMenu.AddAIPilot(p);
    CGameType* pkType = GetCurrentGameType();
    for (int c = 0; c <= kDescription.CircuitCount(); ++c) {
        kDescription.CurrentCircuit = c;
        pkType->ApplyRaceLevels();
        CircuitInstance* pkCircuit = kMenu.GetCurrentCircuit();
        for (int i = 1; i < MAX_KARTS; ++i) {
            float fLevel = kMenu.KartRecordList()[static_cast<std::size_t>(i)]->RaceLevel;
            Check(std::isfinite(fLevel));
            Check(pkCircuit->GetAIQualifSlot(fLevel, false) != nullptr);
            pkCircuit->TimeQualif[i] = pkCircuit->ComputeAIQualifTime(fLevel);
        }
        pkType->BuildGridFromQualifying();
    }
    // A qualifying run takes the lap count read and gives the circuit's laps back.
    kDescription.CurrentCircuit = 0;
    pkType->SetRaceStage(STAGE_CHAMPIONSHIP_QUALIFYING);
    pkType->StartRun(RUN_QUALIFYING, true);
    Check(kDescription.Circuits[0].Laps == GetQualifyingLapCount());
    pkType->StoreRaceResults(CNetRaceResults());
    Check(kDescription.Circuits[0].Laps == 3);
    ReplaceCurrentGameType(GAME_NONE);
    DeleteCurrentGame();
    return 0;
}
