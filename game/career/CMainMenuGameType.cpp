// The attract race behind the main menu.
#include "game/career/CMainMenuGameType.h"

#include "game/career/CGame.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/shell/MenuServices.h"
#include "platform/win32/Crt.h"

CMainMenuGameType::CMainMenuGameType() : CSoloGameType(true)
{
    m_iAttractKarts = 1;
    AddDemoCircuit(0);
    if (KartRecord* pkPlayer = GetKartRecord(0))
        pkPlayer->IsPlayer = false;
}

void CMainMenuGameType::AddDemoCircuit(int iSite)
{
    CGame* pkGame = GetGame();
    CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    const CTrackInfo* pkTrack = GetTrackInfo(iSite);
    if (!pkDescription || !pkTrack)
        return;
    pkDescription->Circuits.clear();
    int iClass = CrtRand() % KART_CATEGORY_COUNT;
    while (!pkTrack->InCategory[iClass])
        iClass = CrtRand() % KART_CATEGORY_COUNT;
    CircuitInstance kCircuit;
    kCircuit.Laps = ATTRACT_LAPS;
    kCircuit.TrackIndex = iSite;
    kCircuit.LongTrack = CrtRand() % 2;
    kCircuit.Weather = WEATHER_VARIABLE;
    kCircuit.ResolveWeather();
    kCircuit.Qualified = true;
    kCircuit.Amateur = false;
    kCircuit.KartCategory = iClass;
    pkDescription->Circuits.push_back(kCircuit);
    pkDescription->CurrentCircuit = 0;
    pkDescription->RefTolerence = 32;
}

void CMainMenuGameType::StartRun(int iRunKind, bool)
{
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    if (KartRecord* pkPlayer = GetKartRecord(0)) {
        pkPlayer->FitParts(GetCurrentCategory(), true);
        pkPlayer->Experience = 1.0f;
    }
    RaceType = STAGE_CHAMPIONSHIP_RACE;
    SetStartOrder();
    GetCurrentProfile().TakeFromLocalPlayer();
    AdvanceRaceStage(iRunKind);
    RequestLoadingScreen();
    for (int n = 0; n < ATTRACT_KARTS_PER_RUN && m_iAttractKarts < MAX_KARTS; ++n) {
        pkMenu->AddAIPilot(m_iAttractKarts);
        ++m_iAttractKarts;
    }
    SetStartOrder();
    pkMenu->MakeColoursUnique();
    pkMenu->MakeNumbersUnique();
    // The loading screen loads this circuit on its next frame.
    AddDemoCircuit(CrtRand() % TRACK_COUNT);
    CSoloGameType::ApplyRaceLevels();
}

void CMainMenuGameType::ProcessRaceResults()
{
    m_bRunStarted = false;
    if (!EndRaceNormaly)
        return;
    UpdateAIQualifyingTimes(*m_pkResults);
    if (CGame* pkGame = GetGame())
        if (CGameDescription* pkDescription = pkGame->GetDescription())
            if (++pkDescription->CurrentCircuit >= pkDescription->CircuitCount())
                pkDescription->CurrentCircuit = 0;
    EndRaceNormaly = false;
}

void CMainMenuGameType::ShowCareerMenu()
{
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->RequestScript("menu_principal.txt", "container_menu_principal", false);
}
