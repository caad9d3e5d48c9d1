// The championship screens shared by the game types: circuit preview and labels, class and
// weather texts, standings, the tables after qualifying and after a race, the final
// classification, trophies, and the requests that open the screens.
#include "game/career/CGameType.h"

#include "game/career/CBestTimes.h"
#include "game/career/CGame.h"
#include "game/career/CTrackInfo.h"
#include "game/career/Units.h"
#include "game/shell/MenuServices.h"
#include "game/shell/StringTable.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string Format(const char* pcFormat, ...)
{
    char acText[512];
    va_list kArgs;
    va_start(kArgs, pcFormat);
    std::vsnprintf(acText, sizeof acText, pcFormat, kArgs);
    va_end(kArgs);
    return acText;
}

// The class name of a class; past the last circuit (3) the last class's.
const char* ClassText(int iCategory)
{
    if (iCategory < 0 || iCategory > 2)
        iCategory = 2;
    return GetLocalText(TEXT_CLASS_100CC + iCategory);
}

void SetText(const std::string& kControl, const std::string& kText)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        if (IMenuText* pkText = pkMenus->FindText(kControl))
            pkText->SetText(kText);
}

void OpenScreen(const char* pcScript, const std::string& kContainer)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->RequestScript(pcScript, kContainer, false);
}

// Empties a list and answers it (null without menus or without that list).
IMenuList* ClearList(const std::string& kList)
{
    IMenuServices* pkMenus = GetMenuServices();
    IMenuList* pkList = pkMenus ? pkMenus->FindList(kList) : nullptr;
    if (pkList)
        pkList->Clear();
    return pkList;
}

void AddRow(const std::string& kList, const std::string& kRow)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->AddListRow(kList, kRow, ROW_ORANGE);
}

} // namespace

void CGameType::ShowCircuitPreview(const std::string& kName, const std::string& kLayout, const std::string& kImage)
{
    ShowCircuitPreview(kName, kLayout, kImage, GetCurrentCircuit());
}

void CGameType::ShowCircuitPreview(const std::string& kName, const std::string& kLayout, const std::string& kImage,
                                   const CircuitInstance* pkCircuit)
{
    IMenuServices* pkMenus = GetMenuServices();
    if (!pkMenus)
        return;
    const CTrackInfo* pkTrack = pkCircuit ? pkCircuit->GetTrackInfo() : nullptr;
    if (!pkTrack) {
        SetText(kName, "");
        SetText(kLayout, "");
        pkMenus->SetImageTexture(kImage, EMPTY_PREVIEW);
        return;
    }
    bool bLong = pkCircuit->LongTrack != 0;
    SetText(kName, pkTrack->GetDisplayName());
    SetText(kLayout, GetLocalText(bLong ? TEXT_LONG_LAYOUT : TEXT_SHORT_LAYOUT));
    pkMenus->SetImageTexture(kImage, std::string(pkTrack->MenuImage) + (bLong ? "_long.nif" : "_court.nif"));
}

void CGameType::ShowCategoryText(const std::string& kText)
{
    const CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (pkCircuit)
        SetText(kText, ClassText(pkCircuit->KartCategory));
}

void CGameType::ShowWeatherText(const std::string& kText)
{
    const CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (pkCircuit && pkCircuit->Weather >= WEATHER_SUNNY && pkCircuit->Weather <= WEATHER_VARIABLE)
        SetText(kText, GetLocalText(TEXT_WEATHER_SUNNY + pkCircuit->Weather));
}

void CGameType::ShowCircuitLabels(const std::string& kCaption, const std::string& kValue)
{
    const CircuitInstance* pkCircuit = GetCurrentCircuit();
    const KartRecord* pkPlayer = GetKartRecord(0);
    if (pkCircuit && pkCircuit->Qualified && pkPlayer) {
        SetText(kCaption, GetLocalText(TEXT_QUALIFIED_CAPTION));
        SetText(kValue, GetLocalText(TEXT_FIRST_PLACE + pkPlayer->QualifPos));
    } else {
        SetText(kCaption, " ");
        SetText(kValue, " ");
    }
}

void CGameType::ShowRaceCategoryText(const std::string& kText)
{
    SetText(kText, ClassText(m_iRaceCategory));
}

void CGameType::ShowFinalPosition(const std::string& kText, const std::string&)
{
    SetText(kText, Format("%s %s.", GetLocalText(TEXT_FINAL_PLACE),
                          GetLocalText(TEXT_FIRST_PLACE + GetPlayerStandingsPlace())));
}

void CGameType::ShowTrophy(const std::string& kControl)
{
    int iPlace = GetPlayerStandingsPlace();
    IMenuServices* pkMenus = GetMenuServices();
    if (iPlace > 2 || !pkMenus)
        return;
    if (IMenuModelView* pkView = pkMenus->FindModelView(kControl))
        pkView->SetModelFile(TROPHY_MODELS[iPlace]);
}

void CGameType::FillStandingsList(const std::string& kList, bool bWithoutPole)
{
    ComputeStandings(true);
    IMenuList* pkList = ClearList(kList);
    int iCount = std::min(RosterSize(), MAX_KARTS);
    int iPlayerRow = -1;
    for (int p = 0; p < iCount; ++p) {
        int i = Order[p];
        const CPilotProfile* pkEntry = GetRosterEntry(i);
        const KartRecord* pkRecord = GetKartRecord(i);
        if (!pkEntry || !pkRecord)
            continue;
        std::string kTail = bWithoutPole ? "" : Format("|%d", pkRecord->NbPole);
        AddRow(kList, Format("%d|%s|%02d|%d|%d|%d|%d%s", p + 1, pkEntry->Name.c_str(), pkEntry->KartNumber,
                             pkRecord->Points, pkRecord->NbFirstPos, pkRecord->NbSecondPos, pkRecord->NbThirdPos,
                             kTail.c_str()));
        if (i == 0)
            iPlayerRow = p;
    }
    if (pkList && iPlayerRow >= 0)
        pkList->SelectRow(iPlayerRow);
}

void CGameType::ApplyFinalLists()
{
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    pkMenu->BackupRoster();
    int iCount = pkMenu->GetRosterSize();
    for (int i = 0; i < iCount; ++i) {
        CPilotProfile& kEntry = pkMenu->GetEntry(i);
        KartRecord* pkRecord = kEntry.m_pkKartRecord;
        if (i < static_cast<int>(m_kFinalRoster.size())) {
            // The entry keeps its own record and its kart number (the slot tables stay).
            std::uint8_t ucKart = kEntry.PlayerId;
            kEntry = m_kFinalRoster[static_cast<std::size_t>(i)];
            kEntry.m_pkKartRecord = pkRecord;
            kEntry.PlayerId = ucKart;
        }
        if (pkRecord && i < static_cast<int>(m_kFinalRecords.size()))
            *pkRecord = m_kFinalRecords[static_cast<std::size_t>(i)];
    }
}

void CGameType::FillRaceResultsList()
{
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    bool bFinal = !m_kFinalRecords.empty();
    if (bFinal)
        ApplyFinalLists();
    else
        pkMenu->BackupRoster();
    int iCount = std::min(pkMenu->GetRosterSize(), MAX_KARTS);
    bool bRace = m_iPreviousStage == STAGE_CHAMPIONSHIP_RACE || m_iPreviousStage == STAGE_SINGLE_BETWEEN_RUNS ||
                 m_iPreviousStage == STAGE_SINGLE_RACE;
    const std::string kList = bRace ? RESULTS_LIST : QUALIFYING_LIST;
    IMenuList* pkList = ClearList(kList);
    int iRows = 0;
    int iPlayerRow = -1;
    if (bRace) {
        const CNetRaceResults& kResults = *m_pkResults;
        bool bNetwork = pkMenu->IsGameType(GAME_MULTIPLAYER);
        float fFactor = GetSpeedDisplayFactor(m_iRaceCategory);
        for (int p = 0; p < MAX_KARTS && iRows < iCount; ++p) {
            int iKart = kResults.m_aucOrder[p];
            int iSlot = pkMenu->SlotOfKart(iKart);
            if (iSlot < 0 || iKart >= MAX_KARTS)
                continue;
            const CPilotProfile& kEntry = pkMenu->GetEntry(iSlot);
            const KartRecord* pkRecord = kEntry.m_pkKartRecord;
            int iActivity = pkRecord ? pkRecord->Activity : ACTIVITY_OUT;
            bool bFinished = iActivity == ACTIVITY_FINISHED;
            std::string kPlace = bFinished ? Format("%d-", p + 1) : "-";
            std::string kTime;
            const float fRaceTime = kResults.m_afRaceTime[iKart];
            if (bFinished)
                kTime = fRaceTime == 0.0f ? "-" : CBestTimes::FormatTime(fRaceTime);
            else if (iActivity == ACTIVITY_DISQUALIFIED)
                kTime = GetLocalText(TEXT_DISQUALIFIED);
            else
                kTime = GetLocalText(bNetwork ? TEXT_LEFT_NETWORK_RACE : TEXT_NOT_FINISHED);
            float fSpeed = kResults.m_afSpeed[iKart];
            // "120 km/h": the space is the row's, since the unit text is also the dial's label.
            std::string kSpeed = fSpeed <= 2.0f ? "|-"
                                                : Format("|%d %s", static_cast<int>(ToDisplaySpeed(fSpeed * 3.6f * fFactor)),
                                                         GetSpeedUnitText());
            AddRow(kList, Format("%s|%s|%02d|", kPlace.c_str(), kEntry.Name.c_str(), kEntry.KartNumber) + kTime + kSpeed);
            if (iSlot == 0)
                iPlayerRow = iRows;
            ++iRows;
        }
    } else {
        const CircuitInstance* pkCircuit = GetCurrentCircuit();
        for (int g = 0; g < iCount; ++g) {
            int i = Order[g];
            if (i < 0 || i >= iCount)
                continue;
            const CPilotProfile& kEntry = pkMenu->GetEntry(i);
            float fTime = pkCircuit ? pkCircuit->TimeQualif[i] : NO_TIME;
            AddRow(kList, Format("%d-|%s|%02d|", g + 1, kEntry.Name.c_str(), kEntry.KartNumber) +
                              (fTime == NO_TIME ? std::string("-") : CBestTimes::FormatTime(fTime)));
            if (i == 0)
                iPlayerRow = iRows;
            ++iRows;
        }
    }
    if (pkList && iPlayerRow >= 0)
        pkList->SelectRow(iPlayerRow);
    pkMenu->RestoreRoster(true);
}

void CGameType::ShowFinalClassification()
{
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    SetText(FINAL_CLASS_TEXT, ClassText(m_iRaceCategory));
    ApplyFinalLists();
    FillStandingsList(FINAL_LIST, false);
    pkMenu->RestoreRoster(true);
}

void CGameType::ShowChampionshipWon()
{
    OpenScreen(CATEGORY_SCRIPT, WON_CONTAINER);
}

void CGameType::ShowCareerMenu()
{
    OpenScreen("menu_carriere.txt", "container_carriere_championnat");
}

void CGameType::ShowPreviousMenu()
{
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->RequestPreviousScript();
}

void CGameType::ShowKartSetupMenu()
{
    OpenScreen("menu_carriere_config_kart.txt", "container_carriere_config_kart");
}

void CGameType::ShowPendingCategoryScreen()
{
    if (!m_bNextScreenPending)
        return;
    // Shown once: a screen that leads back here does not open it again.
    m_bNextScreenPending = false;
    OpenScreen(CATEGORY_SCRIPT, m_kNextScreen);
}

void CGameType::ShowAfterRaceMenu()
{
    switch (m_iPreviousStage) {
    case STAGE_CHAMPIONSHIP_QUALIFYING:
    case STAGE_SINGLE_QUALIFYING: OpenScreen(AFTER_RACE_SCRIPT, AFTER_QUALIFYING_CONTAINER); break;
    case STAGE_SINGLE_PRACTICE:
    case STAGE_CHAMPIONSHIP_PRACTICE:
    case STAGE_NO_RUN: break;
    default: OpenScreen(AFTER_RACE_SCRIPT, AFTER_RACE_CONTAINER); break;
    }
}

void CGameType::ShowMenu(const std::string& kScript, const std::string& kContainer)
{
    OpenScreen(kScript.c_str(), kContainer);
}

void CGameType::GetCurrentMenu(std::string& kScript, std::string& kContainer)
{
    kScript.clear();
    kContainer.clear();
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->GetCurrentScript(kScript, kContainer);
}
