// Amateur events: the weighted tables, the prize file and the draw of an offer.
#include "game/career/CAmateurEventGenerator.h"

#include "game/career/CGameDescription.h"
#include "game/career/CareerTables.h"
#include "game/career/DataTokenReader.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <algorithm>
#include <string>

namespace {

struct WeightedValue {
    int iPercent;
    int iValue;
};

struct TrackEntry {
    int iPercent;
    int iTrack;
    int iShort;
};

constexpr WeightedValue EVENT_COUNTS[] = {{30, 2}, {60, 3}, {80, 4}, {95, 5}, {100, 6}};

// Difficulty + 1 by event position.
constexpr WeightedValue DIFFICULTIES[MAX_AMATEUR_EVENTS][4] = {
    {{100, 1}, {0, 0}, {0, 0}, {0, 0}},
    {{70, 2}, {90, 3}, {100, 4}, {0, 0}},
    {{50, 2}, {80, 3}, {100, 4}, {0, 0}},
    {{40, 2}, {80, 3}, {95, 4}, {100, 5}},
    {{30, 2}, {60, 3}, {85, 4}, {100, 5}},
    {{20, 2}, {60, 3}, {85, 4}, {100, 5}}};

// Track tables by 5 x class + difficulty; an entry of percent 0 ends a table.
constexpr TrackEntry TRACKS[AMATEUR_CLASS_COUNT * AMATEUR_DIFFICULTY_COUNT][AMATEUR_TRACK_ENTRIES] = {
    {{25, 0, 1}, {50, 6, 1}, {75, 1, 1}, {100, 5, 1}},
    {{20, 0, 1}, {40, 6, 1}, {60, 1, 1}, {80, 5, 1}, {100, 3, 1}},
    {{15, 0, 1}, {30, 6, 1}, {45, 1, 1}, {60, 5, 1}, {75, 3, 1}, {90, 8, 1}, {100, 9, 1}},
    {{10, 0, 1}, {20, 6, 1}, {35, 1, 1}, {50, 5, 1}, {65, 3, 1}, {80, 8, 1}, {100, 9, 1}},
    {{5, 0, 1}, {10, 6, 1}, {25, 1, 1}, {40, 5, 1}, {60, 3, 1}, {80, 8, 1}, {100, 9, 1}},
    {{15, 0, 1}, {25, 0, 0}, {40, 6, 1}, {50, 6, 0}, {60, 1, 1}, {70, 1, 0}, {80, 5, 1}, {90, 5, 0}, {100, 3, 1}},
    {{10, 0, 1}, {20, 0, 0}, {30, 6, 1}, {40, 6, 0}, {50, 1, 1}, {60, 1, 0}, {70, 5, 1}, {80, 5, 0}, {90, 3, 1},
     {95, 3, 0}, {100, 8, 1}},
    {{5, 0, 1}, {15, 0, 0}, {20, 6, 1}, {30, 6, 0}, {35, 1, 1}, {45, 1, 0}, {55, 5, 1}, {60, 5, 0}, {75, 3, 1},
     {85, 3, 0}, {90, 8, 1}, {95, 8, 0}, {100, 9, 1}},
    {{10, 0, 0}, {20, 6, 0}, {25, 1, 1}, {35, 1, 0}, {40, 5, 1}, {50, 5, 0}, {55, 3, 1}, {65, 3, 0}, {70, 8, 1},
     {80, 8, 0}, {90, 9, 1}, {100, 9, 0}},
    {{10, 0, 0}, {20, 6, 0}, {30, 1, 0}, {40, 5, 0}, {55, 3, 0}, {70, 8, 0}, {85, 9, 1}, {100, 9, 0}},
    {{25, 7, 1}, {50, 7, 0}, {75, 2, 1}, {100, 2, 0}},
    {{20, 7, 1}, {40, 7, 0}, {65, 2, 1}, {80, 2, 0}, {100, 4, 1}},
    {{15, 7, 1}, {35, 7, 0}, {55, 2, 1}, {75, 2, 0}, {95, 4, 1}, {100, 4, 0}},
    {{15, 7, 1}, {30, 7, 0}, {45, 2, 1}, {60, 2, 0}, {80, 4, 1}, {100, 4, 0}},
    {{10, 7, 1}, {20, 7, 0}, {35, 2, 1}, {50, 2, 0}, {75, 4, 1}, {100, 4, 0}}};

// A draw that keeps giving an event already offered is taken after this many tries.
constexpr int MAX_REDRAWS = 1000;

template <std::size_t N>
int DrawValue(const WeightedValue (&akTable)[N])
{
    int r = CrtRand() % 100 + 1;
    for (const WeightedValue& kEntry : akTable)
        if (kEntry.iPercent >= r)
            return kEntry.iValue;
    return akTable[N - 1].iValue;
}

const TrackEntry& DrawTrack(int iTable)
{
    int r = CrtRand() % 100 + 1;
    const TrackEntry* pkLast = &TRACKS[iTable][0];
    for (const TrackEntry& kEntry : TRACKS[iTable]) {
        if (kEntry.iPercent == 0)
            break;
        pkLast = &kEntry;
        if (kEntry.iPercent >= r)
            return kEntry;
    }
    return *pkLast;
}

bool SameEvent(const CAmateurEvent& kA, const CAmateurEvent& kB)
{
    return kA.Difficulty == kB.Difficulty && kA.Prize[0] == kB.Prize[0] && kA.Prize[1] == kB.Prize[1] &&
           kA.Prize[2] == kB.Prize[2] && kA.Cost == kB.Cost && kA.Weather == kB.Weather;
}

bool SameTrack(const CAmateurTrack& kA, const CAmateurTrack& kB)
{
    return kA.Weight == kB.Weight && kA.Track == kB.Track && kA.ShortLayout == kB.ShortLayout && kA.Laps == kB.Laps;
}

std::int16_t ToMoney(int iValue)
{
    return static_cast<std::int16_t>(std::clamp(iValue, 0, 32767));
}

} // namespace

CAmateurEventGenerator::CAmateurEventGenerator(const char* pcPath)
{
    if (pcPath) {
        ReadAmateurs(pcPath);
        return;
    }
    for (int i = 0; i < AMATEUR_CLASS_COUNT * AMATEUR_DIFFICULTY_COUNT; ++i)
        m_akRecords[i].Difficulty = i % AMATEUR_DIFFICULTY_COUNT;
}

bool CAmateurEventGenerator::ReadAmateurs(const char* pcPath)
{
    for (int i = 0; i < AMATEUR_CLASS_COUNT * AMATEUR_DIFFICULTY_COUNT; ++i) {
        m_akRecords[i] = CAmateurEvent();
        m_akRecords[i].Difficulty = i % AMATEUR_DIFFICULTY_COUNT;
    }
    std::FILE* pkFile = KartFopen(pcPath, "rt");
    if (!pkFile) {
        OutputDebugStringA((std::string("LOAD ERROR: ") + pcPath + ": cannot open\n").c_str());
        return false;
    }
    DataTokenReader kReader(pkFile);
    bool bComplete = true;
    for (int c = 0; c < AMATEUR_CLASS_COUNT && bComplete; ++c) {
        for (int w = 0; w < 4 && bComplete; ++w)
            bComplete = kReader.Skip();
        for (int d = 0; d < AMATEUR_DIFFICULTY_COUNT && bComplete; ++d) {
            int aiValues[4];
            for (int& iValue : aiValues)
                if (bComplete && !kReader.NextInt(iValue))
                    bComplete = false;
            if (!bComplete)
                break;
            CAmateurEvent& kRecord = m_akRecords[AMATEUR_DIFFICULTY_COUNT * c + d];
            kRecord.Prize[0] = ToMoney(aiValues[0]);
            kRecord.Prize[1] = ToMoney(aiValues[1]);
            kRecord.Prize[2] = ToMoney(aiValues[2]);
            kRecord.Cost = ToMoney(aiValues[3]);
        }
    }
    std::fclose(pkFile);
    if (!bComplete)
        OutputDebugStringA((std::string("LOAD ERROR: ") + pcPath + ": file ends early\n").c_str());
    return bComplete;
}

const CAmateurEvent& CAmateurEventGenerator::GetEventRecord(int iClass, int iDifficulty) const
{
    iClass = std::clamp(iClass, 0, AMATEUR_CLASS_COUNT - 1);
    iDifficulty = std::clamp(iDifficulty, 0, AMATEUR_DIFFICULTY_COUNT - 1);
    return m_akRecords[AMATEUR_DIFFICULTY_COUNT * iClass + iDifficulty];
}

void CAmateurEventGenerator::Generate(CAmateurOffer& kOut, int iClass)
{
    iClass = std::clamp(iClass, 0, AMATEUR_CLASS_COUNT - 1);
    CAmateurOffer kOffer;
    kOffer.Count = static_cast<std::int16_t>(DrawValue(EVENT_COUNTS));
    int aiDifficulty[MAX_AMATEUR_EVENTS] = {};
    for (int k = 1; k < kOffer.Count; ++k)
        aiDifficulty[k] = DrawValue(DIFFICULTIES[k]) - 1;
    std::sort(aiDifficulty, aiDifficulty + kOffer.Count);
    const CareerTables& kTables = GetCareerTables();
    for (int e = 0; e < kOffer.Count; ++e) {
        int iTable = AMATEUR_DIFFICULTY_COUNT * iClass + aiDifficulty[e];
        for (int iTry = 0;; ++iTry) {
            const TrackEntry& kEntry = DrawTrack(iTable);
            CAmateurTrack& kTrack = kOffer.Tracks[e];
            kTrack.Weight = static_cast<std::int16_t>(kEntry.iPercent);
            kTrack.Track = static_cast<std::int16_t>(kEntry.iTrack);
            kTrack.ShortLayout = static_cast<std::uint8_t>(kEntry.iShort);
            kTrack.Laps = static_cast<std::int16_t>(std::clamp(kTables.AmateurLaps[kEntry.iTrack], 1, 32767));
            CAmateurEvent& kEvent = kOffer.Events[e];
            kEvent = m_akRecords[iTable];
            kEvent.Weather = ResolveWeather(WEATHER_VARIABLE, kEntry.iTrack);
            bool bRepeated = false;
            for (int p = 0; p < e && !bRepeated; ++p)
                bRepeated = SameEvent(kOffer.Events[p], kEvent) && SameTrack(kOffer.Tracks[p], kTrack);
            if (!bRepeated || iTry >= MAX_REDRAWS)
                break;
        }
    }
    kOut = kOffer;
}

void GetAmateurExperienceBand(int iDifficulty, float& fLow, float& fHigh)
{
    fLow = 0.0f;
    fHigh = iDifficulty >= 4 ? 1.0f : 0.0f;
}
