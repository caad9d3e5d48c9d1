// The game flow, the mode switch, the menu mode and the race events.
#include "game/shell/CGameFlow.h"

#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/CTaskRunner.h"
#include "game/shell/CurrentDrivers.h"
#include "game/shell/SessionLink.h"

namespace {

using namespace CurrentDrivers;

constexpr int GAME_TYPE_CAREER = 2;
constexpr int GAME_TYPE_MULTIPLAYER = 3;
constexpr int GAME_TYPE_MAIN_MENU = 7;
constexpr int SERIES_COUNTDOWN = 2;

}  // namespace

// --- Modes.

CTaskState* CGameMode::NextMode() {
    CGameRoot* pkRoot = CGameRoot::GetCurrent();
    int iRequest = pkRoot ? pkRoot->GetModeRequest() : CGameRoot::REQUEST_NONE;
    if (pkRoot) pkRoot->ClearModeRequest();
    switch (iRequest) {
    case CGameRoot::REQUEST_NONE:
        return this;
    case CGameRoot::REQUEST_MENU:
        return m_pkOwner->GetMenuMode();
    case CGameRoot::REQUEST_RACE:
        // Without a race mode the menus stay.
        return m_pkOwner->GetRaceMode() ? static_cast<CTaskState*>(m_pkOwner->GetRaceMode()) : this;
    default:
        return nullptr;
    }
}

float CGameMode::ConsumeBudget() {
    CTaskRunner* pkRunner = GetRunner();
    return pkRunner ? pkRunner->ConsumeTime(pkRunner->GetBudget()) : 0.0f;
}

void CMenuMode::Enter(CTaskRunner* pkRunner) {
    CGameMode::Enter(pkRunner);
    IGameFlowServices* pkServices = m_pkOwner->GetServices();
    if (pkServices) {
        pkServices->SwitchToMenuGame();
        pkServices->ProcessRaceResults();
    }
    if (CRenderDriver* pkRender = Render()) pkRender->Prepare();
    if (IKartPreview* pkPreview = m_pkOwner ? m_pkOwner->GetKartPreview() : nullptr) pkPreview->AttachReflections();
    CDriver* pkMenu = DriverAt(CDriverSet::MENU);
    if (pkMenu) {
        pkMenu->Start();
        pkMenu->Load();
    }
    IInputControl* pkInput = Input();
    IMenuDriverLink* pkMenuLink = Drivers() ? Drivers()->GetMenu() : nullptr;
    if (pkInput) {
        if (pkMenu) pkInput->AddListener(pkMenu, InputEvent::KIND_ALL);
        if (pkMenuLink) pkMenuLink->AttachCursorListener();
        pkInput->AddListener(this, InputEvent::KIND_KEYBOARD_2);
        if (InputTextSink* pkSink = pkMenuLink ? pkMenuLink->GetTextSink() : nullptr) pkInput->SetTextSink(pkSink);
        pkInput->Flush();
        pkInput->Resume();
    }
    if (IGameSound* pkSound = Drivers() ? Drivers()->GetSound() : nullptr) {
        pkSound->StopRaceSounds();
        pkSound->PlayMenuMusic();
    }
    m_bFirstFrame = true;
}

CTaskState* CMenuMode::Update() {
    float fElapsed = ConsumeBudget();
    // The first frame after loading advances by a fixed step, whatever it measured.
    if (m_bFirstFrame) {
        fElapsed = FIRST_FRAME_SECONDS;
        m_bFirstFrame = false;
    }
    m_fLastElapsed = fElapsed;
    INetworkLink* pkNet = Drivers() ? Drivers()->GetNetwork() : nullptr;
    if (pkNet) pkNet->Receive(fElapsed);
    CGameRoot* pkRoot = CGameRoot::GetCurrent();
    if (CDriver* pkMenu = DriverAt(CDriverSet::MENU))
        if (!pkRoot || pkRoot->GetModeRequest() == CGameRoot::REQUEST_NONE) pkMenu->Update(fElapsed);
    if (pkNet) pkNet->Send(fElapsed);
    if (CDriver* pkSound = DriverAt(CDriverSet::SOUND)) pkSound->Update(fElapsed);
    return NextMode();
}

void CMenuMode::Leave() {
    IInputControl* pkInput = Input();
    CDriver* pkMenu = DriverAt(CDriverSet::MENU);
    if (pkInput) {
        pkInput->Suspend();
        pkInput->RemoveListener(this);
        if (pkMenu) pkInput->RemoveListener(pkMenu);
        pkInput->ClearTextSink();
    }
    if (IMenuDriverLink* pkMenuLink = Drivers() ? Drivers()->GetMenu() : nullptr) pkMenuLink->DetachCursorListener();
    if (pkMenu) pkMenu->Stop();
    CGameMode::Leave();
}

// --- Flow.

CGameFlow::CGameFlow(IGameFlowServices* pkServices, std::unique_ptr<CGameMode> pkRaceMode)
    : CGameMode(this, "CGameFlow"), m_pkServices(pkServices), m_kMenuMode(this),
      m_pkRaceMode(std::move(pkRaceMode)) {
    SetRaceEvents(this);
}

CGameFlow::~CGameFlow() {
    m_kModes.Clear();
    if (GetRaceEvents() == this) SetRaceEvents(nullptr);
}

void CGameFlow::SetupKeyMaps() {
    IInputControl* pkInput = Input();
    if (!pkInput) return;
    InputKeyMap kKeys{{28, ACTION_SELECT}, {156, ACTION_SELECT}, {1, ACTION_BACK}, {57, ACTION_SPACE}};
    pkInput->SetKeyMap(kKeys, InputEvent::KIND_KEYBOARD_2);
    InputKeyMap kMouse{{0, ACTION_SELECT}};
    pkInput->SetKeyMap(kMouse, InputEvent::KIND_MOUSE);
}

void CGameFlow::Enter(CTaskRunner* pkRunner) {
    CGameMode::Enter(pkRunner);
    if (m_pkServices) m_pkServices->PlayIntro();
    if (m_pkServices && m_pkServices->IsQuitting()) return;

    std::unique_ptr<ILoadingScreen> pkLoading = m_pkServices ? m_pkServices->CreateLoadingScreen() : nullptr;
    if (pkLoading) pkLoading->SetProgressStep(0.02f);
    CDriver* pkSound = DriverAt(CDriverSet::SOUND);
    CDriver* pkInputDriver = DriverAt(CDriverSet::INPUT);
    if (pkSound) pkSound->Start();
    if (pkLoading) pkLoading->SetProgressTarget(0.3f);
    if (pkInputDriver) pkInputDriver->Start();
    if (pkLoading) pkLoading->SetProgressTarget(0.8f);
    SetupKeyMaps();
    if (m_pkServices) m_pkKartPreview = m_pkServices->CreateKartPreview();
    if (pkSound) pkSound->Load();
    if (pkInputDriver) pkInputDriver->Load();
    if (pkLoading) pkLoading->SetProgressTarget(1.0f);

    CGameRoot* pkRoot = CGameRoot::GetCurrent();
    int iRequest = pkRoot ? pkRoot->GetModeRequest() : CGameRoot::REQUEST_MENU;
    if (iRequest == CGameRoot::REQUEST_MENU) {
        pkRoot->ClearModeRequest();
        m_kModes.Push(&m_kMenuMode);
    } else if (iRequest == CGameRoot::REQUEST_RACE && m_pkRaceMode) {
        pkRoot->ClearModeRequest();
        m_kModes.Push(m_pkRaceMode.get());
    }
    if (CDriver* pkNet = DriverAt(CDriverSet::NETWORK)) {
        pkNet->Start();
        pkNet->Load();
    }
    if (pkLoading) pkLoading->Stop();
    pkLoading.reset();

    IInputControl* pkInput = Input();
    if (pkInput && !pkInput->HasStarted()) {
        Leave();
        if (m_pkServices) m_pkServices->FailInput();
    }
}

CTaskState* CGameFlow::Update() {
    float fElapsed = ConsumeBudget();
    m_fFlowClock += fElapsed;
    if (IsApplicationActive())
        if (CDriver* pkInput = DriverAt(CDriverSet::INPUT)) pkInput->Update(fElapsed);
    m_kModes.Tick(fElapsed);
    return this;
}

void CGameFlow::Leave() {
    m_kModes.Clear();
    m_pkKartPreview.reset();
    for (int i : {CDriverSet::INPUT, CDriverSet::SOUND, CDriverSet::NETWORK})
        if (CDriver* pkDriver = DriverAt(i)) pkDriver->Stop();
    CGameMode::Leave();
}

// --- Race events.

void CGameFlow::OnKartLeft(int iSlot) {
    if (iSlot < 0 || iSlot >= CDriverLinker::MAX_KARTS) return;
    CRenderDriver* pkRender = Render();
    bool bWasFollowed = pkRender && pkRender->GetFollowedKart() == iSlot;
    // The end-of-race camera is one that follows a chosen kart.
    bool bEndCamera = pkRender && pkRender->IsKartFollowed();
    // Switching the kart's racing view off moves the camera on when it followed the kart:
    // once, not again after a move of the flow's own.
    if (pkRender) {
        pkRender->SetKartFlag(iSlot, false);
        pkRender->SetKartRacing(iSlot, false);
    }
    // The replay records the kart no more from here on.
    if (IReplayLink* pkReplay = GetReplayLink()) pkReplay->SetKartActive(iSlot, false);
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        if (CDriverLinker::CKartHandle* pkHandle = pkLinker->GetKartHandle(iSlot))
            pkHandle->SetState(CDriverLinker::STATE_LEFT);
    // Only a kart whose player left the running race ends a network race. One whose player
    // left while the race loaded never raced; one that finished or was disqualified fades
    // out a few seconds after its end (the withdrawal), while the others still race for
    // their places. In both cases the others race on and the camera stays where it is.
    IRaceRoster* pkRoster = GetRaceRoster();
    ISessionLink* pkSession = GetSessionLink();
    const int iKart = pkRoster ? pkRoster->KartOfSlot(iSlot) : -1;
    bool bNeverRaced = pkRoster && pkSession && pkSession->LeftWhileLoading(iKart);
    int iEndStatus = pkRoster && iKart >= 0 && iKart < CDriverLinker::MAX_KARTS ? pkRoster->GetEndStatus(iKart) : 0;
    bool bEndedOnTrack = iEndStatus == 2 || iEndStatus == 3;
    if (!bEndCamera) {
        if (m_pkServices && m_pkServices->GetGameType() == GAME_TYPE_MULTIPLAYER && !bNeverRaced && !bEndedOnTrack) {
            if (pkRender) pkRender->SetCameraTarget(iSlot);
            ILapTable* pkTable = GetLapTable();
            bool bOver = pkTable && pkTable->GetRaceState() == ILapTable::RACE_OVER;
            if (NetworkRole() != INetworkLink::ROLE_CLIENT && !bOver)
                if (IAIDriverLink* pkAI = Drivers() ? Drivers()->GetAI() : nullptr) pkAI->CompleteRaceResults();
        }
    } else if (bWasFollowed && pkRender) {
        pkRender->UseKartCameras();
    }
    if (m_pkRaceLink) m_pkRaceLink->BeginEndFade();
}

void CGameFlow::OnRaceResults(const CNetRaceResults* pkResults) {
    if (m_pkRaceLink) m_pkRaceLink->SetRaceEndState(RACE_END_RESULTS);
    if (m_pkServices) m_pkServices->StoreRaceResults(pkResults);
    IRaceRoster* pkRoster = GetRaceRoster();
    int iLocalKart = pkRoster && pkRoster->GetContestantCount() > 0 ? pkRoster->KartOfSlot(0) : -1;
    bool bPlayerQuit = pkRoster && iLocalKart >= 0 && pkRoster->GetEndStatus(iLocalKart) == 1;
    if (!bPlayerQuit && m_pkRaceLink)
        m_pkRaceLink->BeginEndFade();
    else if (CGameRoot* pkRoot = CGameRoot::GetCurrent())
        pkRoot->RequestMenu();
}

void CGameFlow::OnRaceLoaded() {
    m_iGhostLap = -1;
    m_fGhostLapTime = 0.0f;
    if (std::unique_ptr<ILoadingScreen> pkLoading = TakeCurrentLoadingScreen()) pkLoading->Stop();
    CRenderDriver* pkRender = Render();
    bool bCountdownRace = m_pkServices && m_pkServices->GetSeriesKind() == SERIES_COUNTDOWN &&
                          m_pkServices->GetGameType() != GAME_TYPE_MAIN_MENU;
    if (!bCountdownRace) {
        if (pkRender) pkRender->UseKartCameras();
        m_bLocalReady = m_bStartSignal = m_bCountdownBegun = true;
        OnLocalReady();
    } else {
        m_bLocalReady = m_bStartSignal = m_bCountdownBegun = false;
        if (pkRender) pkRender->StartIntroFlight();
    }
    if (IPhysicsLink* pkPhysics = Drivers() ? Drivers()->GetPhysics() : nullptr) pkPhysics->EnableKarts(false);
    // A networked race waits for the others: the session controller hears that this one loaded.
    if (NetworkRole() != 0)
        if (ISessionLink* pkSession = GetSessionLink()) pkSession->OnRaceStart();
}

void CGameFlow::OnLocalReady() {
    m_bLocalReady = true;
    if (CRenderDriver* pkRender = Render()) {
        if (m_pkServices && m_pkServices->GetGameType() == GAME_TYPE_MAIN_MENU)
            pkRender->UseTracksideCameras();
        else
            pkRender->UseKartCameras();
    }
    const int iRole = NetworkRole();
    if (iRole == INetworkLink::ROLE_NONE) {
        OnStartSignal();
    } else if (m_bStartSignal) {
        StartCountdown();
    } else if (m_pkRaceLink) {
        IRaceRoster* pkRoster = GetRaceRoster();
        if (iRole == INetworkLink::ROLE_CLIENT)
            m_pkRaceLink->ShowDialog(DIALOG_WAIT_HOST);
        else if (pkRoster && pkRoster->GetContestantCount() > 1)
            m_pkRaceLink->ShowDialog(DIALOG_WAIT_PLAYERS);
    }
}

void CGameFlow::OnStartSignal() {
    m_bStartSignal = true;
    if (m_pkRaceLink) {
        m_pkRaceLink->SetClockRunning(true);
        m_pkRaceLink->SetRaceClock(-10000.0f);
        m_pkRaceLink->SetCountdownRunning(true);
    }
    if (m_bLocalReady) StartCountdown();
}

void CGameFlow::StartCountdown() {
    bool bMainMenu = m_pkServices && m_pkServices->GetGameType() == GAME_TYPE_MAIN_MENU;
    if (CRenderDriver* pkRender = Render()) {
        if (bMainMenu)
            pkRender->UseTracksideCameras();
        else
            pkRender->UseKartCameras();
    }
    float fClock = 0.0f;
    if (!bMainMenu && m_pkServices && m_pkServices->GetSeriesKind() == SERIES_COUNTDOWN) {
        // The host starts a second earlier to cover the message to the clients; a client
        // waits for the host's clock.
        int iRole = NetworkRole();
        fClock = iRole == 0 ? -5.0f : iRole == 1 ? -6.0f : -10000.0f;
        if (CRenderDriver* pkRender = Render()) pkRender->SetCountDown(1);
    }
    if (m_pkRaceLink) {
        m_pkRaceLink->SetRaceClock(fClock);
        m_pkRaceLink->CloseDialog();
    }
}

void CGameFlow::OnCountdown(float fRaceClock) {
    if (!m_bCountdownBegun) {
        bool bMainMenu = m_pkServices && m_pkServices->GetGameType() == GAME_TYPE_MAIN_MENU;
        if (!bMainMenu && m_pkServices && m_pkServices->GetSeriesKind() == SERIES_COUNTDOWN)
            if (CRenderDriver* pkRender = Render()) pkRender->SetCountDown(1);
        if (m_pkRaceLink) m_pkRaceLink->CloseDialog();
        m_bCountdownBegun = true;
    }
    if (!m_bLocalReady && fRaceClock > -15.0f)
        if (CRenderDriver* pkRender = Render()) pkRender->EndIntroFlight();
    ILapTable* pkTable = GetLapTable();
    if (fRaceClock > 0.0f && (!pkTable || pkTable->GetRaceState() != ILapTable::RACE_OVER)) {
        if (IAIDriverLink* pkAI = Drivers() ? Drivers()->GetAI() : nullptr) pkAI->StartRace();
        if (IPhysicsLink* pkPhysics = Drivers() ? Drivers()->GetPhysics() : nullptr) pkPhysics->EnableKarts(true);
        if (m_pkRaceLink) m_pkRaceLink->OnRaceStarted();
    }
}

void CGameFlow::OnKartRaceEnd(int iKartNumber, int iEndStatus) {
    IRaceRoster* pkRoster = GetRaceRoster();
    // Kart numbers also come from network messages: anything outside the race is dropped.
    if (!pkRoster || iKartNumber < 0 || iKartNumber >= CDriverLinker::MAX_KARTS) return;
    int iSlot = pkRoster->SlotOfKart(iKartNumber);
    if (iSlot < 0 || iSlot >= pkRoster->GetContestantCount()) return;
    if (pkRoster->GetEndStatus(iKartNumber) != 0) return;
    CDriverLinker* pkLinker = CDriverLinker::GetCurrent();
    CDriverLinker::CKartHandle* pkHandle = pkLinker ? pkLinker->GetKartHandle(iSlot) : nullptr;
    if (pkHandle) pkHandle->SetState(KART_STATE_ENDED);
    SetRacingKartCount(GetRacingKartCount() - 1);
    pkRoster->SetEndStatus(iKartNumber, iEndStatus);
    CRenderDriver* pkRender = Render();
    if (pkRender) {
        if (iEndStatus == 1 || iEndStatus == 2)
            pkRender->ShowKartMessage(iSlot, pkRoster->GetContestantName(iSlot), iEndStatus == 2);
        else if (iEndStatus == 3 && iSlot == 0)
            pkRender->UseTracksideCameras();
    }
    if (iSlot == 0 && pkHandle)
        if (IInputControl* pkInput = Input()) pkInput->RemoveListener(pkHandle);
    ILapTable* pkTable = GetLapTable();
    if (pkRender && pkTable && pkTable->GetRaceState() == ILapTable::RACE_RUNNING) pkRender->MarkKartFinished(iSlot);
}

bool CGameFlow::IsDialogOpen() {
    return m_pkRaceLink && m_pkRaceLink->GetDialogKind() != 0;
}

void CGameFlow::OnDialogAnswer(int iButton) {
    if (m_pkRaceLink) m_pkRaceLink->OnDialogAnswer(iButton);
}

void CGameFlow::RequestRace() {
    if (CGameRoot* pkRoot = CGameRoot::GetCurrent()) pkRoot->RequestRace();
}

void CGameFlow::OnKartLap(int iSlot, int iLap, float fTime) {
    if (iSlot < 0 || iSlot >= CDriverLinker::MAX_KARTS) return;
    IReplayLink* pkReplay = GetReplayLink();
    if (pkReplay) pkReplay->MarkLapStart(iSlot);
    // A career's laps raise the current circuit's factor.
    if (m_pkServices && m_pkServices->GetGameType() == GAME_TYPE_CAREER) m_pkServices->RaiseCircuitFactor();
    // The ghost run: the local kart's best lap so far (lap n is the replay's lap range
    // n - 1) is the ghost's range, and the ghost shows once the first lap is done.
    CRenderDriver* pkRender = Render();
    bool bGhostRun = m_pkRaceLink && m_pkRaceLink->IsGhostAllowed() && !(pkRender && pkRender->IsReplayView());
    if (!bGhostRun || !pkReplay || iSlot != 0 || iLap < 1) return;
    if (m_iGhostLap < 0 || fTime < m_fGhostLapTime) {
        m_iGhostLap = iLap - 1;
        m_fGhostLapTime = fTime;
    }
    pkReplay->SelectLapRange(0, m_iGhostLap);
    pkReplay->EnableLapReplay();
    if (pkRender) pkRender->SetGhostKartState(GHOST_ENABLED, 1);
}

bool CGameFlow::IsReplayAllowed() {
    return m_pkRaceLink && m_pkRaceLink->IsGhostAllowed();
}
