// The profile and saved-game screens' operations.
#include <string>

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CurrentGame.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/List.h"
#include "game/gui/TextBox.h"
#include "game/shell/CareerLink.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/StringTable.h"

namespace {

constexpr const char* NAME_BOX = "sp_player_name";
constexpr const char* PROFILE_LIST = "PilotList";
constexpr const char* SAVE_LIST = "general_charger_sauver_list";
constexpr const char* LOAD_LIST = "charger_list";
constexpr int KIND_BUZZER = 0x1000;
constexpr int STRING_FORBIDDEN = 2;
constexpr int RESULT_EXISTS = 183;
constexpr int RESULT_EXISTS_TOO = 80;

int SelectedRow(const char* pcList)
{
    auto* pkList = FindMenuControl<List>(pcList);
    return pkList ? pkList->GetSelectedIndex() : -1;
}

// The profile names as the profile list shows them.
const std::vector<std::string>* ProfileNames()
{
    CMenuGame* pkGame = GetCurrentMenuGame();
    return pkGame ? &pkGame->ProfileNames() : nullptr;
}

// Switches to a container of the loaded screen with the fade; the current container
// becomes the previous one.
void SwitchTo(CMenuDriver& rkDriver, const char* pcContainer)
{
    auto* pkContainer = FindMenuControl<Container>(pcContainer);
    if (!pkContainer)
        return;
    GetScreenManager()->FadeOut();
    rkDriver.ShowContainer(pcContainer);
    GetScreenManager()->FadeIn();
}

}  // namespace

namespace {

// The setting the next start loads its profile by.
void RememberLastProfile(const std::string& kName)
{
    if (ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty(CMenuDriver::LAST_PROFILE_SETTING))
        if (pkSetting->GetType() == SCRIPT_STRING)
            *static_cast<std::string*>(pkSetting->GetTarget()) = kName;
}

}  // namespace

bool IsAcceptableProfileName(const std::string& kName)
{
    const std::string kForbidden = GetLocalString(STRING_FORBIDDEN);
    bool bHasCharacter = false;
    for (char c : kName) {
        if (kForbidden.find(c) != std::string::npos)
            return false;
        if (c != ' ')
            bHasCharacter = true;
    }
    // The name becomes a file name: one plain name whatever the string table holds.
    return bHasCharacter && IsValidProfileName(kName);
}

void CMenuDriver::AcceptNewProfile()
{
    auto* pkBox = FindMenuControl<TextBox>(NAME_BOX);
    const std::string kName = pkBox ? pkBox->TakeText() : std::string();
    if (IsAcceptableProfileName(kName)) {
        const int iResult = CreateProfile(kName);
        if (iResult == 0) {
            SwitchTo(*this, MAIN_MENU_CONTAINER);
            return;
        }
        if (iResult == RESULT_EXISTS || iResult == RESULT_EXISTS_TOO) {
            SetAlertCode(6);
            ShowAlertPopup(KIND_BUZZER, GetLocalString(3), GetLocalString(4), "");
            return;
        }
    }
    SetAlertCode(6);
    ShowAlertPopup(0, GetLocalString(5), GetLocalString(4), "");
}

void CMenuDriver::LoadSelectedProfile()
{
    const int iRow = SelectedRow(PROFILE_LIST);
    const std::vector<std::string>* pkNames = ProfileNames();
    if (iRow < 0 || !pkNames || iRow >= static_cast<int>(pkNames->size()))
        return;
    const std::string kName = (*pkNames)[static_cast<size_t>(iRow)];
    LoadProfile(kName);
    RememberLastProfile(kName);
    SwitchTo(*this, MAIN_MENU_CONTAINER);
}

void CMenuDriver::AskDeleteProfile()
{
    const int iRow = SelectedRow(PROFILE_LIST);
    const std::vector<std::string>* pkNames = ProfileNames();
    if (iRow < 0 || !pkNames || iRow >= static_cast<int>(pkNames->size()))
        return;
    m_iRememberedIndex = iRow;
    SetAlertCode(1);
    ShowAlertPopup(1, GetLocalString(20),
                   GetLocalString(21) + " '" + (*pkNames)[static_cast<size_t>(iRow)] + "' " + GetLocalString(24), "");
}

void CMenuDriver::AnswerDeleteProfile(int iAnswer)
{
    if (iAnswer == 2) {
        ShowContainer(BASE_CONTAINER);
        return;
    }
    if (DeleteProfile(m_iRememberedIndex)) {
        if (CMenuGame* pkGame = GetCurrentMenuGame())
            pkGame->ListProfiles();
        ShowContainer(BASE_CONTAINER);
        return;
    }
    SetAlertCode(7);
    ShowAlertPopup(KIND_BUZZER, GetLocalString(22), GetLocalString(23), "");
}

void CMenuDriver::LoadSelectedGame(const std::string& kList)
{
    const int iRow = SelectedRow(kList.c_str());
    if (iRow < 0)
        return;
    RememberSavedGameSlot(iRow);
    CGameType* pkType = GetCurrentGameType();
    if (pkType && pkType->Unsaved) {
        SetAlertCode(1201);
        ShowAlertPopup(1, GetLocalString(280), GetLocalString(281), "");
        return;
    }
    if (ICareerLink* pkCareer = GetCareerLink())
        pkCareer->LoadSavedGame(CurrentSaveKind(), iRow);
}

void CMenuDriver::SaveSelectedGame()
{
    const int iRow = SelectedRow(SAVE_LIST);
    if (iRow < 0)
        return;
    if (iRow != GetSavedGameCount()) {
        RememberSavedGameSlot(iRow);
        SetAlertCode(1202);
        ShowAlertPopup(1, GetLocalString(282), "", "");
        return;
    }
    if (ICareerLink* pkCareer = GetCareerLink())
        pkCareer->SaveGame(CurrentSaveKind(), -1);
    if (m_bAfterSave)
        RequestScript(MAIN_SCRIPT, MAIN_MENU_CONTAINER, false);
    else
        RequestPreviousScript();
}

void CMenuDriver::AskDeleteSavedGame(bool bSaveList)
{
    const int iRow = SelectedRow(bSaveList ? SAVE_LIST : LOAD_LIST);
    if (iRow < 0)
        return;
    // The save list's new-save row is no saved game.
    if (bSaveList && iRow >= GetSavedGameCount())
        return;
    RememberSavedGameSlot(iRow);
    m_iRememberedIndex = iRow;
    SetAlertCode(1203);
    ShowAlertPopup(1, GetLocalString(284) + GetLocalString(285), "", "");
}
