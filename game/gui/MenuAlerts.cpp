// The alert popup, the answers to its questions, and list rows added in code.
#include <cstdio>
#include <string>

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CurrentGame.h"
#include "game/gui/ActionAnimableImage.h"
#include "game/gui/Button.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/MenuButton.h"
#include "game/io/CSoundDriver.h"
#include "game/shell/CareerLink.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/MenuServices.h"
#include "game/shell/RendererLock.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32Debug.h"

namespace {

constexpr const char* POPUP = "alert_container";
constexpr const char* POPUP_BACKGROUND = "data/menus/i_bg_principal_640_0.nif";
constexpr const char* POPUP_BOX = "data/menus/i_carre_pop_up.nif";
constexpr const char* LINE_NAMES[3] = {"alert_text", "alert_text2", "alert_text3"};
constexpr const char* BACK = "alert_back_button";
constexpr const char* YES = "alert_yes_button";
constexpr const char* NO = "alert_no_button";
constexpr const char* CONTINUE = "alert_continuer_button";
constexpr const char* CANCEL = "alert_annuler_button";
constexpr int KIND_BUZZER = 0x1000;
constexpr const char* LOBBY_SCRIPT = "menu_multijoueur_championnat.txt";
constexpr const char* LOBBY = "container_mp_champ_menu_principal";
constexpr int GAME_TYPE_ARCADE = 1;
// The alert lines' size, and the widest line the popup's box holds (its width less a
// margin on each side).
constexpr float LINE_RATIO = 0.26f;
constexpr float LINE_WIDTH_MAX = 0.54f;
// Texts of the file-trouble alert: first and last line by kind.
constexpr int STRING_SET_ASIDE = 290;
constexpr int STRING_KEPT_AS = 291;
constexpr int STRING_NOT_KEPT = 292;
constexpr int STRING_NOT_LOADED = 293;
constexpr int STRING_LEFT_AS_IT_IS = 294;
constexpr int STRING_NOT_SAVED = 295;
constexpr int STRING_KEEPS_BEFORE = 296;

// The saved-game slot chosen by the last question.
int g_iSavedGameSlot = -1;
int g_iSavedGameCount = 0;

MenuButton* MakePopupButton(const char* pcName, float fX, float fY, int iReturn, int iString)
{
    auto* pkButton = new MenuButton;
    pkButton->SetName(pcName);
    pkButton->SetPosition(fX, fY, 0.5f);
    pkButton->SetReturnValue(iReturn);
    pkButton->SetLabelTexts(GetLocalString(iString), "");
    return pkButton;
}

Container* BuildPopup(int iKind)
{
    auto* pkPopup = new Container;
    pkPopup->SetName(POPUP);
    pkPopup->SetPosition(0.0f, 0.0f, 1.0f);
    pkPopup->SetSize(1.0f, 1.0f);
    pkPopup->SetBackgroundName(POPUP_BACKGROUND);

    auto* pkBox = new Button;
    pkBox->SetPosition(0.28f, 0.45f, 0.9f);
    pkBox->SetSize(0.6f, 0.3f);
    // The box's look, as a script gives it: a one-image animation.
    auto* pkImage = new ActionAnimableImage;
    pkImage->SetProperty("list", std::string("(\"") + POPUP_BOX + "\")");
    pkImage->SetParent(pkBox);
    pkImage->RunLoadedHook();
    if (ScriptProperty* pkStates = pkBox->FindProperty("state_normal"))
        static_cast<ScriptObjectList*>(pkStates->GetTarget())->Add(pkImage);
    else
        delete pkImage;
    std::vector<Control*> kChildren{pkBox};
    for (const char* pcLine : LINE_NAMES) {
        auto* pkLine = new FastFont("", 0.26f, NiRgba(0.0f, 0.66f, 1.0f, 1.0f), NiRgba(0.0f, 0.0f, 0.0f, 0.0f),
                                    NiRgba(0.0f, 0.0f, 0.0f, 0.0f), 0);
        pkLine->SetName(pcLine);
        kChildren.push_back(pkLine);
    }
    const bool bThreeButtons = (iKind & 0xFFF) == 4;
    kChildren.push_back(MakePopupButton(BACK, 0.53f, 0.47f, 0, 10));
    kChildren.push_back(MakePopupButton(YES, 0.34f, 0.47f, 1, 11));
    kChildren.push_back(MakePopupButton(NO, bThreeButtons ? 0.53f : 0.72f, 0.47f, 2, 12));
    kChildren.push_back(MakePopupButton(CONTINUE, 0.34f, 0.47f, 1, 13));
    kChildren.push_back(MakePopupButton(CANCEL, 0.72f, 0.47f, bThreeButtons ? 3 : 2, 14));
    for (Control* pkChild : kChildren) {
        pkChild->RunLoadedHook();
        pkChild->SetParent(pkPopup);
        pkPopup->AddChild(pkChild);
    }
    pkPopup->RunLoadedHook();
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkPopup->SetParent(pkScripts);
    pkScripts->AddChild(pkPopup);
    pkPopup->OnSceneLoaded();
    return pkPopup;
}

// The line, cut around a "..." when it is wider than the box.
std::string FitLine(const std::string& kText)
{
    return FastFont::FitToWidth(kText, LINE_RATIO, LINE_WIDTH_MAX, 0, true);
}

// The string with "%s" in it replaced by the name (the text is data: never a format).
std::string WithName(int iString, const std::string& kName)
{
    std::string kText = GetLocalString(iString);
    const size_t uiAt = kText.find("%s");
    if (uiAt != std::string::npos)
        kText.replace(uiAt, 2, kName);
    return kText;
}

int RosterSize()
{
    CMenuGame* pkGame = GetCurrentMenuGame();
    return pkGame ? pkGame->GetRosterSize() : 0;
}

void FinishRace(bool bCompleted)
{
    if (CGameType* pkType = GetCurrentGameType())
        pkType->FinishRace(bCompleted);
}

}  // namespace

int CurrentSaveKind()
{
    CGame* pkGame = GetCurrentGame();
    return pkGame && pkGame->IsGameType(GAME_TYPE_ARCADE) ? ICareerLink::SAVE_ARCADE : ICareerLink::SAVE_CHAMPIONSHIP;
}

int GetRememberedSavedGameSlot()
{
    return g_iSavedGameSlot;
}

void RememberSavedGameSlot(int iSlot)
{
    g_iSavedGameSlot = iSlot;
}

void SetSavedGameCount(int iCount)
{
    g_iSavedGameCount = iCount;
}

int GetSavedGameCount()
{
    return g_iSavedGameCount;
}

void ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2, const std::string& kText3)
{
    if ((iKind & 0xF000) == KIND_BUZZER)
        if (CSoundDriver* pkSound = CSoundDriver::GetInstance())
            pkSound->PlayBuzzer();
    // An answer given before the question is not an answer to it.
    if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
        pkDriver->SetReturnValue(-1);
    // Built here on the first question after a screen load (so its absence is no miss).
    auto* pkPopup = dynamic_cast<Container*>(GetGlobalScriptManager()->FindByName(POPUP));
    if (!pkPopup)
        pkPopup = BuildPopup(iKind);

    const std::string* apkTexts[3] = {&kText1, &kText2, &kText3};
    static const float s_afHeights[3] = {0.65f, 0.61f, 0.57f};
    for (int i = 0; i < 3; ++i) {
        if (auto* pkLine = FindMenuControl<FastFont>(LINE_NAMES[i])) {
            pkLine->SetText(apkTexts[i]->c_str());
            pkLine->SetPosition((1.0f - pkLine->GetTextWidth()) * 0.5f + 0.08f, s_afHeights[i], 0.5f);
        }
    }
    for (const char* pcName : {BACK, YES, NO, CONTINUE, CANCEL})
        if (auto* pkButton = FindMenuControl<MenuButton>(pcName))
            pkButton->HideAndDeactivate();
    std::vector<const char*> kShown;
    switch (iKind & 0xFFF) {
    case 0:
    case 3: kShown = {BACK}; break;
    case 1: kShown = {YES, NO}; break;
    case 2: kShown = {CONTINUE, CANCEL}; break;
    case 4: kShown = {YES, NO, CANCEL}; break;
    default: kShown = {BACK, YES, NO, CONTINUE, CANCEL}; break;
    }
    for (const char* pcName : kShown) {
        if (auto* pkButton = FindMenuControl<MenuButton>(pcName)) {
            pkButton->SetVisible(true);
            pkButton->ShowAndActivate();
        }
    }
    GetScreenManager()->SetRoot(pkPopup);
}

FastFont* AddListRow(const std::string& kList, const std::string& kText, int iKind)
{
    auto* pkList = FindMenuControl<List>(kList);
    if (!pkList)
        return nullptr;
    static const NiRgba s_akColours[3] = {
        NiRgba(0.99f, 0.61f, 0.0f, 1.0f), NiRgba(0.0f, 0.66f, 1.0f, 1.0f), NiRgba(1.0f, 1.0f, 1.0f, 1.0f)};
    const NiRgba& kInitial = s_akColours[iKind >= 0 && iKind < 3 ? iKind : 0];
    auto* pkRow = new FastFont(kText.empty() ? " " : kText.c_str(), List::ROW_RATIO, kInitial, NiRgba(1.0f, 1.0f, 0.0f, 1.0f),
                               NiRgba(0.0f, 0.66f, 1.0f, 1.0f), 0);
    pkList->ApplyColumns(pkRow);
    pkRow->RunLoadedHook();
    pkRow->OnSceneLoaded();
    pkRow->SetParent(pkList);
    pkList->AddChild(pkRow);
    pkList->Layout();
    return pkRow;
}

void CMenuDriver::ShowNoMoneyAlert()
{
    SetAlertCode(1001);
    ShowAlertPopup(KIND_BUZZER, GetLocalString(300), "", "");
}

void CMenuDriver::ShowWarningAlert()
{
    SetAlertCode(1004);
    ShowAlertPopup(KIND_BUZZER, GetLocalString(300), "", "");
}

void CMenuDriver::ShowContinueCancelAlert(int iCode)
{
    SetAlertCode(iCode);
    ShowAlertPopup(2, GetLocalString(350), GetLocalString(351), GetLocalString(352));
}

void CMenuDriver::ShowQueuedFileTrouble()
{
    if (m_iAlertCode != 0 || !m_kPendingScript.empty() || m_kCurrentScript == LOADING_SCRIPT)
        return;
    Container* pkShown = m_pkScreens->GetRoot();
    if (!pkShown)
        return;
    FileTroubleNote kNote;
    if (!TakeFileTrouble(kNote))
        return;
    if (std::string(pkShown->GetName()) != POPUP)
        m_kTroubleContainer = pkShown->GetName();
    std::string kFirst;
    std::string kLast;
    switch (kNote.eKind) {
    case FileTrouble::SET_ASIDE:
        kFirst = GetLocalString(STRING_SET_ASIDE);
        kLast = kNote.kKeptAs.empty() ? GetLocalString(STRING_NOT_KEPT) : WithName(STRING_KEPT_AS, kNote.kKeptAs);
        break;
    case FileTrouble::NOT_LOADED:
        kFirst = GetLocalString(STRING_NOT_LOADED);
        kLast = GetLocalString(STRING_LEFT_AS_IT_IS);
        break;
    case FileTrouble::NOT_SAVED:
        kFirst = GetLocalString(STRING_NOT_SAVED);
        kLast = GetLocalString(STRING_KEEPS_BEFORE);
        break;
    }
    OutputDebugStringA(("File trouble shown: " + kNote.kFile + "\n").c_str());
    SetAlertCode(FILE_TROUBLE_ALERT);
    ShowAlertPopup(KIND_BUZZER, FitLine(kFirst), FitLine("\"" + kNote.kFile + "\""), FitLine(kLast));
}

void CMenuDriver::HandleAlertAnswer()
{
    if (m_iAlertCode == 0)
        return;
    const int iAnswer = m_iReturnValue;
    m_iReturnValue = -1;
    if (m_iAlertCode == 3) {
        // Hosting: the lobby opens once the game has its first player.
        if (RosterSize() >= 1) {
            RequestScript(LOBBY_SCRIPT, LOBBY, false);
            m_iAlertCode = 0;
        }
        return;
    }
    if ((m_iAlertCode == 8 || m_iAlertCode == 9) && RosterSize() >= 1) {
        RequestScript(LOBBY_SCRIPT, LOBBY, false);
        m_iAlertCode = 0;
    }
    if (iAnswer == -1)
        return;
    const int iCode = m_iAlertCode;
    m_iAlertCode = 0;
    ISessionLink* pkSession = GetSessionLink();
    ICareerLink* pkCareer = GetCareerLink();
    // No saved game is touched without a chosen row.
    const int iSlot = g_iSavedGameSlot;
    const bool bSlot = iSlot >= 0;
    switch (iCode) {
    case 1: AnswerDeleteProfile(iAnswer); break;
    case 2: AnswerLeaveLobby(iAnswer); break;
    case 4: RequestScript("menu_multijoueur.txt", "container_multijoueur_create_game", false); break;
    case 5:
        RequestScript("menu_multijoueur_select_server.txt", "container_multijoueur_select_server", false);
        break;
    case 6: ShowContainer(NEW_PROFILE_CONTAINER); break;
    case 7: ShowContainer(BASE_CONTAINER); break;
    case 8:
        if (pkSession)
            pkSession->Restart();
        ShowContainer("container_multijoueur_select_server");
        break;
    case 9:
        if (pkSession)
            pkSession->Restart();
        ShowContainer("container_multijoueur_specify_server");
        break;
    case 10: ShowContainer("container_multijoueur_select_server"); break;
    case 11: ShowContainer("container_multijoueur_specify_server"); break;
    case 12: RequestScript(MAIN_SCRIPT, MAIN_MENU_CONTAINER, false); break;
    case 13: ShowContainer("container_option_audio"); break;
    case 1000: RequestScript("menu_carriere_config_kart.txt", "container_carriere_config_kart", false); break;
    case 1001: RequestScript("menu_carriere_course_amateur.txt", "container_carriere_course_amateur", false); break;
    case 1002:
    case 1003:
    case 1005:
        if (iAnswer == 1) {
            FinishRace(true);
        } else {
            if (iCode == 1002)
                RequestScript("menu_carriere_course_amateur.txt", "container_carriere_course_amateur", false);
            else if (iCode == 1003)
                RequestScript("menu_carriere.txt", "container_carriere_championnat", false);
            else
                RequestScript("menu_arcade_championnat.txt", "container_arcade_championnat", false);
            FinishRace(false);
        }
        break;
    case 1004: RequestScript("menu_carriere.txt", "container_carriere_championnat", false); break;
    case 1200:
        if (iAnswer == 1) {
            RequestScript(MAIN_SCRIPT, "container_general_sauver_charger", false);
            m_bAfterSave = true;
        } else if (iAnswer == 2) {
            RequestScript(MAIN_SCRIPT, MAIN_MENU_CONTAINER, false);
        } else if (iAnswer == 3) {
            ReloadCurrentScript();
        }
        break;
    case 1201:
        if (iAnswer == 1 && bSlot && pkCareer)
            pkCareer->LoadSavedGame(CurrentSaveKind(), iSlot);
        else
            ReloadCurrentScript();
        break;
    case 1202:
        if (iAnswer == 1 && bSlot) {
            if (pkCareer)
                pkCareer->SaveGame(CurrentSaveKind(), iSlot);
            if (m_bAfterSave)
                RequestScript(MAIN_SCRIPT, MAIN_MENU_CONTAINER, false);
            else
                RequestPreviousScript();
        } else {
            ReloadCurrentScript();
        }
        break;
    case 1203:
        ReloadCurrentScript();
        if (iAnswer == 1 && bSlot && pkCareer)
            pkCareer->DeleteSavedGame(CurrentSaveKind(), iSlot);
        break;
    case 1204: ReloadCurrentScript(); break;
    case 1205:
        if (pkCareer) {
            if (iAnswer == 1)
                pkCareer->SellSelectedPart();
            pkCareer->MarkSaleAnswered();
        }
        ReloadCurrentScript();
        break;
    case 1300:
        m_pkScreens->FadeOut();
        RequestQuit();
        break;
    case FILE_TROUBLE_ALERT:
        // Back to the screen the alert covered (the next note, if any, follows next frame).
        if (auto* pkScreen = FindMenuControl<Container>(m_kTroubleContainer)) {
            CRendererLock kLock;
            m_pkScreens->SetRoot(pkScreen);
            m_pkRoot = pkScreen;
        } else {
            ReloadCurrentScript();
        }
        break;
    default: break;
    }
}
