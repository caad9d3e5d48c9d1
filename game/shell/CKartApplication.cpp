// CKartApplication: start-up, shut-down, the frame, window input and the video mode.
#include "game/shell/CKartApplication.h"

#include "engine/core/NiImage.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/CTaskState.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptBinding.h"
#include "game/shell/SettingsFile.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool g_bApplicationActive = false;
int g_iFatalExitCode = 0;
CKartApplication* g_pkKartApplication = nullptr;

// The mode applied last, and whether one was.
CRenderSettings g_kAppliedMode;
bool g_bModeApplied = false;

void CallSleep(DWORD dwMs) {
    Sleep(dwMs);
}

}  // namespace

bool IsApplicationActive() {
    return g_bApplicationActive;
}

void SetApplicationActive(bool bActive) {
    g_bApplicationActive = bActive;
}

int GetFatalExitCode() {
    return g_iFatalExitCode;
}

void SetFatalExitCode(int iCode) {
    g_iFatalExitCode = iCode;
}

IGameContext* GetGameContext() {
    return g_pkKartApplication;
}

CKartApplication* CKartApplication::GetCurrentKart() {
    return g_pkKartApplication;
}

void CKartApplication::ForgetAppliedVideoMode() {
    g_bModeApplied = false;
}

CKartApplication::CKartApplication(const char* pcCaption, IKartProgram* pkProgram, SingleInstanceLocks kLocks)
    : CApplication(pcCaption), m_pkProgram(pkProgram), m_kLocks(kLocks), m_pfnSleep(CallSleep) {
    g_pkKartApplication = this;
    ResolveDataFolders();
    if (int iString = CheckSaveFolder()) {
        m_bFailed = true;
        SetFatalExitCode(1);
        (void)iString;  // the message was shown by the check
        return;
    }
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkScripts->GetLifecycle().OnStartupBegin();
    pkScripts->GetLifecycle().OnStartupEnd();

    m_pkOwnedDrivers = std::make_unique<CDriverSet>(
        [pkProgram](int iIndex) { return pkProgram ? pkProgram->CreateDriver(iIndex) : nullptr; });
    m_pkDriverSet = m_pkOwnedDrivers.get();
    // The render driver cannot run without its in-game interface.
    CRenderDriver* pkRender = m_pkDriverSet->GetRenderDriver();
    if (!pkRender || !pkRender->HasHud()) {
        m_bFailed = true;
        SetFatalExitCode(1);
        return;
    }
    m_pkDriverSet->InitAll();
    m_iInitialRequest = CGameRoot::REQUEST_MENU;

    RegisterSettings();
    pkScripts->Clear();
    // A missing or bad settings file leaves the defaults; values out of range are put back.
    switch (LoadSettingsFile(SETTINGS_FILE_PATH)) {
    case -1:
        OutputDebugStringA("Settings: no file \"data/settings.cfg\", the defaults are used\n");
        break;
    case -2: {
        char acLine[160];
        std::snprintf(acLine, sizeof acLine,
                      "Settings: \"data/settings.cfg\" is damaged at line %d, the settings from there on keep "
                      "their defaults\n",
                      pkScripts->GetReader().GetLineNumber());
        OutputDebugStringA(acLine);
        break;
    }
    default: break;
    }
    pkRender->GetSettings().Check();

    auto pkFlow = std::make_unique<CGameFlow>(pkProgram, nullptr);
    if (pkProgram) pkFlow->SetRaceMode(pkProgram->CreateRaceMode(pkFlow.get()));
    m_pkGameRoot = std::make_unique<CGameRoot>(m_pkDriverSet, m_iInitialRequest, std::move(pkFlow));
    m_pWindow->SetSize(pkRender->GetSettings().m_iWidth, pkRender->GetSettings().m_iHeight);
    m_bFullScreen = pkRender->GetSettings().m_bFullScreen;
    if (pkProgram) pkProgram->LoadChampionshipData();
}

CKartApplication::CKartApplication(const char* pcCaption, CDriverSet* pkDriverSet,
                                   std::unique_ptr<CTaskState> pkGameFlow)
    : CApplication(pcCaption), m_pkDriverSet(pkDriverSet), m_pfnSleep(CallSleep) {
    g_pkKartApplication = this;
    m_pkGameRoot = std::make_unique<CGameRoot>(pkDriverSet, CGameRoot::REQUEST_MENU, std::move(pkGameFlow));
}

CKartApplication::~CKartApplication() {
    if (m_pkProgram && !m_bFailed) m_pkProgram->SaveProfile();
    GetGlobalScriptManager()->GetLifecycle().OnShutdown();
    m_pkGameRoot.reset();
    if (m_bSettingsRegistered) {
        GlobalScriptManager* pkScripts = GetGlobalScriptManager();
        for (const char* pcName : {"Game.NetPort", "Profile.LastProfile", "MeasurementSystem"})
            pkScripts->RemoveProperty(pcName);
        if (m_pkProgram) m_pkProgram->UnregisterDriverSettings();
    }
    if (m_pkOwnedDrivers) {
        m_pkOwnedDrivers->DestroyAll();
        m_pkOwnedDrivers.reset();
    }
    if (m_pkProgram && !m_bFailed) m_pkProgram->FreeChampionshipData();
    ReleaseSingleInstance(m_kLocks);
    g_bModeApplied = false;
    if (g_pkKartApplication == this) g_pkKartApplication = nullptr;
}

void CKartApplication::Fail(int iString) {
    ShowMessageBox(GetLocalText(iString), MB_ICONWARNING);
    SetFatalExitCode(1);
    m_bQuit = true;
    if (HWND hWnd = GetWindowHandle()) PostMessageA(hWnd, WM_DESTROY, 0, 0);
}

void CKartApplication::ResolveDataFolders() {
    // A folder missing beside the program is looked for under KART_DATA_ROOT when set.
    const char* pcRoot = std::getenv("KART_DATA_ROOT");
    auto Resolve = [pcRoot](const char* pcFolder) {
        std::string kPath = pcFolder;
        if (GetFileAttributesA(kPath.c_str()) == INVALID_FILE_ATTRIBUTES && pcRoot && *pcRoot)
            kPath = std::string(pcRoot) + "\\" + pcFolder;
        return kPath + "\\";
    };
    m_kMoviesFolder = Resolve("Data\\Cinematiques");
    m_kTracksFolder = Resolve("Data\\circuits");
    m_kMusicFolder = Resolve("Data\\music");
}

void CKartApplication::RegisterSettings() {
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkScripts->AddProperty("Game.NetPort", ScriptBinding::BindInt(&m_iNetPort));
    m_pkLastProfile = m_pkProgram ? m_pkProgram->GetLastProfileText() : nullptr;
    pkScripts->AddProperty("Profile.LastProfile",
                           ScriptBinding::BindString(m_pkLastProfile ? m_pkLastProfile : &m_kLastProfile));
    if (m_pkProgram) m_pkProgram->RegisterDriverSettings();
    pkScripts->AddProperty("MeasurementSystem", ScriptBinding::BindInt(&m_iMeasurementSystem));
    m_bSettingsRegistered = true;
}

bool CKartApplication::Init(int iShowCmd) {
    if (m_bFailed) return false;
    if (!m_pWindow->Create(iShowCmd, m_bFullScreen)) return false;
    CRenderDriver* pkRender = m_pkDriverSet ? m_pkDriverSet->GetRenderDriver() : nullptr;
    if (pkRender && pkRender->GetSettings().m_iWidth == 640 && pkRender->GetSettings().m_iHeight == 480) {
        ApplyVideoMode();
        m_pfnSleep(2000);
    }
    return !m_bQuit;
}

bool CKartApplication::Start() {
    if (m_bQuit) return false;
    m_pkGameRoot->Start();
    return !m_bQuit;
}

void CKartApplication::Shutdown() {
    if (m_pkGameRoot) m_pkGameRoot->Shutdown();
    if (!m_pkProgram || m_bFailed) return;
    m_pkProgram->DeleteGameType();
    GetGlobalScriptManager()->Clear();
    SaveSettingsFile(SETTINGS_FILE_PATH);
}

void CKartApplication::Frame() {
    CApplication::Frame();
    m_pkGameRoot->Tick(m_fFrameTime);
    // The cap uses the clamped frame time, so at most about 100 frames run per second.
    int iMs = static_cast<int>(m_fFrameTime * 1000.0f);
    if (iMs >= 0 && iMs < MIN_FRAME_MS)
        m_pfnSleep(static_cast<DWORD>(MIN_FRAME_MS - iMs));
}

float CKartApplication::GetMaxFrameTime() {
    int iRole = m_pkDriverSet ? m_pkDriverSet->GetNetworkRole() : 0;
    return iRole != 0 ? MAX_NETWORK_FRAME_TIME : MAX_FRAME_TIME;
}

bool CKartApplication::OnMouseMove(int iX, int iY) {
    RECT kClient{0, 0, 0, 0};
    GetClientRect(m_pWindow->GetHandle(), &kClient);
    // Input measures in the video mode's pixels, y upwards from the bottom. The picture is
    // stretched over the client area, which a full-screen window makes the desktop's size
    // whatever the mode: client pixels are scaled to the mode's.
    int iHeight = kClient.bottom;
    if (g_bModeApplied && kClient.right > 0 && kClient.bottom > 0 && g_kAppliedMode.m_iWidth > 0 &&
        g_kAppliedMode.m_iHeight > 0) {
        iX = static_cast<int>(static_cast<long long>(iX) * g_kAppliedMode.m_iWidth / kClient.right);
        iY = static_cast<int>(static_cast<long long>(iY) * g_kAppliedMode.m_iHeight / kClient.bottom);
        iHeight = g_kAppliedMode.m_iHeight;
    }
    if (IInputControl* pkInput = m_pkDriverSet ? m_pkDriverSet->GetInput() : nullptr)
        pkInput->SetMousePosition(iX, iHeight - iY);
    return true;
}

bool CKartApplication::OnMessage(const MSG& kMessage) {
    if (kMessage.message == WM_ACTIVATEAPP)
        SetApplicationActive(kMessage.wParam == 1);
    // Every key goes to the input alone. The race scene's debug keys (wireframe, cameras,
    // screenshots, sector sizes written into the layout's files) are not given to the game:
    // a player may bind any key to driving. The race viewer tool delivers them.
    if (IInputControl* pkInput = m_pkDriverSet ? m_pkDriverSet->GetInput() : nullptr)
        return pkInput->OnWindowMessage(kMessage.message, kMessage.wParam, kMessage.lParam);
    return false;
}

bool CKartApplication::OnChar(int iCharCode, LPARAM) {
    if (IInputControl* pkInput = m_pkDriverSet ? m_pkDriverSet->GetInput() : nullptr)
        pkInput->OnCharacter(static_cast<std::uint8_t>(iCharCode));
    return true;
}

HWND CKartApplication::GetWindowHandle() {
    return m_pWindow ? m_pWindow->GetHandle() : nullptr;
}

void* CKartApplication::GetGame() {
    return m_pkProgram ? m_pkProgram->GetGame() : nullptr;
}

void CKartApplication::ApplyVideoMode() {
    if (m_bQuit) return;
    CRenderDriver* pkRender = m_pkDriverSet ? m_pkDriverSet->GetRenderDriver() : nullptr;
    if (!pkRender) return;
    CRenderSettings& kMode = pkRender->GetSettings();
    if (g_bModeApplied && kMode.IsSameVideoMode(g_kAppliedMode)) return;
    g_kAppliedMode = kMode;
    g_bModeApplied = true;

    m_pWindow->Resize(kMode.m_iWidth, kMode.m_iHeight);
    HWND hWnd = GetWindowHandle();
    if (!pkRender->CreateRenderDevice(hWnd)) {
        pkRender->SetSafeVideoMode();
        m_pWindow->Resize(kMode.m_iWidth, kMode.m_iHeight);
        if (!pkRender->CreateRenderDevice(hWnd)) {
            Fail(STRING_NO_RENDERER);
            return;
        }
    }
    if (IMenuDriverLink* pkMenu = m_pkDriverSet->GetMenu())
        pkMenu->SetRenderTargets(pkRender->GetCamera(), pkRender->GetRenderer(), pkRender->GetSceneRoot());
    if (IInputControl* pkInput = m_pkDriverSet->GetInput())
        pkInput->SetMouseLimits(kMode.m_iWidth, kMode.m_iHeight);
    NiImage::RemoveAllRenderers();
}
