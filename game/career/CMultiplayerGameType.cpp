// CMultiplayerGameType: the networked game's runs, results, grid and menus.
#include "game/career/CMultiplayerGameType.h"

#include "game/career/CGame.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/SessionLink.h"
#include "platform/win32/Crt.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* SELECT_SERVER_SCRIPT = "menu_multijoueur_select_server.txt";
constexpr const char* SELECT_SERVER_CONTAINER = "container_multijoueur_select_server";
constexpr const char* STANDINGS_SCRIPT = "menu_multijoueur_championnat.txt";
constexpr const char* STANDINGS_CONTAINER = "container_multi_classement";

int NetworkRole()
{
    CDriverSet* pkDrivers = CGameRoot::GetCurrentDriverSet();
    return pkDrivers ? pkDrivers->GetNetworkRole() : 0;
}

} // namespace

CMultiplayerGameType::CMultiplayerGameType() : CGameType(true)
{
    RaceType = STAGE_CHAMPIONSHIP_RACE;
}

void CMultiplayerGameType::StartRun(int iRunKind, bool bKeepStage)
{
    if (!bKeepStage)
        AdvanceRaceStage(iRunKind);
    if (KartRecord* pkPlayer = GetKartRecord(0))
        pkPlayer->FitParts(GetCurrentCategory(), true);
    RequestLoadingScreen();
    ApplyRaceLevels();
}

void CMultiplayerGameType::ProcessRaceResults()
{
    CMenuGame* pkMenu = GetMenuGame();
    if (EndRaceNormaly && m_pkResults && pkMenu && pkMenu->GetRosterSize() > 0) {
        // The players still in the game close up over those who left; the karts of those
        // who left follow them, in their order, so that every kart keeps one place.
        std::uint8_t* pucOrder = m_pkResults->m_aucOrder;
        std::stable_partition(pucOrder, pucOrder + MAX_KARTS, [&](std::uint8_t ucKart) {
            return ucKart < MAX_KARTS && pkMenu->FindEntry(ucKart) != nullptr;
        });
    }
    CGameType::ProcessRaceResults();
    CGame* pkGame = GetGame();
    if (CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr)
        if (pkDescription->CurrentCircuit >= pkDescription->CircuitCount())
            pkDescription->CurrentCircuit = 0;
}

void CMultiplayerGameType::SetStartOrder()
{
    CGame* pkGame = GetGame();
    if (!pkGame || !pkGame->GetDescription())
        return;
    const int iCount = RosterSize();
    std::vector<int> kPositions;
    for (int i = 0; i < iCount; ++i)
        kPositions.push_back(i);
    for (int i = 0; i < iCount; ++i) {
        const std::size_t uiDrawn = static_cast<std::size_t>(CrtRand()) % kPositions.size();
        pkGame->GetDescription()->Ranking[kPositions[uiDrawn]] = static_cast<std::uint8_t>(KartOfSlot(i));
        kPositions.erase(kPositions.begin() + static_cast<std::ptrdiff_t>(uiDrawn));
    }
}

void CMultiplayerGameType::ShowCareerMenu()
{
    ISessionLink* pkSession = GetSessionLink();
    if (NetworkRole() != 0) {
        ShowMenu(STANDINGS_SCRIPT, STANDINGS_CONTAINER);
        if (pkSession)
            pkSession->ReturnToLobby();
    } else {
        ShowMenu(SELECT_SERVER_SCRIPT, SELECT_SERVER_CONTAINER);
        if (pkSession)
            pkSession->SetLocalPlayer();
    }
}

void CMultiplayerGameType::ShowAfterRaceMenu()
{
    if (RosterSize() > 0)
        CGameType::ShowAfterRaceMenu();
    else
        ShowMenu(SELECT_SERVER_SCRIPT, SELECT_SERVER_CONTAINER);
}
