// Engine and scene headers come before the window layer's (its GDI macros clash with them).
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"

#include "game/program/tools/ProgramDrive.h"

#include "game/program/KartProgram.h"
#include "game/career/CArcadeGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/shell/CGameFlow.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"

namespace program_drive {

std::string MenuScreen()
{
    CScreenManager* pkScreens = GetScreenManager();
    Container* pkRoot = pkScreens ? pkScreens->GetRoot() : nullptr;
    return pkRoot ? pkRoot->GetName() : std::string();
}

bool SetUpSingleRace(const std::string& kStem, int iKarts, int iLaps, std::string& kError)
{
    int iSite = -1;
    bool bLong = false;
    for (int i = 0; i < TRACK_COUNT && iSite < 0; ++i) {
        const CTrackInfo* pkInfo = GetTrackInfo(i);
        if (kStem == pkInfo->ShortStem || kStem == pkInfo->LongStem) {
            iSite = i;
            bLong = kStem == pkInfo->LongStem;
        }
    }
    if (iSite < 0) {
        kError = "\"" + kStem + "\" is not a layout of the game's sites";
        return false;
    }
    int iClass = 0;
    for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
        if (GetTrackInfo(iSite)->InCategory[c])
            iClass = c;
    CMenuGame* pkGame = GetCurrentMenuGame();
    if (!pkGame) {
        kError = "the game is not in its menus";
        return false;
    }
    pkGame->NewGame(GAME_ARCADE_SINGLE);
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
    if (!pkArcade) {
        kError = "the game made no single race";
        return false;
    }
    pkArcade->InitScreen();
    pkArcade->SetClass(iClass);
    pkArcade->SetWeather(WEATHER_SUNNY);
    pkArcade->SelRace = -1;
    for (int iRow = 0; iRow < pkArcade->GetListRowCount(iClass); ++iRow)
        if (pkArcade->GetListSite(iClass, iRow) == iSite && iRow % 2 == (bLong ? 1 : 0))
            pkArcade->SelRace = iRow;
    pkArcade->GetSettings().TrackIndex = iSite;
    pkArcade->GetSettings().LongTrack = bLong ? 1 : 0;
    pkArcade->AdjustLaps(iLaps - pkArcade->GetSettings().Laps);
    pkArcade->AdjustKartCount(iKarts - pkArcade->NbPlayer);
    pkArcade->ConfirmSettings();
    pkArcade->SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    pkArcade->StartRun(RUN_RACE, false);
    return true;
}

void AskForRace()
{
    SetCurrentLoadingScreen(GetKartProgram().CreateLoadingScreen());
    if (CGameRoot* pkRoot = CGameRoot::GetCurrent())
        pkRoot->RequestRace();
}

CRaceMode* GetRaceMode()
{
    CGameRoot* pkRoot = CGameRoot::GetCurrent();
    auto* pkFlow = pkRoot ? dynamic_cast<CGameFlow*>(pkRoot->GetGameFlow()) : nullptr;
    return pkFlow ? dynamic_cast<CRaceMode*>(pkFlow->GetRaceMode()) : nullptr;
}

bool IsRacing()
{
    return GetCurrentRaceGame() != nullptr;
}

}  // namespace program_drive
