// The solo game type and the per-track threshold tables of the race levels.
#include "game/career/CSoloGameType.h"

#include "game/career/CAIContestantPool.h"
#include "game/career/CGame.h"
#include "game/career/CTrackInfo.h"
#include "game/career/DataTokenReader.h"
#include "game/shell/MenuServices.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32File.h"

#include <cmath>
#include <cstdio>

namespace {

float g_aaafThresholds[THRESHOLD_FILE_COUNT][TRACK_COUNT][THRESHOLD_WEATHER_COUNT] = {};

constexpr const char* THRESHOLD_GROUPS[2] = {"AR", "CA"};
constexpr const char* THRESHOLD_CLASSES[KART_CATEGORY_COUNT] = {"100", "125", "250"};
constexpr int THRESHOLD_HEADER_WORDS = 4;
constexpr float DONE_GREY = 0.6f;

std::string& ReferenceTimesPath()
{
    static std::string s_kPath = AI_QUALIFS_PATH;
    return s_kPath;
}

} // namespace

void SetReferenceTimesPath(const std::string& kPath)
{
    ReferenceTimesPath() = kPath;
}

const std::string& GetReferenceTimesPath()
{
    return ReferenceTimesPath();
}

std::string GetCategoryThresholdPath(int iFile)
{
    if (iFile < 0 || iFile >= THRESHOLD_FILE_COUNT)
        return std::string();
    char acPath[64];
    std::snprintf(acPath, sizeof acPath, THRESHOLD_PATH_FORMAT, THRESHOLD_GROUPS[iFile / KART_CATEGORY_COUNT],
                  THRESHOLD_CLASSES[iFile % KART_CATEGORY_COUNT]);
    return acPath;
}

bool LoadCategoryThresholdFile(int iFile, const char* pcPath)
{
    if (iFile < 0 || iFile >= THRESHOLD_FILE_COUNT)
        return false;
    std::FILE* pkFile = KartFopen(pcPath, "rt");
    if (!pkFile)
        return false;
    DataTokenReader kReader(pkFile);
    bool bReading = true;
    for (int w = 0; w < THRESHOLD_HEADER_WORDS && bReading; ++w)
        bReading = kReader.Skip();
    for (int iRow = 0; iRow < TRACK_COUNT && bReading; ++iRow) {
        int iTrack = -1;
        bReading = kReader.NextInt(iTrack);
        for (int w = 0; w < THRESHOLD_WEATHER_COUNT && bReading; ++w) {
            float fValue = 0.0f;
            // A token that is not a number ends the file; a row outside the table is read
            // and dropped; an infinite or undefined value is not taken.
            bReading = kReader.NextFloat(fValue);
            if (bReading && iTrack >= 0 && iTrack < TRACK_COUNT && std::isfinite(fValue))
                g_aaafThresholds[iFile][iTrack][w] = fValue;
        }
    }
    std::fclose(pkFile);
    return true;
}

void ClearCategoryThresholds()
{
    for (auto& aafFile : g_aaafThresholds)
        for (auto& afTrack : aafFile)
            for (float& fValue : afTrack)
                fValue = 0.0f;
}

void LoadCategoryThresholds()
{
    ClearCategoryThresholds();
    for (int f = 0; f < THRESHOLD_FILE_COUNT; ++f)
        LoadCategoryThresholdFile(f, GetCategoryThresholdPath(f).c_str());
}

float GetCategoryThreshold(int iFile, int iTrack, int iWeather)
{
    if (iFile < 0 || iFile >= THRESHOLD_FILE_COUNT || iTrack < 0 || iTrack >= TRACK_COUNT || iWeather < 0 ||
        iWeather >= THRESHOLD_WEATHER_COUNT)
        return 0.0f;
    return g_aaafThresholds[iFile][iTrack][iWeather];
}

// ---- the solo game type ----------------------------------------------------------------

void CSoloGameType::SetStartOrder()
{
    CGame* pkGame = GetGame();
    if (!pkGame || !pkGame->GetDescription())
        return;
    int iCount = std::min(RosterSize(), MAX_KARTS);
    for (int i = 0; i < iCount; ++i) {
        int iPosition = iCount - i - 1;
        if (KartRecord* pkRecord = GetKartRecord(i))
            pkRecord->QualifPos = iPosition;
        pkGame->GetDescription()->Ranking[iPosition] = static_cast<std::uint8_t>(KartOfSlot(i));
    }
}

void CSoloGameType::ApplyRaceLevels()
{
    CGame* pkGame = GetGame();
    const CircuitInstance* pkCircuit = GetCurrentCircuit();
    float fThreshold = 0.0f;
    int iCategory = GetCurrentCategory();
    // Past the last circuit (class 3) or with a weather not resolved yet the pilots keep
    // their own experience.
    if (pkGame && pkCircuit && iCategory >= 0 && iCategory < KART_CATEGORY_COUNT) {
        int iFile = (pkGame->IsGameType(GAME_CAREER) ? KART_CATEGORY_COUNT : 0) + iCategory;
        fThreshold = GetCategoryThreshold(iFile, pkCircuit->TrackIndex, pkCircuit->Weather);
    }
    for (int i = 0; i < RosterSize(); ++i) {
        KartRecord* pkRecord = GetKartRecord(i);
        if (!pkRecord)
            continue;
        float fExperience = pkRecord->Experience;
        if (i == 0)
            pkRecord->RaceLevel = 0.0f;
        else if (fThreshold >= 0.0f)
            pkRecord->RaceLevel = fThreshold + (1.0f - fThreshold) * fExperience;
        else
            pkRecord->RaceLevel = (fThreshold + 1.0f) * fExperience;
    }
}

void CSoloGameType::UpdateAIQualifyingTimes(const CNetRaceResults& kResults)
{
    if (RaceType != STAGE_CHAMPIONSHIP_RACE && RaceType != STAGE_SINGLE_BETWEEN_RUNS)
        return;
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (!pkCircuit)
        return;
    bool bChanged = false;
    for (int i = 0; i < RosterSize(); ++i) {
        const KartRecord* pkRecord = GetKartRecord(i);
        int iKart = KartOfSlot(i);
        if (!pkRecord || pkRecord->IsPlayer || iKart < 0 || iKart >= MAX_KARTS)
            continue;
        float fTime = kResults.m_afBestLap[iKart];
        float* pfSlot = pkCircuit->GetAIQualifSlot(pkRecord->Experience, false);
        // Only a real lap (never the "no time" value) that beats the reference counts.
        if (!pfSlot || !(fTime < *pfSlot) || fTime == NO_TIME || !(fTime > 0.0f) || !RecordsAIReferenceTimes())
            continue;
        pfSlot = pkCircuit->GetAIQualifSlot(pkRecord->Experience, true);
        *pfSlot = fTime;
        bChanged = true;
    }
    if (bChanged)
        SaveAIQualifs(GetReferenceTimesPath().c_str());
}

void CSoloGameType::ClearCounters()
{
    for (int i = 0; i < RosterSize(); ++i) {
        KartRecord* pkRecord = GetKartRecord(i);
        if (!pkRecord)
            continue;
        pkRecord->Points = 0;
        pkRecord->MarketValue = 0.0f;
        pkRecord->NbPole = 0;
        pkRecord->NbFirstPos = 0;
        pkRecord->NbSecondPos = 0;
        pkRecord->NbThirdPos = 0;
    }
}

void CSoloGameType::MovePoolPilots(int iCategory)
{
    int iCount = std::min(RosterSize(), MAX_KARTS);
    for (int iRank = 0; iRank < iCount; ++iRank) {
        int i = Order[iRank];
        const KartRecord* pkRecord = i > 0 ? GetKartRecord(i) : nullptr;
        if (!pkRecord)
            continue;
        if (iRank <= 2)
            m_pkAIPool->SwapIntoGroup(pkRecord->m_iIndexAIPlayer, iCategory);
        else if (iRank >= 5)
            m_pkAIPool->MovePilot(pkRecord->m_iIndexAIPlayer, iCategory);
    }
}

void CSoloGameType::CheckCategoryChange(bool bFlag)
{
    if (KartRecord* pkPlayer = GetKartRecord(0))
        pkPlayer->IsPlayer = true;
    if (bFlag) {
        m_pkAIPool->BuildGroupLists();
        m_pkAIPool->ClearUsed();
        MovePoolPilots(m_iRaceCategory);
        m_pkAIPool->BuildGroupLists();
        m_pkAIPool->SetGroup(GetCurrentCategory());
    }
    RebuildRoster(GetCurrentCategory());
    ClearCounters();
    for (int i = 0; i < RosterSize(); ++i) {
        KartRecord* pkRecord = GetKartRecord(i);
        if (pkRecord && pkRecord->IsPlayer && !m_bKeepPlayerParts)
            pkRecord->FitParts(GetCurrentCategory(), true);
    }
    CGameType::CheckCategoryChange(bFlag);
}

void CSoloGameType::StayInCategory()
{
    ClearCounters();
    if (CGame* pkGame = GetGame()) {
        CGameDescription* pkDescription = pkGame->GetDescription();
        while (pkDescription && pkDescription->CurrentCircuit - 1 >= 0) {
            --pkDescription->CurrentCircuit;
            // A circuit index past the list (an index from a saved game) is passed over.
            if (pkDescription->CurrentCircuit >= pkDescription->CircuitCount())
                continue;
            CircuitInstance& kCircuit = pkDescription->Circuits[static_cast<std::size_t>(pkDescription->CurrentCircuit)];
            if (kCircuit.KartCategory != m_iRaceCategory) {
                ++pkDescription->CurrentCircuit;
                break;
            }
            kCircuit.Qualified = false;
        }
    }
    CGameType::StayInCategory();
    m_pkAIPool->BuildGroupLists();
    m_pkAIPool->ClearUsed();
    MovePoolPilots(m_iRaceCategory);
    RebuildRoster(m_iRaceCategory);
}

void CSoloGameType::FillCircuitList(const std::string& kList, const std::string& kPreviewText,
                                    const std::string& kPreviewComment, const std::string& kPreviewButton,
                                    bool bShowLayout)
{
    IMenuServices* pkMenus = GetMenuServices();
    CGame* pkGame = GetGame();
    if (!pkMenus || !pkGame || !pkGame->GetDescription())
        return;
    IMenuList* pkList = pkMenus->FindList(kList);
    if (pkList)
        pkList->Clear();
    const CGameDescription& kDescription = *pkGame->GetDescription();
    int iCategory = GetCurrentCategory();
    int iRow = 0;
    int iCurrentRow = -1;
    for (int c = 0; c < kDescription.CircuitCount(); ++c) {
        const CircuitInstance& kCircuit = kDescription.Circuits[static_cast<std::size_t>(c)];
        if (kCircuit.KartCategory != iCategory)
            continue;
        const CTrackInfo* pkTrack = kCircuit.GetTrackInfo();
        std::string kLayout;
        if (bShowLayout)
            kLayout = std::string(" - ") + GetLocalText(kCircuit.LongTrack ? TEXT_LONG_LAYOUT : TEXT_SHORT_LAYOUT);
        char acRow[256];
        std::snprintf(acRow, sizeof acRow, "%d %s%s", iRow + 1, pkTrack ? pkTrack->GetDisplayName() : "",
                      kLayout.c_str());
        pkMenus->AddListRow(kList, acRow, ROW_ORANGE);
        if (pkList && c < kDescription.CurrentCircuit) {
            pkList->SetRowColour(iRow, DONE_GREY, DONE_GREY, DONE_GREY);
            pkList->SetRowDone(iRow, true);
        }
        if (c == kDescription.CurrentCircuit)
            iCurrentRow = iRow;
        ++iRow;
    }
    if (pkList && iCurrentRow >= 0)
        pkList->SelectRow(iCurrentRow);
    ShowCircuitPreview(kPreviewText, kPreviewComment, kPreviewButton);
    ShowWeatherText("carriere_temp");
}
