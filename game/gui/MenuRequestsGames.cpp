// The requests of the game-type screens: career, saved games and back, arcade single race
// and championship, time trial, the ending movie, the attract race and the career shop.
// A request that needs a game type of one kind does nothing while the current game type is
// of another kind, or while there is none: the screens only offer it to its own game type,
// but a script number must never reach the operations of another one.
#include "game/gui/MenuGameHandlers.h"

#include "game/career/CArcadeGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CTimeTrialGameType.h"
#include "game/career/CurrentGame.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/MenuActions.h"
#include "game/io/CSoundDriver.h"
#include "game/shell/IGameContext.h"
#include "game/shell/StringTable.h"

namespace {

EndingMoviePlayer& MoviePlayerSlot()
{
    static EndingMoviePlayer s_kPlayer;
    return s_kPlayer;
}

constexpr const char* MAIN_SCRIPT = "menu_principal.txt";
constexpr const char* MAIN_CONTAINER = "container_menu_principal";
constexpr const char* LOAD_CONTAINER = "container_charger";
constexpr const char* ARCADE_SCRIPT = "menu_arcade.txt";
constexpr const char* ARCADE_CHAMPIONSHIP_SCRIPT = "menu_arcade_championnat.txt";
constexpr const char* TIME_TRIAL_SCRIPT = "menu_course_montre.txt";
constexpr const char* SAVE_LIST = "general_charger_sauver_list";
constexpr const char* LOAD_LIST = "charger_list";
// The question asked when leaving a game with unsaved progress.
constexpr int ALERT_LEAVE_UNSAVED = 1200;
constexpr int ALERT_KIND_YES_NO_CANCEL = 4;
constexpr int TEXT_LEAVE_UNSAVED_TITLE = 270;
constexpr int TEXT_LEAVE_UNSAVED = 271;

// Only a game with saved games of its own (an arcade championship, a career) has progress
// to lose by leaving: a time trial or a single race has no save to offer, so leaving them
// asks nothing (answering "save" would have written them as a championship).
bool HasProgressToSave(const CGameType* pkType)
{
    if (!pkType || !pkType->Unsaved)
        return false;
    if (pkType->IsCareerGame())
        return true;
    const auto* pkArcade = dynamic_cast<const CArcadeGameType*>(pkType);
    return pkArcade && !pkArcade->IsSingle() && !dynamic_cast<const CTimeTrialGameType*>(pkType);
}

void Screen(const char* pcScript, const char* pcContainer, bool bNoFade = false)
{
    if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
        pkDriver->RequestScript(pcScript, pcContainer, bNoFade);
}

CArcadeGameType* Arcade()
{
    return dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
}

CTimeTrialGameType* TimeTrial()
{
    return dynamic_cast<CTimeTrialGameType*>(GetCurrentGameType());
}

void NewGame(int iGameTypeCode)
{
    if (CMenuGame* pkGame = GetCurrentMenuGame())
        pkGame->NewGame(iGameTypeCode);
}

// The current game type (any kind) runs one of its runs, after an optional stage change.
void StartRun(int iRunKind, int iStage = -1)
{
    CGameType* pkType = GetCurrentGameType();
    if (!pkType)
        return;
    if (iStage >= 0)
        pkType->SetRaceStage(iStage);
    pkType->StartRun(iRunKind, false);
}

// Registers a request that needs the career.
void Career(int iRequest, void (*pfnRun)(CCareerGameType&, int))
{
    SetMenuRequestHandler(iRequest, [pfnRun](int n) {
        if (CCareerGameType* pkCareer = GetCareerGameType())
            pfnRun(*pkCareer, n);
    });
}

void Reload()
{
    if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
        pkDriver->ReloadCurrentScript();
}

void RegisterCareer()
{
    for (int n : {100, 101, 102, 1007, 1010})
        SetMenuRequestHandler(n, [](int) { StartRun(RUN_RACE); });
    for (int n : {1005, 1008})
        SetMenuRequestHandler(n, [](int) { StartRun(RUN_PRACTICE); });
    SetMenuRequestHandler(1006, [](int) { StartRun(RUN_QUALIFYING); });
    Career(1002, [](CCareerGameType&, int) {
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->StartCareer();
    });
    Career(1003, [](CCareerGameType& rkCareer, int) {
        if (!rkCareer.JoinAmateurEvent())
            if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
                pkDriver->ShowNoMoneyAlert();
    });
    Career(1004, [](CCareerGameType& rkCareer, int) { rkCareer.LeaveAmateurEvent(); });
    Career(1009, [](CCareerGameType& rkCareer, int) {
        if (rkCareer.CanAffordEntryFee())
            rkCareer.StartRun(RUN_QUALIFYING, false);
        else if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->ShowWarningAlert();
    });
    SetMenuRequestHandler(1011, [](int) { NewGame(GAME_CAREER); });
    Career(1012, [](CCareerGameType& rkCareer, int) {
        if (!rkCareer.ShowSponsorOffer())
            Screen("menu_carriere_commandite_bourse.txt", "container_carriere_bourses");
    });
    Career(1013, [](CCareerGameType& rkCareer, int) {
        rkCareer.ReturnAfterStandings();
        rkCareer.ShowPendingCategoryScreen();
    });
    Career(1014, [](CCareerGameType& rkCareer, int) {
        rkCareer.AddFiftyCash();
        Reload();
    });
    for (int n = 1015; n <= 1019; ++n)
        Career(n, [](CCareerGameType& rkCareer, int iRequest) {
            rkCareer.ToggleSponsor(iRequest - 1015);
            Reload();
        });
    Career(1020, [](CCareerGameType& rkCareer, int) { rkCareer.ToggleAutoWin(); });
    // The shop decodes the number itself; nothing else ever sees these numbers.
    SetMenuRequestRange(5000, 9999, [](int iRequest) {
        if (CCareerGameType* pkCareer = GetCareerGameType())
            pkCareer->HandleShopRequest(iRequest);
    });
}

void RegisterSavedGames()
{
    for (int n : {1200, 1209})
        SetMenuRequestHandler(n, [](int) {
            CGameType* pkType = GetCurrentGameType();
            CMenuDriver* pkDriver = CMenuDriver::GetInstance();
            if (HasProgressToSave(pkType) && pkDriver) {
                pkDriver->SetAlertCode(ALERT_LEAVE_UNSAVED);
                ShowAlertPopup(ALERT_KIND_YES_NO_CANCEL, GetLocalString(TEXT_LEAVE_UNSAVED_TITLE),
                               GetLocalString(TEXT_LEAVE_UNSAVED), "");
                return;
            }
            Screen(MAIN_SCRIPT, MAIN_CONTAINER);
        });
    SetMenuRequestHandler(1202, [](int) {
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->LoadSelectedGame(SAVE_LIST);
    });
    SetMenuRequestHandler(1203, [](int) {
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->SaveSelectedGame();
    });
    SetMenuRequestHandler(1204, [](int) {
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->AskDeleteSavedGame(true);
    });
    for (int n : {1205, 1206})
        SetMenuRequestHandler(n, [](int) {
            if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
                pkDriver->RequestPreviousScript();
        });
    SetMenuRequestHandler(1207, [](int) {
        if (CGameType* pkType = GetCurrentGameType())
            pkType->ShowPreviousMenu();
    });
    SetMenuRequestHandler(1208, [](int) {
        if (CGameType* pkType = GetCurrentGameType())
            pkType->ShowKartSetupMenu();
    });
    SetMenuRequestHandler(1210, [](int) {
        if (CArcadeGameType* pkArcade = Arcade()) {
            pkArcade->ConfirmSettings();
            Screen(MAIN_SCRIPT, MAIN_CONTAINER);
        }
    });
    SetMenuRequestHandler(1211, [](int) {
        NewGame(GAME_ARCADE_SINGLE);
        Screen(MAIN_SCRIPT, LOAD_CONTAINER);
    });
    SetMenuRequestHandler(1212, [](int) {
        NewGame(GAME_CAREER);
        Screen(MAIN_SCRIPT, LOAD_CONTAINER);
    });
    SetMenuRequestHandler(1213, [](int) {
        if (CGameType* pkType = GetCurrentGameType())
            pkType->Unsaved = false;
        CGame* pkGame = GetCurrentGame();
        if (pkGame && pkGame->IsGameType(GAME_ARCADE_SINGLE))
            if (CArcadeGameType* pkArcade = Arcade())
                pkArcade->StartChampionship(true);
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->LoadSelectedGame(LOAD_LIST);
    });
    SetMenuRequestHandler(1214, [](int) {
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->AskDeleteSavedGame(false);
    });
}

// Registers a request that needs an arcade game (the time trial is one).
void ArcadeRequest(int iRequest, void (*pfnRun)(CArcadeGameType&, int))
{
    SetMenuRequestHandler(iRequest, [pfnRun](int n) {
        if (CArcadeGameType* pkArcade = Arcade())
            pfnRun(*pkArcade, n);
    });
}

void RegisterArcade()
{
    ArcadeRequest(2000, [](CArcadeGameType& rkArcade, int) { rkArcade.AdjustLaps(+1); });
    ArcadeRequest(2001, [](CArcadeGameType& rkArcade, int) { rkArcade.AdjustLaps(-1); });
    ArcadeRequest(2002, [](CArcadeGameType& rkArcade, int) { rkArcade.AdjustKartCount(-1); });
    ArcadeRequest(2003, [](CArcadeGameType& rkArcade, int) { rkArcade.AdjustKartCount(+1); });
    for (int n = 2004; n <= 2007; ++n)
        ArcadeRequest(n, [](CArcadeGameType& rkArcade, int iRequest) { rkArcade.SetWeather(iRequest - 2004); });
    SetMenuRequestHandler(2008, [](int) {
        NewGame(GAME_ARCADE_SINGLE);
        Screen(ARCADE_SCRIPT, "container_arcade_course_simple");
    });
    for (int n = 2009; n <= 2011; ++n)
        ArcadeRequest(n, [](CArcadeGameType& rkArcade, int iRequest) { rkArcade.SetClass(iRequest - 2009); });
    // The start of a single race or a time trial: the race stage, so that the run has its
    // countdown, its recording and its after-race screen.
    SetMenuRequestHandler(2012, [](int) { StartRun(RUN_RACE, STAGE_CHAMPIONSHIP_RACE); });
    SetMenuRequestHandler(2013, [](int) { StartRun(RUN_QUALIFYING, STAGE_CHAMPIONSHIP_QUALIFYING); });
    SetMenuRequestHandler(2014, [](int) {
        NewGame(GAME_ARCADE_CHAMPIONSHIP);
        Screen(ARCADE_SCRIPT, "container_arcade_championnat_selection", true);
    });
    SetMenuRequestHandler(2015, [](int) { StartRun(RUN_PRACTICE, STAGE_CHAMPIONSHIP_PRACTICE); });
    for (int n : {2016, 2017})
        ArcadeRequest(n, [](CArcadeGameType& rkArcade, int) {
            rkArcade.ConfirmSettings();
            Screen(ARCADE_SCRIPT, "container_arcade_championnat", true);
        });
    ArcadeRequest(2018, [](CArcadeGameType& rkArcade, int) {
        rkArcade.ConfirmSettings();
        Screen(ARCADE_SCRIPT, "container_arcade_course_simple", true);
    });
    ArcadeRequest(2019, [](CArcadeGameType& rkArcade, int) {
        rkArcade.ConfirmSettings();
        Screen(ARCADE_CHAMPIONSHIP_SCRIPT, "container_arcade_championnat", true);
    });
    ArcadeRequest(2020, [](CArcadeGameType& rkArcade, int) {
        rkArcade.ConfirmSettings();
        Screen(ARCADE_CHAMPIONSHIP_SCRIPT, "container_championnat_classement_general", true);
    });
    ArcadeRequest(2021, [](CArcadeGameType& rkArcade, int) {
        rkArcade.StartChampionship(false);
        Screen(ARCADE_CHAMPIONSHIP_SCRIPT, "container_arcade_championnat", true);
    });
}

void RegisterTimeTrial()
{
    SetMenuRequestHandler(3000, [](int) {
        NewGame(GAME_TIME_TRIAL);
        Screen(TIME_TRIAL_SCRIPT, "container_course_montre_menu_principal");
    });
    for (int n = 3001; n <= 3003; ++n)
        SetMenuRequestHandler(n, [](int iRequest) {
            if (CTimeTrialGameType* pkTrial = TimeTrial())
                pkTrial->FillBestTimesList(iRequest - 3001);
        });
    ArcadeRequest(3004, [](CArcadeGameType& rkArcade, int) {
        rkArcade.ConfirmSettings();
        Screen(TIME_TRIAL_SCRIPT, "container_course_montre_menu_principal", true);
    });
    ArcadeRequest(3005, [](CArcadeGameType& rkArcade, int) {
        rkArcade.ConfirmSettings();
        Screen(TIME_TRIAL_SCRIPT, "container_course_montre_meilleur_temps", true);
    });
    for (int n : {3006, 3007})
        SetMenuRequestHandler(n, [](int iRequest) {
            if (CTimeTrialGameType* pkTrial = TimeTrial())
                pkTrial->GhostKart = iRequest == 3006;
        });
}

// The ending movie, in a career only; the main menu follows either way.
void PlayEndingMovie()
{
    CGameType* pkType = GetCurrentGameType();
    const bool bCareer = pkType && pkType->IsCareerGame();
    if (bCareer) {
        GetScreenManager()->FadeOut();
        CMenuDriver* pkDriver = CMenuDriver::GetInstance();
        if (Container* pkRoot = pkDriver ? pkDriver->GetRoot() : nullptr)
            pkRoot->Hide();
        CSoundDriver* pkSound = CSoundDriver::GetInstance();
        if (pkSound)
            pkSound->StopMusic();
        IGameContext* pkContext = GetGameContext();
        const std::string kPath = (pkContext ? pkContext->GetMoviesFolder() : std::string()) + ENDING_MOVIE;
        if (MoviePlayerSlot())
            MoviePlayerSlot()(kPath);
        if (pkSound)
            pkSound->PlayMenuMusic();
    }
    Screen(MAIN_SCRIPT, MAIN_CONTAINER, bCareer);
}

}  // namespace

void SetEndingMoviePlayer(EndingMoviePlayer kPlayer)
{
    MoviePlayerSlot() = std::move(kPlayer);
}

void RegisterGameMenuRequests()
{
    RegisterCareer();
    RegisterSavedGames();
    RegisterArcade();
    RegisterTimeTrial();
    SetMenuRequestHandler(4000, [](int) { PlayEndingMovie(); });
    // The attract race behind the main menu (and the credits).
    SetMenuRequestHandler(4999, [](int) {
        NewGame(GAME_MAIN_MENU);
        StartRun(RUN_RACE);
    });
}
