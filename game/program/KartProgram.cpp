// The game program's drivers, intro and start-up function.
// Engine headers come before the window layer's (its GDI macros clash with their names).
#include "game/program/CRaceSceneLink.h"
#include "game/gui/CLoadingScreen.h"
#include "game/program/CMenuLobbyView.h"
#include "game/career/CCareerLink.h"
#include "game/shell/CareerLink.h"
#include "game/gui/CLobbyListener.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/MenuGameHandlers.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/CInGameInterface.h"
#include "game/gui/HudDialogs.h"
#include "game/gui/HudRaceSource.h"
#include "game/scene/CTextureCache.h"

#include "game/program/KartProgram.h"

#include "game/program/CGamePhysicsDriver.h"
#include "game/program/CGamePilotAnimator.h"
#include "game/program/CKartPreview.h"
#include "game/program/ProgramRace.h"
#include "game/race/CAIDriver.h"
#include "game/race/CRacingLine.h"
#include "game/career/CGame.h"

#include "game/program/CMovieScreen.h"
#include "engine/animation/NiEngineRegistration.h"
#include "game/career/CPlayerProfile.h"
#include "engine/sound/NiSoundRegistration.h"
#include "platform/dinput/dinput.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CSoloGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CTimeTrialGameType.h"
#include "game/career/CurrentGame.h"
#include "game/io/CKartInputDriver.h"
#include "game/io/CSoundDriver.h"
#include "game/net/CNetworkDriver.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/CTaskRunner.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/RendererLock.h"
#include "game/shell/ScriptBinding.h"
#include "game/shell/StartupChecks.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <cstdio>
#include <ctime>

// The kart input driver, opened on the game window when the game flow starts it (a tool
// that runs the game in a window of its own has given it that one).
class CGameInputDriver : public CKartInputDriver {
public:
    bool Start() override {
        if (IGameContext* pkContext = GetGameContext(); pkContext && pkContext->GetWindowHandle())
            SetGameWindow(pkContext->GetInstance(), pkContext->GetWindowHandle());
        return CKartInputDriver::Start();
    }
};

namespace {

CKartApplication* App() { return CKartApplication::GetCurrentKart(); }

}  // namespace

KartProgram::KartProgram()
    : m_pkPilotContext(std::make_unique<CPilotRaceContext>()), m_pkRace(std::make_unique<CProgramRace>()) {}
KartProgram::~KartProgram() {
    if (GetHudRaceSource() == m_pkHudSource.get()) SetHudRaceSource(nullptr);
}

KartProgram& GetKartProgram() {
    static KartProgram s_kProgram;
    return s_kProgram;
}

CDriver* KartProgram::CreateDriver(int iIndex) {
    switch (iIndex) {
    case CDriverSet::RENDER: {
        auto pkScene = std::make_unique<CRaceSceneLink>();
        m_pkScene = pkScene.get();
        m_pkRender = new CRenderDriver(std::move(pkScene), std::make_unique<CInGameInterface>());
        m_pkScene->SetRenderDriver(m_pkRender);
        m_pkHudSource = std::make_unique<CHudGameSource>();
        SetHudRaceSource(m_pkHudSource.get());
        m_pkDialogCursor = std::make_unique<CInGameDialogCursor>(m_pkRender);
        m_pkScene->GetScene().SetCursor(m_pkDialogCursor.get());
        m_pkPilotContext->SetRenderDriver(m_pkRender);
        m_pkPilotContext->SetScene(&m_pkScene->GetScene());
        m_pkPilotContext->SetPhysics(nullptr);
        return m_pkRender;
    }
    case CDriverSet::MENU:
        // The career's ending movie plays full screen through the render driver.
        SetEndingMoviePlayer([this](const std::string& kPath) {
            CKartApplication* pkApp = App();
            if (!m_pkRender || !pkApp) return;
            CMovieScreen kScreen(m_pkRender, pkApp);
            kScreen.Play(kPath.c_str(), 0.1f, 1);
            kScreen.End();
        });
        return new CMenuDriver;
    case CDriverSet::INPUT:
        m_pkInput = new CGameInputDriver;
        return m_pkInput;
    case CDriverSet::AI: {
        auto* pkAI = new CAIDriver;
        // Hidden karts: the race scene's sectors; penalties: the current game's series.
        pkAI->SetTrackSectors(m_pkScene);
        pkAI->SetSeriesKindQuery([this] { return GetSeriesKind(); });
        m_pkAI = pkAI;
        return pkAI;
    }
    case CDriverSet::SOUND: {
        auto* pkSound = new CSoundDriver(this);
        if (m_pkScene) m_pkScene->SetSoundDriver(pkSound);
        return pkSound;
    }
    case CDriverSet::PILOT: {
        if (!m_pkRender) return nullptr;
        auto* pkPilots = new CGamePilotAnimator(*m_pkPilotContext, m_pkRender->GetSettings());
        if (m_pkScene) m_pkScene->SetPilotAnimator(pkPilots);
        m_pkPilots = pkPilots;
        return pkPilots;
    }
    case CDriverSet::PHYSICS:
        m_pkPhysics = new CGamePhysicsDriver;
        // The physics listens to the race keys of the input driver and drives its force
        // feedback; the set destroys the physics, made later, before the input.
        if (m_pkInput) m_pkPhysics->SetInput(m_pkInput);
        m_pkPilotContext->SetPhysics(m_pkPhysics);
        if (m_pkScene) m_pkScene->SetPhysicsDriver(m_pkPhysics);
        return m_pkPhysics;
    case CDriverSet::NETWORK: {
        // The session fills the lobby's screens of the menus (stateless, one per program).
        static CMenuLobbyView s_kLobbyView;
        auto* pkNetwork = new CNetworkDriver;
        pkNetwork->SetLobbyView(&s_kLobbyView);
        return pkNetwork;
    }
    default: return nullptr;
    }
}

std::unique_ptr<CGameMode> KartProgram::CreateRaceMode(CGameFlow* pkFlow) {
    ProgramRaceParts kParts;
    kParts.kRaceGame = [] { return GetCurrentRaceGame(); };
    kParts.pkScene = m_pkScene;
    kParts.pkRender = m_pkRender;
    kParts.pkPhysics = m_pkPhysics;
    kParts.pkInput = m_pkInput;
    kParts.pkPilots = m_pkPilotContext.get();
    kParts.pkPilotLink = m_pkPilots;
    kParts.pkAI = m_pkAI;
    m_pkRace->SetParts(kParts);
    return std::make_unique<CRaceMode>(pkFlow, m_pkRace.get());
}


void KartProgram::RegisterDriverSettings() {
    CSoundDriver* pkSound = CSoundDriver::GetInstance();
    if (!pkSound) return;
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkScripts->AddProperty("Sound.MusicVolume", ScriptBinding::BindInt(&pkSound->m_iMusicVolume));
    pkScripts->AddProperty("Sound.EffectVolume", ScriptBinding::BindInt(&pkSound->m_iEffectVolume));
    pkScripts->AddProperty("Sound.Provider", ScriptBinding::BindInt(&pkSound->m_iProviderIndex));
}

void KartProgram::UnregisterDriverSettings() {
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    for (const char* pcName : {"Sound.MusicVolume", "Sound.EffectVolume", "Sound.Provider"})
        pkScripts->RemoveProperty(pcName);
}

void KartProgram::SaveProfile() {
    // Only a profile the player made or chose is written: the defaults a first start runs
    // on would otherwise become a profile nobody created.
    SaveCurrentProfile();
}

std::string* KartProgram::GetLastProfileText() {
    return &GetLastProfileName();
}

void KartProgram::PlayIntro() {
    CKartApplication* pkApp = App();
    CDriverSet* pkSet = pkApp ? pkApp->GetDriverSet() : nullptr;
    CRenderDriver* pkRender = pkSet ? pkSet->GetRenderDriver() : nullptr;
    if (!pkRender) return;
    // The movie screen switches to 640 x 480 (and waits for the display) also when no
    // movie file is there: the intro's picture between the movies is shown in that mode.
    CMovieScreen kScreen(pkRender, pkApp);
    for (const char* pcMovie : {INTRO_MOVIE, STUDIO_MOVIE}) {
        if (pkApp->IsQuitRequested()) break;
        if (pcMovie == STUDIO_MOVIE) {
            ShowIntroContainer();
            if (pkApp->IsQuitRequested()) break;
        }
        std::string kPath = pkApp->GetMoviesFolder() + pcMovie;
        int iResult = kScreen.Play(kPath.c_str(), 0.0f, 1);
        char acLine[256];
        std::snprintf(acLine, sizeof acLine, "Movie %s: %s\n", pcMovie,
                      iResult == MoviePlayer::PLAY_DONE ? (kScreen.IsSkipped() ? "skipped" : "played")
                      : iResult == MoviePlayer::PLAY_NO_MOVIE ? "missing" : "no target");
        OutputDebugStringA(acLine);
        if (iResult == MoviePlayer::PLAY_DONE) ++m_iMoviesPlayed;
    }
    kScreen.End();
}

namespace {

void CallSleep(DWORD dwMs) { Sleep(dwMs); }
KartProgram::PauseFunction g_pfnIntroPause = CallSleep;

}  // namespace

void KartProgram::SetIntroPause(PauseFunction pfnPause) {
    g_pfnIntroPause = pfnPause ? pfnPause : CallSleep;
}

void KartProgram::ShowIntroContainer() {
    auto* pkIntro = new Container;
    pkIntro->SetName(INTRO_CONTAINER);
    pkIntro->SetPosition(0.0f, 0.0f, pkIntro->GetZ());
    pkIntro->SetSize(1.0f, 1.0f);
    pkIntro->SetBackgroundName(INTRO_BACKGROUND);
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkScripts->AddChild(pkIntro);
    pkIntro->RunLoadedHook();
    CScreenManager* pkScreens = GetScreenManager();
    pkScreens->SwitchScreen(pkIntro);
    pkScreens->DrawBackground();
    if (NiCamera* pkCamera = pkScreens->GetCamera()) {
        pkCamera->DrawScene();
        pkCamera->PresentFrame();
    }
    g_pfnIntroPause(INTRO_CONTAINER_MS);
    pkIntro->Hide();
    pkScreens->SetRoot(nullptr);
    pkScripts->RemoveChild(pkIntro);
    delete pkIntro;
}

bool KartProgram::IsQuitting() {
    return App() && App()->IsQuitRequested();
}

std::unique_ptr<ILoadingScreen> KartProgram::CreateLoadingScreen() {
    return std::make_unique<CLoadingScreen>();
}

std::unique_ptr<IKartPreview> KartProgram::CreateKartPreview() {
    // The start-up's loading screen may be drawing meanwhile.
    CRendererLock kLock;
    return std::make_unique<CKartPreview>();
}

void* KartProgram::GetLobbyListener() {
    return static_cast<ILobbyListener*>(&::GetLobbyListener());
}

void KartProgram::LoadChampionshipData() {
    ResetMultiChampionshipChoice();
    // The menus reach the career and the saved games through the career link (stateless).
    static CCareerLink s_kCareerLink;
    SetCareerLink(&s_kCareerLink);
    LoadAIQualifs();
    if (!ReadPilotTable())
        OutputDebugStringA("The pilot table \"data/championnat/pilots.txt\" is missing or holds too few pilots\n");
    ReadPrebuiltKarts();
    LoadCategoryThresholds();
    ReadPartCosts();
}

void KartProgram::DeleteGameType() {
    ReplaceCurrentGameType(GAME_NONE);
}

void KartProgram::FreeChampionshipData() {
    ReplaceCurrentGameType(GAME_NONE);
    DeleteCurrentGame();
    FreePilotTable();
}

void* KartProgram::GetGame() {
    return GetCurrentGame();
}

void KartProgram::SwitchToMenuGame() {
    ::SwitchToMenuGame();
}

void KartProgram::SwitchToRaceGame() {
    ::SwitchToRaceGame();
}

bool KartProgram::GetGhostOption() {
    auto* pkTrial = dynamic_cast<CTimeTrialGameType*>(GetCurrentGameType());
    return pkTrial && pkTrial->GhostKart;
}

void KartProgram::ProcessRaceResults() {
    if (CGameType* pkType = GetCurrentGameType()) pkType->ProcessRaceResults();
}

void KartProgram::StoreRaceResults(const CNetRaceResults* pkResults) {
    CGameType* pkType = GetCurrentGameType();
    if (pkType && pkResults) pkType->StoreRaceResults(*pkResults);
}

int KartProgram::GetGameType() {
    CGame* pkGame = GetCurrentGame();
    return pkGame && pkGame->GetDescription() ? pkGame->GetDescription()->GameType : GAME_NONE;
}

void KartProgram::RaiseCircuitFactor() {
    CGame* pkGame = GetCurrentGame();
    if (CircuitInstance* pkCircuit = pkGame ? pkGame->GetCurrentCircuit() : nullptr) pkCircuit->RaiseFactor();
}

int KartProgram::GetSeriesKind() {
    CGameType* pkType = GetCurrentGameType();
    return pkType ? pkType->GetSeriesKind() : RUN_PRACTICE;
}

void KartProgram::FailInput() {
    CKartApplication* pkApp = App();
    HWND hWnd = pkApp ? pkApp->GetWindowHandle() : nullptr;
    if (hWnd) PostMessageA(hWnd, WM_CLOSE, 0, 0);
    ShowMessageBox(GetLocalText(STRING_NO_INPUT), MB_ICONERROR);
    if (hWnd) DestroyWindow(hWnd);
}

void* KartProgram::GetWindowHandle() {
    return App() ? App()->GetWindowHandle() : nullptr;
}

const char* KartProgram::GetMusicFolder() {
    return App() ? App()->GetMusicFolder().c_str() : nullptr;
}

int KartProgram::GetWeather() {
    return m_pkScene ? m_pkScene->GetWeather() : 0;
}

int KartProgram::GetKartCategory() {
    IRaceRoster* pkRoster = GetRaceRoster();
    return pkRoster ? pkRoster->GetCircuitKartCategory() : 0;
}

int KartProgram::GetKartCount() {
    return m_pkPhysics ? m_pkPhysics->GetKartCount() : 0;
}

bool KartProgram::GetKartFrame(int iSlot, SoundKartFrame& rFrame) {
    // The kart's state record: the engines sound from the replayed karts as well.
    const CReplayFrame* pkFrame = nullptr;
    if (const CRaceContestant* pkContestant = GetCurrentRaceGame() ? GetCurrentRaceGame()->GetContestant(iSlot) : nullptr)
        pkFrame = &pkContestant->m_kFrame;
    else if (CKartPhysics* pkKart = m_pkPhysics ? m_pkPhysics->GetKart(iSlot) : nullptr)
        pkFrame = &pkKart->GetFrame();
    if (!pkFrame) return false;
    rFrame.fRpm = pkFrame->m_fRpm;
    rFrame.fSpeed = KartSpeed(*pkFrame);  // the record holds twice the speed
    return true;
}

int KartProgram::GetSoundPointCount() {
    return m_pkScene ? m_pkScene->GetScene().GetEnvironment().GetSoundPointCount() : 0;
}

bool KartProgram::GetSoundPoint(int iIndex, SoundPoint& rPoint) {
    return m_pkScene && m_pkScene->GetScene().GetEnvironment().GetSoundPoint(iIndex, rPoint.kPosition, rPoint.fScale,
                                                                            rPoint.iSampleId, rPoint.iStyle);
}

CApplication* CreateApplication() {
    // Start-up failures (already running, save folder) come before the first window.
    KartInstallSdlMessageBoxPresenter();
    NiRegisterAllEngineClasses();
    NiRegisterSoundClasses();
    RegisterDirectInputModule();
    CrtSrand(static_cast<unsigned>(std::time(nullptr)));
    // The program's own folder is the current one: data is found beside it.
    char acModule[4096] = {};
    if (GetModuleFileNameA(nullptr, acModule, sizeof acModule) > 0) {
        KartSplitPath kParts = _splitpath(acModule);
        std::string kFolder = kParts.kDrive + kParts.kDir;
        if (!kFolder.empty()) SetCurrentDirectoryA(kFolder.c_str());
    }
    StringTable::GetInstance().Load("data/scripts/local.txt");
    SingleInstanceLocks kLocks;
    if (!AcquireSingleInstance(kLocks)) return nullptr;
    auto* pkApp = new CKartApplication(GetLocalText(CKartApplication::STRING_CAPTION), &GetKartProgram(), kLocks);
    if (pkApp->HasFailed()) {
        delete pkApp;
        return nullptr;
    }
    return pkApp;
}
