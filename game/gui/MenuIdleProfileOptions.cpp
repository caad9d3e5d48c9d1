// The screen handlers of the profile, options, multiplayer and loading screens. A handler
// sets its screen up on its first run after the screen is shown (filling lists, finding
// its controls) and then polls it every frame: it enables buttons by the selections and
// shows values that changed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/d3d/NiD3DRender.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CGameType.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/gui/BaseGUI.h"
#include "game/gui/CLoadingScreen.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuProfileOptions.h"
#include "game/gui/OptionWidgets.h"
#include "game/gui/TextBox.h"
#include "game/io/CGameSoundManager.h"
#include "game/io/CKartInputDriver.h"
#include "game/io/CSoundDriver.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/GameLinks.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/KeyNames.h"
#include "game/shell/MenuServices.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"

namespace {

constexpr int STRING_FORBIDDEN = 2;
constexpr int STRING_SHORT = 18;
constexpr int STRING_LONG = 19;
constexpr int STRING_UNBOUND = 60;
constexpr int STRING_NO_JOYSTICK = 76;
constexpr int STRING_BUTTON_BEFORE = 77;
constexpr int STRING_BUTTON_AFTER = 78;
constexpr int STRING_CLASS = 100;
constexpr int STRING_NO_SOUND = 890;
constexpr int KIND_BACK_BUZZER = 0x1000;
constexpr int GAME_TYPE_MULTIPLAYER = 3;
constexpr int JOIN_SEARCH_RUN = 9;
constexpr int SOUND_WARNING_RUN = 2;
constexpr int FULL_SERVER = 8;
constexpr float LOADING_STEP = 0.003f;
constexpr std::uint8_t LAST_JOYSTICK_BUTTON = 15;
constexpr int DIRECTION_STRING_OFFSET = 54;

bool g_bSoundWarningGiven = false;

// The handler's memory, made at the set-up run.
template <class T>
T& Memory(ActionIdleManager& rkManager)
{
    std::any& rkMemory = rkManager.GetMemory();
    if (!rkManager.IsSetUp() || !std::any_cast<T>(&rkMemory))
        rkMemory = T();
    return *std::any_cast<T>(&rkMemory);
}

template <class T>
T* Find(const char* pcName)
{
    return FindMenuControl<T>(pcName);
}

void Activate(const char* pcName, bool bOn)
{
    if (auto* pkControl = Find<BaseGUI>(pcName))
        pkControl->SetActivated(bOn);
}

int SelectedRow(const char* pcList)
{
    auto* pkList = Find<List>(pcList);
    return pkList ? pkList->GetSelectedIndex() : -1;
}

void ClearList(const char* pcList)
{
    if (auto* pkList = Find<List>(pcList))
        pkList->Clear();
}

void SelectRow(const char* pcList, int iRow)
{
    if (auto* pkList = Find<List>(pcList))
        pkList->SelectRow(iRow);
}

bool ReadSetting(const char* pcName, std::string& rkText)
{
    ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty(pcName);
    return pkSetting && pkSetting->GetVariableText(rkText);
}

int ReadIntSetting(const char* pcName, int iDefault)
{
    std::string kText;
    if (!ReadSetting(pcName, kText))
        return iDefault;
    if (kText == "true" || kText == "false")
        return kText == "true" ? 1 : 0;
    return std::atoi(kText.c_str());
}

CKartInputDriver* KartInput()
{
    CDriverSet* pkSet = CGameRoot::GetCurrentDriverSet();
    return pkSet ? dynamic_cast<CKartInputDriver*>(pkSet->Get(CDriverSet::INPUT)) : nullptr;
}

// A force-feedback button works only with a selected joystick that has force feedback.
void SetForceFeedbackButton(const char* pcName)
{
    CKartInputDriver* pkInput = KartInput();
    Activate(pcName, GetCurrentProfile().ActiveJoystick != -1 && pkInput && pkInput->HasForceFeedback());
}

CircuitInstance* CurrentCircuit()
{
    CGame* pkGame = GetCurrentGame();
    return pkGame ? pkGame->GetCurrentCircuit() : nullptr;
}

void ShowPreview(const char* pcButton, const CTrackInfo* pkTrack, bool bLong)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->SetImageTexture(pcButton, pkTrack ? std::string(pkTrack->MenuImage) + (bLong ? "_long.nif" : "_court.nif")
                                                   : std::string(EMPTY_PREVIEW));
}

// --- Profile list (0).

void ProfileList(ActionIdleManager& rkManager)
{
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        std::string kLast;
        ReadSetting(CMenuDriver::LAST_PROFILE_SETTING, kLast);
        ClearList("PilotList");
        std::vector<std::string> kNames;
        if (CMenuGame* pkGame = GetCurrentMenuGame()) {
            pkGame->ListProfiles();
            kNames = pkGame->ProfileNames();
        } else {
            kNames = ListProfileNames();
        }
        for (size_t i = 0; i < kNames.size(); ++i) {
            AddListRow("PilotList", List::RowField(kNames[i]), 0);
            if (kNames[i] == kLast)
                SelectRow("PilotList", static_cast<int>(i));
        }
    }
    const bool bChosen = SelectedRow("PilotList") >= 0;
    Activate("menu_sp_effacer", bChosen);
    Activate("menu_sp_charger", bChosen);
}

// --- New profile (1).

void NewProfile(ActionIdleManager& rkManager)
{
    auto* pkBox = Find<TextBox>("sp_player_name");
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        if (pkBox) {
            pkBox->SetFocus(true);
            pkBox->ClearText();
            pkBox->SetChangeCallback(FilterProfileName);
        }
    }
    if (!pkBox)
        return;
    const bool bEntered = pkBox->IsEntered();
    const std::string kName = pkBox->TakeText();
    Activate("menu_sp_nouveau_accepter", !kName.empty());
    if (bEntered && !kName.empty())
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->AcceptNewProfile();
}

// --- Graphics options (2).

void GraphicsOptions(ActionIdleManager& rkManager)
{
    if (rkManager.IsSetUp())
        return;
    rkManager.MarkSetUp();
    GetGraphicsOptionsPage().Initialise();
    SetForceFeedbackButton("button_feedback1");
}

// --- Video options (3).

struct VideoMemory {
    int iLastDevice = -1;
};

// The usable devices, in the order the device list shows them.
std::vector<const NiD3DDeviceRecord*> UsableDevices()
{
    std::vector<const NiD3DDeviceRecord*> kDevices;
    if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
        for (const NiD3DDeviceRecord& kRecord : pkDriver->GetDeviceList())
            if (kRecord.m_bHardware)
                kDevices.push_back(&kRecord);
    return kDevices;
}

void VideoOptions(ActionIdleManager& rkManager)
{
    VideoMemory& rkMemory = Memory<VideoMemory>(rkManager);
    const std::vector<const NiD3DDeviceRecord*> kDevices = UsableDevices();
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        ClearList("device_list");
        // A name wider than the row ends in "..." rather than in a cut letter.
        const auto* pkList = FindMenuControl<List>("device_list");
        for (const NiD3DDeviceRecord* pkDevice : kDevices) {
            const std::string kName = List::RowField(pkDevice->m_kName);
            AddListRow("device_list",
                       pkList ? FastFont::FitToWidth(kName, List::ROW_RATIO, pkList->GetRowTextWidth(), 0, false) : kName,
                       0);
        }
        const int iDevice = ReadIntSetting("Render.Device", -1);
        SelectRow("device_list", iDevice < 0 ? 0 : iDevice);
        rkMemory.iLastDevice = -1;
        SetForceFeedbackButton("button_feedback2");
    }
    const int iRow = SelectedRow("device_list");
    if (iRow == rkMemory.iLastDevice)
        return;
    rkMemory.iLastDevice = iRow;
    ClearList("video_mode_list");
    if (iRow < 0 || iRow >= static_cast<int>(kDevices.size()))
        return;
    // The same memory figure as applying the mode uses, so that rows keep their meaning.
    std::uint32_t uiTotal = 0;
    std::uint32_t uiFree = 0;
    if (NiRender* pkRenderer = GetScreenManager()->GetRenderer())
        pkRenderer->QueryTextureMemory(uiTotal, uiFree);
    const int iWidth = ReadIntSetting("Render.Width", 0);
    const int iHeight = ReadIntSetting("Render.Height", 0);
    const int iBits = ReadIntSetting("Render.32Bits", 0) ? 32 : 16;
    int iShown = 0;
    int iSelect = 0;
    for (const NiD3DDeviceRecord::Mode& kMode : kDevices[static_cast<size_t>(iRow)]->m_kModes) {
        if (!PassesModeFilter(kMode.m_uiWidth, kMode.m_uiHeight, kMode.m_uiBits, uiTotal))
            continue;
        char acRow[64];
        std::snprintf(acRow, sizeof acRow, "%i x %i|%i", static_cast<int>(kMode.m_uiWidth),
                      static_cast<int>(kMode.m_uiHeight), static_cast<int>(kMode.m_uiBits));
        AddListRow("video_mode_list", acRow, 0);
        if (static_cast<int>(kMode.m_uiWidth) == iWidth && static_cast<int>(kMode.m_uiHeight) == iHeight &&
            static_cast<int>(kMode.m_uiBits) == iBits)
            iSelect = iShown;
        ++iShown;
    }
    SelectRow("video_mode_list", iSelect);
}

// --- Sound options (4).

struct SoundMemory {
    int iEffect = -1;
    int iMusic = -1;
    int iProviderRow = -1;
    int iRun = 0;
};

void SoundOptions(ActionIdleManager& rkManager)
{
    SoundMemory& rkMemory = Memory<SoundMemory>(rkManager);
    CGameSoundManager* pkSounds = CGameSoundManager::GetInstance();
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        ClearList("sound_provider_list");
        std::vector<std::string> kProviders;
        if (pkSounds)
            pkSounds->ListProviders(kProviders);
        for (const std::string& kProvider : kProviders)
            AddListRow("sound_provider_list", List::RowField(kProvider), 0);
        const int iProvider = ReadIntSetting("Sound.Provider", -1);
        if (iProvider != -1) {
            SelectRow("sound_provider_list", iProvider);
            rkMemory.iProviderRow = SelectedRow("sound_provider_list");
        }
        SetForceFeedbackButton("button_feedback3");
    }
    const int iEffect = ReadIntSetting("Sound.EffectVolume", 0);
    if (iEffect != rkMemory.iEffect) {
        rkMemory.iEffect = iEffect;
        SetControlText("option_volume_effet", PercentText(iEffect));
        if (pkSounds)
            pkSounds->UpdateVolumeScales();
    }
    const int iMusic = ReadIntSetting("Sound.MusicVolume", 0);
    if (iMusic != rkMemory.iMusic) {
        rkMemory.iMusic = iMusic;
        SetControlText("option_volume_musique", PercentText(iMusic));
        if (pkSounds)
            pkSounds->UpdateVolumeScales();
    }
    const int iProviderRow = SelectedRow("sound_provider_list");
    if (iProviderRow != rkMemory.iProviderRow) {
        rkMemory.iProviderRow = iProviderRow;
        CSoundDriver* pkDriver = CSoundDriver::GetInstance();
        if (pkDriver)
            pkDriver->StopMusic();
        if (pkSounds && iProviderRow >= 0)
            pkSounds->SelectProvider(iProviderRow);
        if (pkDriver)
            pkDriver->PlayMenuMusic();
    }
    if (rkMemory.iRun == SOUND_WARNING_RUN && !g_bSoundWarningGiven) {
        CSoundDriver* pkDriver = CSoundDriver::GetInstance();
        if (!pkDriver || !pkDriver->IsAvailable()) {
            g_bSoundWarningGiven = true;
            if (CMenuDriver* pkMenu = CMenuDriver::GetInstance())
                pkMenu->SetAlertCode(13);
            ShowAlertPopup(KIND_BACK_BUZZER, GetLocalString(STRING_NO_SOUND), GetLocalString(STRING_NO_SOUND + 1), "");
        }
    }
    ++rkMemory.iRun;
}

// --- Controls (5).

// What a control's binding reads as, and its colour.
void ShowBinding(int iControl)
{
    char acName[32];
    std::snprintf(acName, sizeof acName, "option_control_%i", iControl);
    auto* pkText = Find<FastFont>(acName);
    if (!pkText)
        return;
    const std::uint8_t ucAction = ControlAction(iControl);
    const CPlayerProfile& kProfile = GetCurrentProfile();
    std::string kShown = GetLocalString(STRING_UNBOUND);
    NiRgba kColour(1.0f, 0.2f, 0.2f, 1.0f);
    for (const auto& [ucKey, ucBound] : kProfile.KeyBindings) {
        if (ucBound == ucAction) {
            const char* pcKey = GetKeyNameFromScanCode(ucKey);
            kShown = pcKey ? pcKey : "";
            kColour = NiRgba(1.0f, 1.0f, 1.0f, 1.0f);
            break;
        }
    }
    for (const auto& [ucCode, ucBound] : kProfile.JoyBindings) {
        if (ucBound != ucAction)
            continue;
        if (ucCode <= LAST_JOYSTICK_BUTTON)
            kShown = GetLocalString(STRING_BUTTON_BEFORE) + std::to_string(ucCode) + GetLocalString(STRING_BUTTON_AFTER);
        else
            kShown = GetLocalString(ucCode + DIRECTION_STRING_OFFSET);
        kColour = NiRgba(1.0f, 1.0f, 1.0f, 1.0f);
        break;
    }
    pkText->SetInitialColour(kColour);
    pkText->SetText(kShown.c_str());
}

void Controls(ActionIdleManager& rkManager)
{
    CPlayerProfile& kProfile = GetCurrentProfile();
    CKartInputDriver* pkInput = KartInput();
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        for (int i = 0; i < CMenuDriver::CONTROL_COUNT; ++i)
            ShowBinding(i);
        ClearList("joystick_list");
        AddListRow("joystick_list", GetLocalString(STRING_NO_JOYSTICK), 0);
        const int iJoysticks = pkInput ? pkInput->GetJoystickCount() : 0;
        for (int i = 0; i < iJoysticks; ++i)
            AddListRow("joystick_list", List::RowField(pkInput->GetDeviceName(static_cast<std::uint8_t>(i))), 0);
        SelectRow("joystick_list", kProfile.ActiveJoystick + 1);
    }
    const int iRow = SelectedRow("joystick_list");
    if (iRow >= 0 && iRow != kProfile.ActiveJoystick + 1) {
        kProfile.ActiveJoystick = iRow - 1;
        if (pkInput)
            pkInput->SelectJoystick(iRow == 0 ? InputDriver::NO_JOYSTICK : static_cast<std::uint8_t>(iRow - 1));
        kProfile.JoystickType = iRow == 0 || !pkInput || pkInput->GetJoystickType() == 1 ? 0 : 1;
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->ResetControls(false);
        // The screen was shown anew: its set-up has run in its place.
        return;
    }
    SetOptionButtonPressed("option_joystick_digital", "option_joystick_check", kProfile.JoystickType == 0);
    SetOptionButtonPressed("option_joystick_analogique", "option_joystick_check", kProfile.JoystickType == 1);
    auto* pkList = Find<BaseGUI>("joystick_list");
    if (pkList && pkList->IsActivated()) {
        const bool bJoystick = kProfile.ActiveJoystick != -1;
        Activate("option_joystick_digital", bJoystick);
        Activate("option_joystick_analogique", bJoystick);
        Activate("option_joystick_check", bJoystick);
        SetForceFeedbackButton("button_feedback4");
    }
}

// --- Force feedback (14).

void ForceFeedback(ActionIdleManager& rkManager)
{
    if (!rkManager.IsSetUp())
        rkManager.MarkSetUp();
    const CPlayerProfile& kProfile = GetCurrentProfile();
    SetOptionButtonPressed("option_joystick_feedback_on", "option_feedback_check", kProfile.ForceFeedback);
    SetOptionButtonPressed("option_joystick_feedback_off", "option_feedback_check", !kProfile.ForceFeedback);
    static const char* const s_apcValues[FORCE_FEEDBACK_VALUE_COUNT] = {
        "option_ff_overall_strength", "option_ff_centering_spring", "option_ff_bumper",
        "option_ff_collision", "option_ff_skidding", "option_ff_engine"};
    for (int i = 0; i < FORCE_FEEDBACK_VALUE_COUNT; ++i)
        SetControlText(s_apcValues[i], PercentText(kProfile.ForceFeedbackValue[i]));
}

// --- Server name (6).

void ServerName(ActionIdleManager& rkManager)
{
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        const CPlayerProfile& kProfile = GetCurrentProfile();
        if (auto* pkName = Find<TextBox>("multijoueur_server_name")) {
            pkName->AssignText(kProfile.MultiServerName);
            pkName->SetFocus(true);
        }
        if (auto* pkPort = Find<TextBox>("multijoueur_port"))
            pkPort->AssignText(std::to_string(kProfile.MultiServerPort));
    }
    auto* pkName = Find<TextBox>("multijoueur_server_name");
    Activate("multijoueur_creer_ok", pkName && !pkName->TakeText().empty());
}

// --- Server settings (7).

struct ServerMemory {
    int iRow = -2;
    int iChosen = -1;
    int iLaps = -1;
};

// The tracks of a class in table order.
std::vector<int> TracksOfClass(int iClass)
{
    std::vector<int> kTracks;
    for (int i = 0; i < TRACK_COUNT; ++i)
        if (const CTrackInfo* pkTrack = GetTrackInfo(i))
            if (iClass >= 0 && iClass < KART_CATEGORY_COUNT && pkTrack->InCategory[iClass])
                kTracks.push_back(i);
    return kTracks;
}

void ServerSettings(ActionIdleManager& rkManager)
{
    ServerMemory& rkMemory = Memory<ServerMemory>(rkManager);
    const CPlayerProfile& kProfile = GetCurrentProfile();
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->FillMultiplayerTrackList();
        rkMemory = ServerMemory();
        if (CMenuGame* pkGame = GetCurrentMenuGame())
            pkGame->NewGame(GAME_TYPE_MULTIPLAYER);
    }
    auto* pkList = Find<List>("mp_championnat_liste");
    const int iRow = pkList ? pkList->GetSelectedIndex() : -1;
    if (iRow != rkMemory.iRow) {
        rkMemory.iRow = iRow;
        const std::vector<int> kTracks = TracksOfClass(kProfile.MultiServerClass);
        const CTrackInfo* pkTrack =
            iRow >= 0 && iRow / 2 < static_cast<int>(kTracks.size()) ? GetTrackInfo(kTracks[static_cast<size_t>(iRow / 2)]) : nullptr;
        const bool bLong = iRow % 2 != 0;
        ShowPreview("multijoueur_map_preview_button", pkTrack, bLong);
        SetControlText("multijoueur_map_preview_text", pkTrack ? pkTrack->GetDisplayName() : "");
        SetControlText("multijoueur_map_preview_comment", pkTrack ? GetLocalString(bLong ? STRING_LONG : STRING_SHORT) : "");
    }
    int iChosen = 0;
    for (int i = 0; pkList && i < pkList->GetRowCount(); ++i)
        if (Control* pkRow = pkList->GetChild(i); pkRow && pkRow->IsSelected())
            ++iChosen;
    if (iChosen != rkMemory.iChosen) {
        rkMemory.iChosen = iChosen;
        SetControlText("mp_nbr_course", std::to_string(iChosen));
        Activate("multijoueur_creer_accepter", iChosen != 0);
    }
    const int iLaps = GetMultiChampionshipChoice().iLapCount;
    if (iLaps != rkMemory.iLaps) {
        rkMemory.iLaps = iLaps;
        SetControlText("mp_nbr_tour", std::to_string(iLaps));
    }
    for (int i = 0; i < 4; ++i)
        SetOptionButtonPressed("multijoueur_temperature_" + std::to_string(i), "multijoueur_image_check_temperature",
                               kProfile.MultiServerTemperature == i);
    static const char* const s_apcClasses[3] = {"classe_100cc", "classe_125cc", "classe_250cc"};
    for (int i = 0; i < 3; ++i)
        SetOptionButtonPressed(s_apcClasses[i], "classe_de_kart_cs", kProfile.MultiServerClass == i);
}

// --- Lobby (8).

struct LobbyMemory {
    bool bPollKick = true;
};

void Lobby(ActionIdleManager& rkManager)
{
    LobbyMemory& rkMemory = Memory<LobbyMemory>(rkManager);
    CGame* pkGame = GetCurrentGame();
    CircuitInstance* pkCircuit = CurrentCircuit();
    ISessionLink* pkSession = GetSessionLink();
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        rkMemory = LobbyMemory();
        if (pkCircuit)
            SetControlText("multijoueur_champ_kart_classe", GetLocalString(STRING_CLASS + pkCircuit->KartCategory));
        ClearList("multijoueur_champ_mp_liste_course");
        CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
        auto* pkCourses = Find<List>("multijoueur_champ_mp_liste_course");
        for (int i = 0; pkDescription && i < pkDescription->CircuitCount(); ++i) {
            const CircuitInstance& kCircuit = pkDescription->Circuits[static_cast<size_t>(i)];
            const CTrackInfo* pkTrack = kCircuit.GetTrackInfo();
            const std::string kRow = std::string(pkTrack ? pkTrack->GetDisplayName() : "") + " - " +
                                     GetLocalString(kCircuit.LongTrack ? STRING_LONG : STRING_SHORT);
            FastFont* pkRow = AddListRow("multijoueur_champ_mp_liste_course", List::RowField(kRow), 1);
            if (pkRow && i < pkDescription->CurrentCircuit) {
                pkRow->SetInitialColour(NiRgba(0.6f, 0.6f, 0.6f, 1.0f));
                pkRow->SetOver(true);
            }
        }
        if (pkCircuit) {
            if (pkCourses && pkDescription)
                pkCourses->SelectRow(std::min(pkDescription->CurrentCircuit, pkDescription->CircuitCount() - 1));
            const CTrackInfo* pkTrack = pkCircuit->GetTrackInfo();
            SetControlText("multijoueur_champ_mp_map_preview_text", pkTrack ? pkTrack->GetDisplayName() : "");
            SetControlText("multijoueur_champ_mp_map_preview_comment",
                           GetLocalString(pkCircuit->LongTrack ? STRING_LONG : STRING_SHORT));
            ShowPreview("multijoueur_champ_mp_map_preview_button", pkTrack, pkCircuit->LongTrack != 0);
            SetCountText("multijoueur_champ_mp_nbr_tour", pkCircuit->Laps);
            if (pkCircuit->Weather >= 0 && pkCircuit->Weather <= 3)
                SetControlText("mp_temperature", GetLocalString(400 + pkCircuit->Weather));
        } else {
            ShowPreview("multijoueur_champ_mp_map_preview_button", nullptr, false);
        }
        FillLobbyPlayerList();
        if (pkSession && pkSession->GetRole() == ISessionLink::ROLE_CLIENT) {
            if (auto* pkKick = Find<BaseGUI>("multijoueur_elimine")) {
                pkKick->Hide();
                pkKick->SetActivated(false);
            }
            rkMemory.bPollKick = false;
        }
        if (auto* pkChat = Find<TextBox>("multijoueur_champ_chat_box"))
            pkChat->SetFocus(true);
        if (!pkCircuit) {
            Activate("multijoueur_champ_pret", false);
            Activate("button_config_kart", false);
        }
        if (pkSession)
            pkSession->RefreshChatBox();
    }
    if (rkMemory.bPollKick)
        Activate("multijoueur_elimine", SelectedRow("multijoueur_champ_mp_liste_joueur") > 0);
    if (auto* pkChat = Find<TextBox>("multijoueur_champ_chat_box"); pkChat && pkChat->IsEntered()) {
        const std::string kText = pkChat->TakeText();
        pkChat->ClearText();
        if (!kText.empty() && pkSession)
            pkSession->SendChat(kText);
    }
    if (pkCircuit && pkSession && pkSession->IsLocalPlayerReady())
        if (auto* pkReady = Find<BaseGUI>("multijoueur_champ_pret"))
            pkReady->SetOver(true);
}

// --- Join (9).

struct JoinMemory {
    int iRun = 0;
};

void Join(ActionIdleManager& rkManager)
{
    JoinMemory& rkMemory = Memory<JoinMemory>(rkManager);
    ISessionLink* pkSession = GetSessionLink();
    CMenuDriver* pkDriver = CMenuDriver::GetInstance();
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        rkMemory = JoinMemory();
        if (auto* pkPort = Find<TextBox>("multijoueur_join_port")) {
            pkPort->AssignText(std::to_string(GetCurrentProfile().MultiServerPort));
            pkPort->SetFocus(true);
        }
    }
    Activate("multijoueur_join_refresh", !pkSession || !pkSession->IsSearching());
    SessionServer kServer;
    Activate("multijoueur_join_join", pkSession && pkSession->GetSelectedServer(kServer) &&
                                          kServer.iPlayerCount != FULL_SERVER && kServer.bJoinable);
    auto* pkPort = Find<TextBox>("multijoueur_join_port");
    if (pkPort && pkPort->IsEntered()) {
        pkPort->TakeText();
        if (pkDriver)
            pkDriver->RefreshServerList();
    }
    // The search starts by itself once the screen has settled.
    if (rkMemory.iRun == JOIN_SEARCH_RUN && pkDriver)
        pkDriver->RefreshServerList();
    ++rkMemory.iRun;
}

// --- Address (11).

void Address(ActionIdleManager& rkManager)
{
    auto* pkBox = Find<TextBox>("mp_specify_address");
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        if (pkBox)
            pkBox->ClearText();
    }
    if (!pkBox)
        return;
    const bool bEntered = pkBox->IsEntered();
    const std::string kAddress = pkBox->TakeText();
    Activate("mp_specify_address_ok", !kAddress.empty());
    if (bEntered && !kAddress.empty())
        if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
            pkDriver->JoinSpecifiedAddress();
}

// --- Career standings (12).

void CareerStandings(ActionIdleManager& rkManager)
{
    if (rkManager.IsSetUp())
        return;
    rkManager.MarkSetUp();
    CGame* pkGame = GetCurrentGame();
    CGameType* pkType = GetCurrentGameType();
    CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    if (!pkType || !pkDescription)
        return;
    const bool bPastTheEnd = pkDescription->CurrentCircuit >= pkDescription->CircuitCount();
    pkType->ShowCategoryText("carriere_classement_classe");
    pkType->FillStandingsList("career_classement_list", true);
    if (bPastTheEnd && pkGame->IsGameType(GAME_TYPE_MULTIPLAYER))
        Activate("button_classement_config_kart", false);
}

// --- Loading (13).

struct LoadingMemory {
    int iFrames = 0;
};

void Loading(ActionIdleManager& rkManager)
{
    LoadingMemory& rkMemory = Memory<LoadingMemory>(rkManager);
    if (!rkManager.IsSetUp()) {
        rkManager.MarkSetUp();
        rkMemory = LoadingMemory();
        if (CSoundDriver* pkSound = CSoundDriver::GetInstance())
            pkSound->PlayStartSound();
    }
    if (++rkMemory.iFrames != 2)
        return;
    auto pkScreen = std::make_unique<CLoadingScreen>();
    pkScreen->SetProgressStep(LOADING_STEP);
    SetCurrentLoadingScreen(std::move(pkScreen));
    if (IRaceEvents* pkEvents = GetRaceEvents())
        pkEvents->RequestRace();
}

}  // namespace

std::string PercentText(int iValue)
{
    if (iValue == 0)
        return "Off";
    char acText[16];
    std::snprintf(acText, sizeof acText, "%i%%", iValue);
    return acText;
}

void FilterProfileName(std::string& rkText)
{
    const std::string kForbidden = GetLocalString(STRING_FORBIDDEN);
    std::string kKept;
    for (char c : rkText)
        if (kForbidden.find(c) == std::string::npos)
            kKept += c;
    rkText = kKept;
}

void ResetProfileOptionScreens()
{
    g_bSoundWarningGiven = false;
}

void RegisterProfileOptionIdleHandlers()
{
    SetIdleHandler(0, ProfileList);
    SetIdleHandler(1, NewProfile);
    SetIdleHandler(2, GraphicsOptions);
    SetIdleHandler(3, VideoOptions);
    SetIdleHandler(4, SoundOptions);
    SetIdleHandler(5, Controls);
    SetIdleHandler(6, ServerName);
    SetIdleHandler(7, ServerSettings);
    SetIdleHandler(8, Lobby);
    SetIdleHandler(9, Join);
    SetIdleHandler(11, Address);
    SetIdleHandler(12, CareerStandings);
    SetIdleHandler(13, Loading);
    SetIdleHandler(14, ForceFeedback);
}
