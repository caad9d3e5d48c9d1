// The results of a run: final order, qualifying times and grid, championship points and
// counters, standings, and the choice of the season-end screen.
#include "game/career/CGameType.h"

#include "game/career/CAIContestantPool.h"
#include "game/career/CGame.h"
#include "game/career/CPilotTable.h"

#include <cmath>
#include <limits>

namespace {

int g_iStayFlag = 0;

// Values compare as numbers, except that the lowest float comes below every other number
// and a value that is not a number below everything.
int RankClass(float fValue)
{
    if (std::isnan(fValue))
        return 0;
    if (fValue == std::numeric_limits<float>::lowest())
        return 1;
    return 2;
}

bool IsGreater(float fA, float fB)
{
    int iA = RankClass(fA);
    int iB = RankClass(fB);
    if (iA != iB)
        return iA > iB;
    return iA == 2 && fA > fB;
}

bool IsEqual(float fA, float fB)
{
    return !IsGreater(fA, fB) && !IsGreater(fB, fA);
}

} // namespace

int GetStayFlag()
{
    return g_iStayFlag;
}

void CGameType::ProcessRaceResults()
{
    m_kFinalRecords.clear();
    m_kFinalRoster.clear();
    if (IsAutoWinOn())
        EndRaceNormaly = true;
    if (!EndRaceNormaly) {
        // The run ended without results: what it changed comes back all the same.
        RestoreAfterRun();
        return;
    }
    m_bRunStarted = false;
    CNetRaceResults& kResults = *m_pkResults;
    if (IsAutoWinOn()) {
        int iPlayerKart = KartOfSlot(0);
        std::uint8_t ucFirst = kResults.m_aucOrder[0];
        for (int j = 1; j < MAX_KARTS; ++j)
            if (kResults.m_aucOrder[j] == iPlayerKart)
                kResults.m_aucOrder[j] = ucFirst;
        kResults.m_aucOrder[0] = static_cast<std::uint8_t>(iPlayerKart);
        if (iPlayerKart >= 0 && iPlayerKart < MAX_KARTS) {
            kResults.m_afBestLap[iPlayerKart] = 1.0f;
            kResults.m_afRaceTime[iPlayerKart] = 1.0f;
        }
        if (KartRecord* pkPlayer = GetKartRecord(0))
            pkPlayer->Activity = ACTIVITY_FINISHED;
    }
    BuildFinalOrder();
    m_bNextScreenPending = false;
    m_iPreviousStage = RaceType;
    m_iRaceCategory = GetCurrentCategory();
    CMenuGame* pkMenu = GetMenuGame();
    switch (RaceType) {
    case STAGE_CHAMPIONSHIP_QUALIFYING:
        if (pkMenu)
            pkMenu->KeepRoster(false);
        RecordQualifyingTimes(kResults);
        RaceType = STAGE_CHAMPIONSHIP_RACE;
        break;
    case STAGE_CHAMPIONSHIP_RACE:
        ProcessChampionshipRace();
        break;
    case STAGE_SINGLE_QUALIFYING:
        if (pkMenu)
            pkMenu->KeepRoster(false);
        RecordQualifyingTimes(kResults);
        RaceType = STAGE_SINGLE_BETWEEN_RUNS;
        break;
    case STAGE_SINGLE_RACE:
        OnSingleRaceResults(kResults);
        break;
    case STAGE_SINGLE_PRACTICE:
        RaceType = STAGE_SINGLE_BETWEEN_RUNS;
        if (pkMenu) {
            pkMenu->KeepRoster(false);
            pkMenu->GetDescription()->Ranking[0] = GetSavedPracticePole();
        }
        break;
    case STAGE_CHAMPIONSHIP_PRACTICE:
        ResetRaceStage();
        if (pkMenu) {
            pkMenu->KeepRoster(false);
            pkMenu->GetDescription()->Ranking[0] = GetSavedPracticePole();
        }
        break;
    default:
        break;
    }
    EndRaceNormaly = false;
    ShowAfterRaceMenu();
}

void CGameType::BuildFinalOrder()
{
    CGame* pkGame = GetGame();
    int iCount = std::min(RosterSize(), MAX_KARTS);
    if (!pkGame || iCount == 0)
        return;
    std::uint8_t aucOrder[MAX_KARTS];
    std::copy(std::begin(m_pkResults->m_aucOrder), std::end(m_pkResults->m_aucOrder), aucOrder);
    int iFront = 0;
    int iBack = iCount - 1;
    int iPlayerPlace = -1;
    for (int j = 0; j < iCount; ++j) {
        int iKart = aucOrder[j];
        int iSlot = pkGame->SlotOfKart(iKart);
        KartRecord* pkRecord = iSlot >= 0 ? GetKartRecord(iSlot) : nullptr;
        if (pkRecord && pkRecord->Activity == ACTIVITY_FINISHED) {
            m_pkResults->m_aucOrder[iFront++] = static_cast<std::uint8_t>(iKart);
        } else {
            if (iSlot == 0)
                iPlayerPlace = iBack;
            m_pkResults->m_aucOrder[iBack--] = static_cast<std::uint8_t>(iKart);
        }
    }
    if (iPlayerPlace >= 0 && MovesUnfinishedPlayerLast())
        std::swap(m_pkResults->m_aucOrder[iPlayerPlace], m_pkResults->m_aucOrder[iCount - 1]);
}

void CGameType::ProcessChampionshipRace()
{
    CGame* pkGame = GetGame();
    if (!pkGame || !pkGame->GetDescription())
        return;
    int iCount = RosterSize();
    for (int i = 0; i < iCount; ++i) {
        KartRecord* pkRecord = GetKartRecord(i);
        if (!pkRecord)
            continue;
        int iKart = KartOfSlot(i);
        int iPlace = -1;
        for (int j = 0; j < std::min(iCount, MAX_KARTS) && iPlace < 0; ++j)
            if (m_pkResults->m_aucOrder[j] == iKart)
                iPlace = j;
        if (pkRecord->QualifPos == 0)
            ++pkRecord->NbPole;
        // A kart missing from the order has no place and scores nothing.
        if (pkRecord->Activity == ACTIVITY_FINISHED && iPlace >= 0) {
            if (iPlace == 0)
                ++pkRecord->NbFirstPos;
            else if (iPlace == 1)
                ++pkRecord->NbSecondPos;
            else if (iPlace == 2)
                ++pkRecord->NbThirdPos;
            pkRecord->Points += POINTS_BY_PLACE[iPlace];
        }
    }
    UpdateAIQualifyingTimes(*m_pkResults);
    CGameDescription* pkDescription = pkGame->GetDescription();
    ++pkDescription->CurrentCircuit;
    if (GetCurrentCategory() == m_iRaceCategory)
        return;
    // The class's series is over.
    for (int i = 0; i < iCount; ++i) {
        if (KartRecord* pkRecord = GetKartRecord(i))
            m_kFinalRecords.push_back(*pkRecord);
        if (CPilotProfile* pkEntry = GetRosterEntry(i))
            m_kFinalRoster.push_back(*pkEntry);
    }
    bool bLast = pkDescription->CurrentCircuit >= pkDescription->CircuitCount();
    ComputeStandings(true);
    int iPlace = GetPlayerStandingsPlace();
    if (iPlace >= 3)
        StayInCategory();
    else if (!bLast)
        CheckCategoryChange(true);
    else if (iPlace == 0)
        ShowChampionshipWon();
    else
        StayIn250cc();
}

int CGameType::GetPlayerStandingsPlace() const
{
    int iCount = std::min(RosterSize(), MAX_KARTS);
    for (int p = 0; p < iCount; ++p)
        if (Order[p] == 0)
            return p;
    return iCount;
}

void CGameType::ComputeStandings(bool bFromPoints, const float* pfValues, const float* pfTieBreak)
{
    int iCount = std::min(RosterSize(), MAX_KARTS);
    float afValues[MAX_KARTS] = {};
    for (int i = 0; i < iCount; ++i) {
        if (bFromPoints) {
            KartRecord* pkRecord = GetKartRecord(i);
            afValues[i] = pkRecord ? static_cast<float>(pkRecord->Points) : 0.0f;
        } else if (pfValues) {
            afValues[i] = pfValues[i];
        }
    }
    bool abRanked[MAX_KARTS] = {};
    for (int iRank = 0; iRank < iCount; ++iRank) {
        // The first index not ranked yet holds the place until a greater value shows.
        int iBest = -1;
        for (int i = 0; i < iCount; ++i) {
            if (abRanked[i])
                continue;
            if (iBest < 0 || IsGreater(afValues[i], afValues[iBest]) ||
                (pfTieBreak && IsEqual(afValues[i], afValues[iBest]) && pfTieBreak[i] > pfTieBreak[iBest]))
                iBest = i;
        }
        Order[iRank] = iBest;
        abRanked[iBest] = true;
    }
}

void CGameType::RecordQualifyingTimes(const CNetRaceResults& kResults)
{
    ApplyRaceLevels();
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (!pkCircuit)
        return;
    int iCount = std::min(RosterSize(), MAX_KARTS);
    for (int i = 0; i < iCount; ++i) {
        if (i == 0) {
            int iKart = KartOfSlot(0);
            pkCircuit->TimeQualif[0] = iKart >= 0 && iKart < MAX_KARTS ? kResults.m_afBestLap[iKart] : NO_TIME;
        } else {
            KartRecord* pkRecord = GetKartRecord(i);
            pkCircuit->TimeQualif[i] = pkCircuit->ComputeAIQualifTime(pkRecord ? pkRecord->RaceLevel : 0.0f);
        }
        pkCircuit->Qualified = true;
    }
    BuildGridFromQualifying();
}

void CGameType::BuildGridFromQualifying()
{
    CGame* pkGame = GetGame();
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (!pkGame || !pkCircuit)
        return;
    pkCircuit->Qualified = true;
    int iCount = std::min(RosterSize(), MAX_KARTS);
    float afValues[MAX_KARTS] = {};
    for (int i = 0; i < iCount; ++i)
        afValues[i] = -pkCircuit->TimeQualif[i];
    ComputeStandings(false, afValues);
    for (int g = 0; g < iCount; ++g) {
        int i = Order[g];
        if (KartRecord* pkRecord = GetKartRecord(i))
            pkRecord->QualifPos = g;
        pkGame->GetDescription()->Ranking[g] = static_cast<std::uint8_t>(KartOfSlot(i));
    }
}

void CGameType::CheckCategoryChange(bool bFlag)
{
    if (!bFlag)
        return;
    m_bNextScreenPending = true;
    m_kNextScreen = CHANGE_CATEGORY_CONTAINER;
}

void CGameType::StayInCategory()
{
    m_bNextScreenPending = true;
    m_kNextScreen = STAY_CATEGORY_CONTAINER;
    g_iStayFlag = 0;
}

void CGameType::StayIn250cc()
{
    StayInCategory();
    m_kNextScreen = STAY_250CC_CONTAINER;
    g_iStayFlag = 1;
}

void CGameType::RebuildRoster(int iCategory)
{
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu || !m_pkAIPool)
        return;
    m_pkAIPool->BuildGroupLists();
    int iGroup = m_pkAIPool->GroupOfClass(iCategory);
    for (int i = 1; i < pkMenu->GetRosterSize(); ++i) {
        CPilotProfile& kEntry = pkMenu->GetEntry(i);
        KartRecord* pkRecord = kEntry.m_pkKartRecord;
        // A group lists at most eight pilots; entries beyond its list keep their pilot.
        if (!pkRecord || iGroup < 0 || i - 1 >= m_pkAIPool->GroupCount(iGroup))
            continue;
        int iPilot = m_pkAIPool->m_aaiGroupLists[iGroup][i - 1];
        const CPilotTableEntry* pkPilot = GetPilot(iPilot);
        if (!pkPilot)
            continue;
        pkRecord->m_iIndexAIPlayer = iPilot;
        kEntry.Name = pkPilot->Name;
        pkRecord->Experience = m_pkAIPool->m_kEntries[static_cast<std::size_t>(iPilot)].m_fExperience;
        pkRecord->Agressivity = pkPilot->Agressivity;
        kEntry.KartNumber = static_cast<std::uint8_t>(ClampRacingNumber(pkPilot->KartNumber));
        pkRecord->FitParts(iCategory, true);
    }
    pkMenu->MakeNumbersUnique();
    pkMenu->MakeColoursUnique();
}
