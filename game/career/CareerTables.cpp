// Reading the career tables.
#include "game/career/CareerTables.h"

#include "game/career/CTrackInfo.h"
#include "game/career/DataTokenReader.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Debug.h"

#include <string>

namespace {

CareerTables g_kTables;
bool g_bTablesRead = false;

void LogLoadError(const char* pcPath, const char* pcWhat)
{
    std::string kLine = std::string("LOAD ERROR: ") + pcPath + ": " + pcWhat + "\n";
    OutputDebugStringA(kLine.c_str());
}

CareerRaceRow EndOfSeasonRow()
{
    CareerRaceRow kRow;
    kRow.EndOfSeason = 1;
    return kRow;
}

// Reads the tables from an open file; false at the first thing that is not as expected.
bool ReadTables(DataTokenReader& kReader, CareerTables& kTables, const char*& pcWhat)
{
    pcWhat = "starting cash";
    if (!kReader.Skip() || !kReader.Skip() || !kReader.NextInt(kTables.StartingCash))
        return false;
    pcWhat = "market value gains";
    if (!kReader.Skip() || !kReader.Skip())
        return false;
    for (float& fGain : kTables.MarketValueGain)
        if (!kReader.NextFloat(fGain) || !(fGain == fGain))
            return false;
    pcWhat = "column titles";
    for (int i = 0; i < 7; ++i)
        if (!kReader.Skip())
            return false;
    pcWhat = "race rows";
    for (std::vector<CareerRaceRow>& kRaces : kTables.Races) {
        for (;;) {
            int aiValues[10];
            for (int& iValue : aiValues)
                if (!kReader.NextInt(iValue))
                    return false;
            CareerRaceRow kRow;
            kRow.Track = aiValues[0];
            kRow.ShortLayout = aiValues[1];
            kRow.EntryFee = aiValues[2];
            kRow.Laps = aiValues[3] < 1 ? 1 : aiValues[3];
            for (int k = 0; k < PRIZE_PLACES; ++k)
                kRow.Prize[k] = aiValues[4 + k];
            kRow.SponsorRace = aiValues[8];
            kRow.EndOfSeason = aiValues[9];
            if (kRow.EndOfSeason != 0) {
                kRaces.push_back(kRow);
                break;
            }
            // A race on no known site cannot be built; a season longer than the limit
            // keeps its first races.
            if (kRow.Track < 0 || kRow.Track >= TRACK_COUNT) {
                LogLoadError(CAREER_TABLES_PATH, "race on a track outside 0-9 dropped");
                continue;
            }
            if (static_cast<int>(kRaces.size()) < MAX_CAREER_RACES)
                kRaces.push_back(kRow);
        }
    }
    pcWhat = "amateur laps";
    if (!kReader.Skip() || !kReader.Skip())
        return false;
    for (int& iLaps : kTables.AmateurLaps)
        if (!kReader.NextInt(iLaps))
            return false;
    return true;
}

} // namespace

bool ReadCareerTables(const char* pcPath)
{
    g_kTables = CareerTables();
    g_bTablesRead = true;
    std::FILE* pkFile = KartFopen(pcPath, "rt");
    bool bComplete = false;
    const char* pcWhat = "cannot open";
    if (pkFile) {
        DataTokenReader kReader(pkFile);
        bComplete = ReadTables(kReader, g_kTables, pcWhat);
        std::fclose(pkFile);
    }
    if (!bComplete)
        LogLoadError(pcPath, pcWhat);
    // Every class ends with its end-of-season row, so the last race read is the last of
    // its season whatever the file held.
    for (std::vector<CareerRaceRow>& kRaces : g_kTables.Races)
        if (kRaces.empty() || kRaces.back().EndOfSeason == 0)
            kRaces.push_back(EndOfSeasonRow());
    for (int& iLaps : g_kTables.AmateurLaps)
        if (iLaps < 1)
            iLaps = 1;
    return bComplete;
}

void EnsureCareerTables()
{
    if (!g_bTablesRead)
        ReadCareerTables();
}

void ResetCareerTables()
{
    g_kTables = CareerTables();
    g_bTablesRead = false;
}

const CareerTables& GetCareerTables()
{
    return g_kTables;
}

const CareerRaceRow* GetCareerRaceRow(int iCategory, int iRow)
{
    if (iCategory < 0 || iCategory >= 3)
        return nullptr;
    const std::vector<CareerRaceRow>& kRaces = g_kTables.Races[iCategory];
    if (iRow < 0 || iRow >= static_cast<int>(kRaces.size()))
        return nullptr;
    return &kRaces[static_cast<std::size_t>(iRow)];
}
