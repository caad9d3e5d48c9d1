// The idle handlers of the game-type screens: kart set-up, the career screens, the arcade
// and time-trial set-ups and standings, the season-end screens, the save and load lists and
// the batch run. A handler sets its screen up on its first run after the screen is shown
// (through the game type's display operations) and polls what must stay live every frame.
// A career or arcade screen shown under another game type (or none) does nothing.
#include "game/gui/MenuGameHandlers.h"

#include <algorithm>
#include <cstdio>

#include "game/career/CArcadeGameType.h"
#include "game/career/CBatchGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTimeTrialGameType.h"
#include "game/career/CurrentGame.h"
#include "game/gui/ActionRotate3DObject.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuButton.h"
#include "game/gui/OptionWidgets.h"
#include "game/gui/TextBox.h"
#include "game/scene/CMenuKartModels.h"
#include "game/shell/CareerLink.h"
#include "game/shell/GameLinks.h"
#include "game/shell/StringTable.h"

namespace {

// The batch start screen waits this many frames before it acts; the statistics screen
// starts the next run after this many.
constexpr int BATCH_START_FRAMES = 25;
constexpr int BATCH_STATS_FRAMES = 350;
constexpr int TEXT_NEW_SAVE = 707;
constexpr int TEXT_SAME_CLASS = 520;
constexpr const char* PILOT_ANIMATION = "data/kart/ph_100cc_menu1.kf";
constexpr float PILOT_ANIMATION_FRAMES = 60.0f;

int g_iBatchStartCounter = 0;
int g_iBatchStatsCounter = 0;
ActionIdleManager* g_pkKartNumberOwner = nullptr;

// True on the set-up run (and marks it done).
bool SetUpRun(ActionIdleManager& rkManager)
{
    if (rkManager.IsSetUp())
        return false;
    rkManager.MarkSetUp();
    return true;
}

CArcadeGameType* Arcade()
{
    return dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
}

CTimeTrialGameType* TimeTrial()
{
    return dynamic_cast<CTimeTrialGameType*>(GetCurrentGameType());
}

int CurrentCategory()
{
    CGame* pkGame = GetCurrentGame();
    const CircuitInstance* pkCircuit = pkGame ? pkGame->GetCurrentCircuit() : nullptr;
    return pkCircuit ? std::clamp(pkCircuit->KartCategory, 0, 2) : 0;
}

void Activate(const char* pcControl, bool bOn)
{
    if (BaseGUI* pkControl = FindMenuControl<BaseGUI>(pcControl))
        pkControl->SetActivated(bOn);
}

void SetText(const char* pcControl, const std::string& kText)
{
    SetControlText(pcControl, kText);
}

// Registers a handler that needs the career.
void CareerScreen(int iMenu, void (*pfnRun)(CCareerGameType&, ActionIdleManager&))
{
    SetIdleHandler(iMenu, [pfnRun](ActionIdleManager& rkManager) {
        if (CCareerGameType* pkCareer = GetCareerGameType())
            pfnRun(*pkCareer, rkManager);
    });
}

// Registers a handler that needs any game type.
void GameTypeScreen(int iMenu, void (*pfnRun)(CGameType&, ActionIdleManager&))
{
    SetIdleHandler(iMenu, [pfnRun](ActionIdleManager& rkManager) {
        if (CGameType* pkType = GetCurrentGameType())
            pfnRun(*pkType, rkManager);
    });
}

// The model view of a control's idle action.
ActionRotate3DObject* ModelViewOf(const char* pcControl)
{
    BaseGUI* pkControl = FindMenuControl<BaseGUI>(pcControl);
    return pkControl ? dynamic_cast<ActionRotate3DObject*>(pkControl->GetEventAction(BaseGUI::ON_IDLE)) : nullptr;
}

CMenuKartModels* MenuModels()
{
    CMenuDriver* pkDriver = CMenuDriver::GetInstance();
    IKartPreview* pkPreview = pkDriver ? pkDriver->GetKartPreview() : nullptr;
    return pkPreview ? pkPreview->GetModels() : nullptr;
}

void KartSetup(ActionIdleManager& rkManager)
{
    if (!SetUpRun(rkManager))
        return;
    CGame* pkGame = GetCurrentGame();
    CPilotProfile* pkPlayer = pkGame ? pkGame->LocalPlayerEntry() : nullptr;
    if (TextBox* pkNumber = FindMenuControl<TextBox>("carriere_kart_number")) {
        pkNumber->SetChangeCallback(nullptr);
        pkNumber->AssignText(pkPlayer ? std::to_string(pkPlayer->KartNumber) : std::string());
        g_pkKartNumberOwner = &rkManager;
        pkNumber->SetChangeCallback(FilterKartNumberText);
    }
    SetText("his_name", GetCurrentProfile().UserName);
    const int iCategory = CurrentCategory();
    CMenuKartModels* pkModels = MenuModels();
    if (ActionRotate3DObject* pkPilot = ModelViewOf("carriere_perso_preview"))
        if (!pkPilot->GetModel() && pkModels) {
            pkPilot->SetModel(pkModels->GetModel(CMenuKartModels::PILOT));
            pkPilot->SetAnimation(PILOT_ANIMATION, true, PILOT_ANIMATION_FRAMES);
        }
    if (ActionRotate3DObject* pkKart = ModelViewOf("carriere_kart_preview"))
        if (!pkKart->GetModel() && pkModels)
            pkKart->SetModel(pkModels->GetModel(iCategory));
    if (CMenuDriver* pkDriver = CMenuDriver::GetInstance()) {
        pkDriver->RefreshPreviewKartSkin();
        pkDriver->RefreshPreviewKartNumber();
        if (!pkGame || !pkGame->IsGameType(GAME_CAREER))
            pkDriver->ShowPrebuiltKart();
    }
    SetText("carriere_font_class_config_initial", GetLocalString(TEXT_CLASS_100CC + iCategory));
}

// The rows of the saved games of the current game's kind (an arcade single race's file or the
// championship file).
std::vector<std::string> SavedGamesOfCurrentKind()
{
    ICareerLink* pkCareer = GetCareerLink();
    return pkCareer ? pkCareer->ListSavedGames(CurrentSaveKind()) : std::vector<std::string>();
}

// The save list offers every saved game of the game's kind, then a new save (selected).
void SaveList(ActionIdleManager& rkManager)
{
    if (SetUpRun(rkManager)) {
        if (List* pkList = FindMenuControl<List>("general_charger_sauver_list")) {
            pkList->Clear();
            const std::vector<std::string> kSaves = SavedGamesOfCurrentKind();
            for (const std::string& kSave : kSaves)
                AddListRow("general_charger_sauver_list", kSave, 0);
            AddListRow("general_charger_sauver_list", GetLocalString(TEXT_NEW_SAVE), 0);
            pkList->SelectRow(static_cast<int>(kSaves.size()));
            SetSavedGameCount(static_cast<int>(kSaves.size()));
        }
    }
    List* pkList = FindMenuControl<List>("general_charger_sauver_list");
    const bool bSavedRow = pkList && pkList->GetSelectedIndex() >= 0 &&
                           pkList->GetSelectedIndex() != GetSavedGameCount();
    Activate("general_charger_button", bSavedRow);
    Activate("general_effacer_button", bSavedRow);
}

void LoadList(ActionIdleManager& rkManager)
{
    if (SetUpRun(rkManager)) {
        if (List* pkList = FindMenuControl<List>("charger_list")) {
            pkList->Clear();
            const std::vector<std::string> kSaves = SavedGamesOfCurrentKind();
            for (const std::string& kSave : kSaves)
                AddListRow("charger_list", kSave, 0);
            if (!kSaves.empty())
                pkList->SelectRow(static_cast<int>(kSaves.size()) - 1);
        }
    }
    List* pkList = FindMenuControl<List>("charger_list");
    const bool bSelected = pkList && pkList->GetSelectedIndex() >= 0;
    Activate("charger_start", bSelected);
    Activate("effacer_start", bSelected);
}

void BatchStart(ActionIdleManager&)
{
    if (++g_iBatchStartCounter < BATCH_START_FRAMES)
        return;
    CBatchGameType* pkBatch = dynamic_cast<CBatchGameType*>(GetCurrentGameType());
    if (!pkBatch) {
        FindMenuObject("nada_batch_mode");
        if (CMenuGame* pkGame = GetCurrentMenuGame())
            pkGame->NewGame(GAME_BATCH);
        return;
    }
    pkBatch->ShowCareerMenu();
    g_iBatchStartCounter = 0;
}

void BatchStats(ActionIdleManager& rkManager)
{
    if (SetUpRun(rkManager))
        if (CBatchGameType* pkBatch = dynamic_cast<CBatchGameType*>(GetCurrentGameType())) {
            int iRun = 0;
            int iPasses = 0;
            pkBatch->GetProgress(iRun, iPasses);
            char acText[96];
            std::snprintf(acText, sizeof acText, "Current: # %d   Looped: %d times", iRun, iPasses);
            SetText("stats", acText);
        }
    if (++g_iBatchStatsCounter > BATCH_STATS_FRAMES - 1) {
        g_iBatchStatsCounter = 0;
        if (CGameType* pkType = GetCurrentGameType())
            pkType->StartRun(RUN_RACE, false);
    }
}

void RegisterCareerScreens()
{
    SetIdleHandler(1000, KartSetup);
    SetIdleHandler(1100, KartSetup);
    SetIdleHandler(1018, [](ActionIdleManager& rkManager) {
        CArcadeGameType* pkArcade = Arcade();
        if (!pkArcade)
            return;
        pkArcade->RebuildCircuitList(false);
        KartSetup(rkManager);
    });
    CareerScreen(1001, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
        if (SetUpRun(rkManager)) {
            rkCareer.FillAmateurEventList();
            rkCareer.ShowCashOnButton("carriere_course_amateur_montant_argent");
            rkCareer.ShowCategoryText("font_class_config_initial");
            rkCareer.ShowCircuitLabels("text_amateur_qualifie", "text_amateur_pos_qualifie");
        }
        rkCareer.ShowAmateurEventDetails(false);
    });
    CareerScreen(1002, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
        if (!SetUpRun(rkManager))
            return;
        rkCareer.SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
        rkCareer.FillCircuitList("carriere_champ_liste", "carriere_champ_map_preview_text",
                                 "carriere_champ_map_preview_comment", "carriere_champ_map_preview_button", true);
        rkCareer.ShowCashOnButton("carriere_montant_argent");
        rkCareer.ShowRaceEntryScreen();
        const CircuitInstance* pkCircuit = CGameType::GetCurrentCircuit();
        Activate("piton_career_qualifs", pkCircuit && !pkCircuit->Qualified);
        rkCareer.ShowCategoryText("font_class_config_initial");
        rkCareer.ShowStageTabs("piton_carriere_championnat", "piton_carriere_amateurs");
        rkCareer.ShowCircuitLabels("text_carriere_qualifie", "text_carriere_pos_qualifie");
    });
    CareerScreen(1003, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
        if (!SetUpRun(rkManager))
            return;
        rkCareer.ListPlayerSponsors();
        rkCareer.ShowCashOnButton("carriere_commanditaire_montant_argent");
        rkCareer.ShowCategoryText("carriere_commanditaire_classe");
        rkCareer.ShowStageTabs("piton_championnat_commandites", "piton_carriere_commanditaire_amateurs");
    });
    CareerScreen(1004, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
        if (!SetUpRun(rkManager))
            return;
        rkCareer.ShowCashOnButton("carriere_classement_montant_argent");
        rkCareer.ShowCategoryText("carriere_classement_classe");
        rkCareer.FillStandingsList("career_classement_list", false);
        rkCareer.ShowStageTabs("piton_championnat_classement", "piton_carriere_classement_amateurs");
    });
    CareerScreen(1005, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
        if (SetUpRun(rkManager))
            rkCareer.ShowRaceEarnings();
    });
    for (int iMenu : {1006, 1007})
        CareerScreen(iMenu, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
            if (SetUpRun(rkManager))
                rkCareer.ShowSponsorChange();
        });
    CareerScreen(1020, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
        if (SetUpRun(rkManager))
            rkCareer.FillCareerPartsList();
        else
            rkCareer.UpdateWorkshopSelection();
    });
    CareerScreen(1021, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
        if (SetUpRun(rkManager))
            rkCareer.ShowKartAdjustments();
    });
    CareerScreen(1022, [](CCareerGameType& rkCareer, ActionIdleManager& rkManager) {
        if (SetUpRun(rkManager))
            rkCareer.ShowPartsPurchase(0, false, true);
        else
            rkCareer.UpdatePartsPurchase();
    });
}

void RegisterSeasonScreens()
{
    GameTypeScreen(1008, [](CGameType& rkType, ActionIdleManager& rkManager) {
        if (!SetUpRun(rkManager))
            return;
        rkType.ShowRaceCategoryText("championship_nouvelle_classe");
        rkType.ShowFinalPosition("championship_nouvelle_position_finale", "championship_nouvelle_image_todo");
        rkType.ShowTrophy("change_trophy");
    });
    GameTypeScreen(1009, [](CGameType& rkType, ActionIdleManager& rkManager) {
        if (!SetUpRun(rkManager))
            return;
        SetText("string_same_cat", GetLocalString(TEXT_SAME_CLASS + GetStayFlag()));
        rkType.ShowRaceCategoryText("championship_meme_classe");
        rkType.ShowFinalPosition("championship_meme_position_finale", "championship_meme_image_todo");
    });
    GameTypeScreen(1010, [](CGameType& rkType, ActionIdleManager& rkManager) {
        if (!SetUpRun(rkManager))
            return;
        rkType.ShowRaceCategoryText("championship_stay250_classe");
        rkType.ShowFinalPosition("championship_stay250_position_finale", "championship_stay250_image_todo");
        rkType.ShowTrophy("stay250_trophy");
    });
    GameTypeScreen(1019, [](CGameType& rkType, ActionIdleManager& rkManager) {
        if (!SetUpRun(rkManager))
            return;
        rkType.ShowTrophy("champion_trophy");
        rkType.ShowRaceCategoryText("champion_final_classe");
    });
    GameTypeScreen(1011, [](CGameType& rkType, ActionIdleManager& rkManager) {
        if (SetUpRun(rkManager))
            rkType.ShowRaceCategoryText("carriere_classement_final_classe");
    });
    GameTypeScreen(1013, [](CGameType& rkType, ActionIdleManager& rkManager) {
        if (SetUpRun(rkManager))
            rkType.ShowFinalClassification();
    });
    GameTypeScreen(1014, [](CGameType& rkType, ActionIdleManager& rkManager) {
        if (SetUpRun(rkManager))
            rkType.FillRaceResultsList();
    });
}

void RegisterArcadeScreens()
{
    for (int iMenu : {10, 1015})
        SetIdleHandler(iMenu, [](ActionIdleManager& rkManager) {
            CArcadeGameType* pkArcade = Arcade();
            if (!pkArcade)
                return;
            if (SetUpRun(rkManager))
                pkArcade->InitScreen();
            pkArcade->OnCircuitListChanged(false);
        });
    SetIdleHandler(1016, [](ActionIdleManager& rkManager) {
        CArcadeGameType* pkArcade = Arcade();
        if (pkArcade && SetUpRun(rkManager))
            pkArcade->ShowChampionshipScreen();
    });
    SetIdleHandler(1017, [](ActionIdleManager& rkManager) {
        CArcadeGameType* pkArcade = Arcade();
        if (!pkArcade)
            return;
        if (CMenuGame* pkGame = GetCurrentMenuGame())
            pkGame->MakeNumbersUnique();
        if (SetUpRun(rkManager)) {
            pkArcade->ShowCategoryText("arcade_classement_classe");
            pkArcade->FillStandingsList("arcade_classement_list", false);
        }
    });
    SetIdleHandler(1101, [](ActionIdleManager& rkManager) {
        CTimeTrialGameType* pkTrial = TimeTrial();
        if (!pkTrial)
            return;
        if (SetUpRun(rkManager))
            pkTrial->InitScreen();
        SetOptionButtonPressed("fantome_oui", "check_voiture_fantome", pkTrial->GhostKart);
        SetOptionButtonPressed("fantome_non", "check_voiture_fantome", !pkTrial->GhostKart);
        pkTrial->OnCircuitListChanged(false);
    });
    SetIdleHandler(1102, [](ActionIdleManager& rkManager) {
        CTimeTrialGameType* pkTrial = TimeTrial();
        if (!pkTrial)
            return;
        if (SetUpRun(rkManager))
            pkTrial->FillBestTimesList(CurrentCategory());
        static constexpr const char* CLASS_BUTTONS[3] = {"course_best_100cc_button", "course_best_125cc_button",
                                                         "course_best_250cc_button"};
        for (int i = 0; i < 3; ++i)
            SetOptionButtonPressed(CLASS_BUTTONS[i], "classe_de_kart_cs", pkTrial->CurrentClass == i);
    });
}

}  // namespace

int GetBatchStartCounter() { return g_iBatchStartCounter; }
int GetBatchStatsCounter() { return g_iBatchStatsCounter; }

void ResetBatchCounters()
{
    g_iBatchStartCounter = 0;
    g_iBatchStatsCounter = 0;
}

ActionIdleManager* GetKartNumberFilterOwner()
{
    return g_pkKartNumberOwner;
}

void FilterKartNumberText(std::string& rkText)
{
    std::string kDigits;
    for (char c : rkText)
        if (c >= '0' && c <= '9' && kDigits.size() < 2)
            kDigits += c;
    rkText = kDigits;
    if (kDigits.empty())
        return;
    CGame* pkGame = GetCurrentGame();
    if (CPilotProfile* pkPlayer = pkGame ? pkGame->LocalPlayerEntry() : nullptr) {
        const int iNumber = std::stoi(kDigits);
        if (pkPlayer->KartNumber != iNumber) {
            pkPlayer->KartNumber = static_cast<std::uint8_t>(iNumber);
            if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
                pkDriver->RefreshPreviewKartNumber();
        }
    }
}

void RegisterGameIdleHandlers()
{
    RegisterCareerScreens();
    RegisterSeasonScreens();
    RegisterArcadeScreens();
    SetIdleHandler(1012, SaveList);
    SetIdleHandler(1023, LoadList);
    SetIdleHandler(1103, BatchStart);
    SetIdleHandler(1104, BatchStats);
}
