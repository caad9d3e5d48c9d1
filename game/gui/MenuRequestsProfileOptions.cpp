// The requests of the general, profile, option and multiplayer screens. Each runs inside
// the click that sent it and reads whatever else it needs from the current screen, the
// profile and the settings.
#include <cstdlib>
#include <string>

#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CurrentGame.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuProfileOptions.h"
#include "game/gui/OptionWidgets.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"

namespace {

constexpr int VOLUME_STEP = 10;
constexpr int STRENGTH_STEP = 20;
constexpr int MAX_LAPS = 16;
constexpr int GAME_TYPE_MULTIPLAYER = 3;
constexpr int KIND_BACK = 0;
constexpr int STRING_CONNECTING = 260;

std::function<void()> g_kShowPrebuiltKart;

CMenuDriver* Driver()
{
    return CMenuDriver::GetInstance();
}

// A numeric setting by its script name; false when the program has no such setting.
bool ReadSetting(const char* pcName, int& riValue)
{
    ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty(pcName);
    std::string kText;
    if (!pkSetting || !pkSetting->GetVariableText(kText))
        return false;
    if (kText == "true" || kText == "false") {
        riValue = kText == "true" ? 1 : 0;
        return true;
    }
    riValue = std::atoi(kText.c_str());
    return true;
}

void WriteSetting(const char* pcName, int iValue)
{
    if (ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty(pcName))
        pkSetting->ParseValue(std::to_string(iValue));
}

void StepSetting(const char* pcName, bool bUp)
{
    int iValue = 0;
    if (ReadSetting(pcName, iValue))
        WriteSetting(pcName, bUp ? StepUp(iValue, VOLUME_STEP, 100) : StepDown(iValue, VOLUME_STEP, 0));
}

// The graphics options page's selector that each request steps.
int SelectorOfRequest(int iRequest)
{
    switch (iRequest) {
    case 4100: return CGraphicsOptionsPage::TRILERP;
    case 4101: return CGraphicsOptionsPage::KART_RESOLUTION;
    case 4104: return CGraphicsOptionsPage::LENS_FLARE;
    case 4105: return CGraphicsOptionsPage::KART_REFLECTION;
    case 4106: return CGraphicsOptionsPage::KART_SHADING;
    case 4107: return CGraphicsOptionsPage::PARTICLES;
    case 4123: return CGraphicsOptionsPage::MULTITEXTURE;
    case 4124: return CGraphicsOptionsPage::MEASUREMENT;
    default: return -1;
    }
}

// Previous or next prebuilt kart for the current circuit's class; the list wraps. An
// empty list (or no circuit) leaves the preference as it is.
void StepPrebuiltKart(bool bNext)
{
    CGame* pkGame = GetCurrentGame();
    CircuitInstance* pkCircuit = pkGame ? pkGame->GetCurrentCircuit() : nullptr;
    const int iCount = PrebuiltKartCount();
    if (!pkCircuit || iCount <= 0 || pkCircuit->KartCategory < 0 || pkCircuit->KartCategory >= PROFILE_SKIN_COUNT)
        return;
    int& riKart = GetCurrentProfile().PreferredPrebuiltKart[pkCircuit->KartCategory];
    if (bNext)
        riKart = riKart + 1 >= iCount ? 0 : riKart + 1;
    else
        riKart = riKart <= 0 || riKart > iCount ? iCount - 1 : riKart - 1;
    if (g_kShowPrebuiltKart)
        g_kShowPrebuiltKart();
}

void StepColour(bool bNext)
{
    CGame* pkGame = GetCurrentGame();
    CPilotProfile* pkPlayer = pkGame ? pkGame->LocalPlayerEntry() : nullptr;
    if (!pkPlayer)
        return;
    if (bNext)
        pkPlayer->NextColour();
    else
        pkPlayer->PrevColour();
    if (CMenuDriver* pkDriver = Driver())
        pkDriver->RefreshPreviewKartSkin();
}

void JoinSelectedServer()
{
    ISessionLink* pkSession = GetSessionLink();
    SessionServer kServer;
    if (!pkSession || !pkSession->GetSelectedServer(kServer))
        return;
    if (CMenuGame* pkGame = GetCurrentMenuGame())
        pkGame->NewGame(GAME_TYPE_MULTIPLAYER);
    pkSession->JoinSelectedServer();
    if (CMenuDriver* pkDriver = Driver())
        pkDriver->SetAlertCode(8);
    ShowAlertPopup(KIND_BACK, GetLocalString(STRING_CONNECTING), kServer.kName + "...", "");
}

// A request that calls one operation of the menu driver.
void DriverRequest(int iRequest, void (CMenuDriver::*pfnOperation)())
{
    SetMenuRequestHandler(iRequest, [pfnOperation](int) {
        if (CMenuDriver* pkDriver = Driver())
            (pkDriver->*pfnOperation)();
    });
}

}  // namespace

int StepUp(int iValue, int iStep, int iMaximum)
{
    return iValue + iStep >= iMaximum ? iMaximum : iValue + iStep;
}

int StepDown(int iValue, int iStep, int iMinimum)
{
    return iValue - iStep <= iMinimum ? iMinimum : iValue - iStep;
}

void SetPrebuiltKartDisplay(std::function<void()> kShow)
{
    g_kShowPrebuiltKart = std::move(kShow);
}

void RegisterProfileOptionRequests()
{
    // General and profiles.
    SetMenuRequestHandler(0, [](int) {
        GetScreenManager()->FadeOut();
        if (CMenuDriver* pkDriver = Driver())
            pkDriver->RequestQuit();
    });
    DriverRequest(4, &CMenuDriver::AcceptNewProfile);
    DriverRequest(5, &CMenuDriver::AskDeleteProfile);
    DriverRequest(6, &CMenuDriver::LoadSelectedProfile);

    // Options.
    DriverRequest(13, &CMenuDriver::ApplyVideoOptions);
    SetMenuRequestHandler(14, [](int) { StepSetting("Sound.EffectVolume", true); });
    SetMenuRequestHandler(15, [](int) { StepSetting("Sound.EffectVolume", false); });
    SetMenuRequestHandler(16, [](int) { StepSetting("Sound.MusicVolume", true); });
    SetMenuRequestHandler(17, [](int) { StepSetting("Sound.MusicVolume", false); });
    for (int iRequest = 18; iRequest <= 26; ++iRequest)
        SetMenuRequestHandler(iRequest, [](int n) {
            if (CMenuDriver* pkDriver = Driver())
                pkDriver->StartKeyCapture(n - 18);
        });
    SetMenuRequestHandler(32, [](int) {
        if (CMenuDriver* pkDriver = Driver())
            pkDriver->ResetControls(true);
    });
    SetMenuRequestHandler(51, [](int) { StepPrebuiltKart(false); });
    SetMenuRequestHandler(52, [](int) { StepPrebuiltKart(true); });
    SetMenuRequestHandler(53, [](int) {
        int iValue = 0;
        if (ReadSetting("Render.Trilerp", iValue))
            WriteSetting("Render.Trilerp", iValue == 0 ? 1 : 0);
    });
    SetMenuRequestHandler(54, [](int) { GetCurrentProfile().JoystickType = 0; });
    SetMenuRequestHandler(55, [](int) { GetCurrentProfile().JoystickType = 1; });
    for (int iRequest : {4100, 4101, 4104, 4105, 4106, 4107, 4123, 4124})
        SetMenuRequestHandler(iRequest, [](int n) { GetGraphicsOptionsPage().GetSelector(SelectorOfRequest(n)).Next(); });
    SetMenuRequestHandler(4109, [](int) { GetCurrentProfile().ForceFeedback = true; });
    SetMenuRequestHandler(4110, [](int) { GetCurrentProfile().ForceFeedback = false; });
    for (int iRequest = 4111; iRequest <= 4122; ++iRequest)
        SetMenuRequestHandler(iRequest, [](int n) {
            int& riValue = GetCurrentProfile().ForceFeedbackValue[(n - 4111) / 2];
            riValue = (n - 4111) % 2 ? StepUp(riValue, STRENGTH_STEP, 100) : StepDown(riValue, STRENGTH_STEP, 0);
        });

    // Multiplayer.
    for (int iRequest = 33; iRequest <= 35; ++iRequest)
        SetMenuRequestHandler(iRequest, [](int n) {
            GetCurrentProfile().MultiServerClass = n - 33;
            if (CMenuDriver* pkDriver = Driver())
                pkDriver->FillMultiplayerTrackList();
        });
    DriverRequest(36, &CMenuDriver::AcceptCreateServer);
    SetMenuRequestHandler(37, [](int) {
        int& riLaps = GetMultiChampionshipChoice().iLapCount;
        riLaps = StepUp(riLaps, 1, MAX_LAPS);
    });
    SetMenuRequestHandler(38, [](int) {
        int& riLaps = GetMultiChampionshipChoice().iLapCount;
        riLaps = StepDown(riLaps, 1, 1);
    });
    DriverRequest(39, &CMenuDriver::ReadServerSettings);
    DriverRequest(40, &CMenuDriver::AskLeaveLobby);
    DriverRequest(41, &CMenuDriver::KickSelectedPlayer);
    SetMenuRequestHandler(42, [](int) {
        if (ISessionLink* pkSession = GetSessionLink())
            pkSession->SetLocalReady(!pkSession->IsLocalPlayerReady());
    });
    DriverRequest(43, &CMenuDriver::RefreshServerList);
    SetMenuRequestHandler(44, [](int) { JoinSelectedServer(); });
    DriverRequest(45, &CMenuDriver::JoinSpecifiedAddress);
    SetMenuRequestHandler(46, [](int) {
        if (ISessionLink* pkSession = GetSessionLink()) {
            pkSession->StopSearch();
            pkSession->Leave();
        }
    });
    SetMenuRequestHandler(47, [](int) {
        if (ISessionLink* pkSession = GetSessionLink())
            pkSession->SetLocalPlayer();
    });
    SetMenuRequestHandler(48, [](int) { StepColour(false); });
    SetMenuRequestHandler(49, [](int) { StepColour(true); });
    SetMenuRequestHandler(50, [](int) {
        if (ISessionLink* pkSession = GetSessionLink())
            pkSession->SetLocalReady(false);
    });
    for (int iRequest = 56; iRequest <= 59; ++iRequest)
        SetMenuRequestHandler(iRequest, [](int n) { GetCurrentProfile().MultiServerTemperature = n - 56; });
}
