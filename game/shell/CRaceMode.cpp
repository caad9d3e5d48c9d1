// The race mode: entry, frame, dialogs and pause, end of race and replay view, leave.
#include "game/shell/CRaceMode.h"

#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/CTaskRunner.h"
#include "game/shell/CurrentDrivers.h"
#include "game/shell/IGameContext.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/KeyNames.h"
#include "game/shell/RendererLock.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Time.h"

#include <string>

namespace {

using namespace CurrentDrivers;

// The texts of each dialog kind: title, second text (0 none), first and second button.
struct DialogTexts {
    int iTitle;
    int iText;
    int iFirst;
    int iSecond;
};
constexpr DialogTexts DIALOG_TEXTS[CRaceMode::DIALOG_KIND_COUNT] = {
    {0, 0, 0, 0},     {40, 39, 32, 34}, {41, 0, 32, 34}, {42, 0, 32, 34}, {44, 0, 32, 34}, {45, 0, 32, 34},
    {46, 0, 32, 34},  {47, 0, 32, 34},  {40, 0, 32, 34}, {49, 0, 30, 36}, {49, 0, 30, 36},
};

// Index of a button text among 30, 32, 34 and 36.
int TextKeyIndex(int iString) { return (iString - CRaceMode::STRING_WAIT) / 2; }

std::string Text(int iString) { return iString ? GetLocalString(iString) : std::string(); }

void CallSleep(int iMs) { Sleep(static_cast<DWORD>(iMs)); }

}  // namespace

CRaceMode::CRaceMode(CGameFlow* pkOwner, IRaceModeServices* pkServices)
    : CGameMode(pkOwner, "CRaceMode"), m_pkServices(pkServices), m_kSleep(CallSleep) {
    if (m_pkServices) m_pkReplay = m_pkServices->CreateReplayRecorder();
    if (m_pkReplay) SetReplayLink(m_pkReplay.get());
    if (m_pkOwner) m_pkOwner->SetRaceModeLink(this);
}

CRaceMode::~CRaceMode() {
    if (m_pkOwner) m_pkOwner->SetRaceModeLink(nullptr);
    if (m_pkReplay && ::GetReplayLink() == m_pkReplay.get()) SetReplayLink(nullptr);
}

// --- Entry.

void CRaceMode::Check(bool bOk, const char* pcStep) {
    if (bOk) return;
    m_bLoaded = false;
    OutputDebugStringA((std::string("The race cannot load: ") + pcStep + " failed\n").c_str());
}

void CRaceMode::Enter(CTaskRunner* pkRunner) {
    IGameFlowServices* pkFlowServices = m_pkOwner ? m_pkOwner->GetServices() : nullptr;
    IGameSound* pkSound = Sound();
    IInputControl* pkInput = Input();
    IAIDriverLink* pkAI = AI();
    CRenderDriver* pkRender = Render();
    m_bLoaded = true;

    // 1. Music off, the mode entered with no dialog, the race game made.
    if (pkSound) pkSound->StopMusic();
    CGameMode::Enter(pkRunner);
    m_iDialog = DIALOG_NONE;
    m_aiDialogKeys[0] = m_aiDialogKeys[1] = 0;
    if (pkFlowServices) pkFlowServices->SwitchToRaceGame();
    IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr;
    const int iKarts = pkRaceGame ? pkRaceGame->GetContestantCount() : 0;
    // The race's own services: its roster, its lap table and the count of racing karts.
    SetRaceRoster(pkRaceGame);
    SetLapTable(pkAI ? pkAI->GetLapTable() : nullptr);
    SetRacingKartCount(iKarts);
    const int iGameType = pkFlowServices ? pkFlowServices->GetGameType() : 0;

    // 2. The race's linker; the ghost of a time trial.
    CDriverSet* pkSet = Drivers();
    m_pkLinker = pkSet ? std::make_unique<CDriverLinker>(*pkSet) : nullptr;
    m_bGhost = iGameType == GAME_TIME_TRIAL && pkFlowServices && pkFlowServices->GetGhostOption();
    m_bCountdownRunning = false;
    if (m_pkServices) m_pkServices->PrepareRace();

    // 3. The menus' lights go, the render device is prepared, the race sounds load.
    {
        CRendererLock kLock;
        if (IKartPreview* pkPreview = m_pkOwner ? m_pkOwner->GetKartPreview() : nullptr) pkPreview->DetachLights();
        if (pkRender) pkRender->Prepare();
    }
    if (pkSound) pkSound->LoadRaceSounds();
    SetLoadingProgress(PROGRESS_SOUNDS);

    // 4. Drivers started and loaded in their fixed order.
    CDriver* pkRenderDriver = DriverAt(CDriverSet::RENDER);
    CDriver* pkPhysics = DriverAt(CDriverSet::PHYSICS);
    CDriver* pkPilots = DriverAt(CDriverSet::PILOT);
    if (pkRenderDriver) {
        CRendererLock kLock;
        Check(pkRenderDriver->Start(), "the track and karts");
    }
    SetLoadingProgress(PROGRESS_RENDER);
    if (pkPhysics) Check(pkPhysics->Start(), "the physics");
    if (pkPilots) Check(pkPilots->Start(), "the pilots");
    if (pkRenderDriver) {
        CRendererLock kLock;
        Check(pkRenderDriver->Load(), "the race scene");
    }
    SetLoadingProgress(PROGRESS_LOADED);

    // 5.
    if (pkRender) {
        CRendererLock kLock;
        pkRender->UseKartCameras();
    }
    if (pkPhysics) Check(pkPhysics->Load(), "the track borders");
    if (pkPilots) Check(pkPilots->Load(), "the pilot animations");

    // 6. The replay (the pilots reach it as the race's replay link) calls the race back
    // through the race mode's link.
    m_kReplayLink.Fill(pkRaceGame, Pilots(), pkRender, pkSound, this);
    if (m_pkReplay) m_pkReplay->Start(m_kReplayLink.GetTarget());

    // 7. One kart handle per kart. In the attract race and the batch run only pilots
    // drive kart 0: its handle's input is not the player's activity.
    if (m_pkLinker) {
        m_pkLinker->CreateKartHandles(iKarts);
        m_pkLinker->SetLocalActivityReported(iGameType != GAME_BATCH && iGameType != GAME_MAIN_MENU);
    }

    // 8. The race key maps.
    if (m_pkServices) m_pkServices->InstallRaceKeyMaps();
    SetLoadingProgress(PROGRESS_DONE);

    // 9, 10.
    m_bMainMenu = iGameType == GAME_MAIN_MENU;
    SetupPlayerInput();
    if (m_pkServices) m_pkServices->ConnectKartStates();

    // 11. The start grid.
    PlaceKartsOnGrid();

    // 12. The AI, then the listeners in their order: kart 0, the AI, the race mode.
    if (CDriver* pkAIDriver = DriverAt(CDriverSet::AI)) {
        Check(pkAIDriver->Start(), "the computer pilots");
        Check(pkAIDriver->Load(), "the racing line");
    }
    if (pkInput && pkAI) {
        if (InputListener* pkListener = pkAI->GetInputListener())
            pkInput->AddListener(pkListener, InputEvent::KIND_ALL);
        if (InputTextSink* pkSink = pkAI->GetTextSink()) pkInput->SetTextSink(pkSink);
    }
    if (pkInput) pkInput->AddListener(this, InputEvent::KIND_ALL);
    SetLoadingProgress(PROGRESS_DONE);

    // 13.
    if (IRaceEvents* pkEvents = GetRaceEvents()) pkEvents->OnRaceLoaded();
    if (pkInput) {
        pkInput->Flush();
        pkInput->Resume();
    }
    if (pkSound) pkSound->PlayRaceMusic();

    // 14. The dialogs' hot keys.
    for (int iString : {STRING_WAIT, STRING_QUIT, STRING_CONTINUE, STRING_LEAVE})
        m_aiTextKeys[TextKeyIndex(iString)] = GetHotKeyScanCode(GetLocalText(iString));

    // 15. The race's flags. The idle pause is off in a networked race and where only
    // pilots drive (the attract race and the batch run).
    m_iFrames = 0;
    m_bReplayView = false;
    m_bFirstFrame = true;
    m_bRaceActive = true;
    m_bCountdownTicks = !IsNetworked();
    m_bIdleCheck = !IsNetworked() && iGameType != GAME_BATCH && iGameType != GAME_MAIN_MENU;
    IGameContext* pkContext = GetGameContext();
    m_bBatch = pkContext && pkContext->IsBatchMode();
    if (IRaceEvents* pkEvents = GetRaceEvents()) pkEvents->ClearFlags();
    if (m_bMainMenu && pkRender) pkRender->SetHudVisible(false);

    // 16. The ghost of a time trial.
    if (m_bGhost) {
        if (m_pkReplay) m_pkReplay->SetGhostMode(true);
        CKartVisual* pkGhost = nullptr;
        if (pkRender) {
            CRendererLock kLock;
            pkGhost = pkRender->CreateGhostKart();
        }
        if (IPilotLink* pkPilotLink = Pilots()) pkPilotLink->SetGhostKart(pkGhost);
    }

    // 17.
    m_fFade = 0.0f;
    m_bFadeOut = m_bFadeIn = false;

    // A race that could not load goes back to the menus at its first frame.
    if (!m_bLoaded) {
        if (CGameRoot* pkRoot = CGameRoot::GetCurrent()) pkRoot->RequestMenu();
    } else {
        // What a run from outside waits for (the menus log their screens alike).
        OutputDebugStringA("Race mode: the race is loaded\n");
    }
}

void CRaceMode::SetupPlayerInput() {
    IInputControl* pkInput = Input();
    if (pkInput) {
        pkInput->Flush();
        // The attract race takes no driving input: a key press goes to the race mode.
        CDriverLinker::CKartHandle* pkHandle = m_pkLinker ? m_pkLinker->GetKartHandle(0) : nullptr;
        if (!m_bMainMenu && pkHandle) pkInput->AddListener(pkHandle, InputEvent::KIND_ALL);
    }
    if (m_pkServices) m_pkServices->SetupForceFeedback();
}

void CRaceMode::ComputeGridPositions(int iCount) {
    for (int& iPlace : m_aiGrid) iPlace = -1;
    IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr;
    if (!pkRaceGame) return;
    bool abTaken[8] = {};
    // The place of each kart number in the start order.
    for (int i = 0; i < iCount; ++i) {
        const int iKart = pkRaceGame->KartOfSlot(i);
        for (int iPlace = 0; iPlace < 8 && iKart >= 0; ++iPlace) {
            if (!abTaken[iPlace] && pkRaceGame->GetStartOrderEntry(iPlace) == iKart) {
                m_aiGrid[i] = iPlace;
                abTaken[iPlace] = true;
                break;
            }
        }
    }
    // A kart the start order does not name gets the first free place, so that no two
    // karts stand on one place.
    for (int i = 0; i < iCount; ++i) {
        for (int iPlace = 0; iPlace < 8 && m_aiGrid[i] < 0; ++iPlace) {
            if (!abTaken[iPlace]) {
                m_aiGrid[i] = iPlace;
                abTaken[iPlace] = true;
            }
        }
    }
}

int CRaceMode::GetGridPosition(int iSlot) const {
    return iSlot >= 0 && iSlot < 8 ? m_aiGrid[iSlot] : -1;
}

void CRaceMode::PlaceKartsOnGrid() {
    IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr;
    int iCount = pkRaceGame ? pkRaceGame->GetContestantCount() : 0;
    if (iCount > CDriverLinker::MAX_KARTS) iCount = CDriverLinker::MAX_KARTS;
    ComputeGridPositions(iCount);
    const bool bNetworked = IsNetworked();
    for (int i = 0; i < iCount; ++i) {
        const CReplayFrame* pkFrame = pkRaceGame->PlaceOnGrid(i, m_aiGrid[i]);
        CDriverLinker::CKartHandle* pkHandle = m_pkLinker ? m_pkLinker->GetKartHandle(i) : nullptr;
        if (!pkFrame || !pkHandle) continue;
        // Another machine drives a remote kart: its first control record is its grid pose.
        const int iState = bNetworked && i != 0 ? 1 : 0;
        pkHandle->Notify(*pkFrame, false);
        pkHandle->SetState(iState);
        if (iState == 1) pkHandle->SetControls(*pkFrame);
    }
}

// --- Frame.

CTaskState* CRaceMode::Update() {
    float fElapsed = ConsumeBudget();
    // The first frame after loading advances by a fixed step, whatever it measured.
    if (m_bFirstFrame) fElapsed = FIRST_FRAME_SECONDS;
    CGameRoot* pkRoot = CGameRoot::GetCurrent();
    if (!pkRoot || pkRoot->GetModeRequest() == CGameRoot::REQUEST_NONE) RunFrame(fElapsed);

    // 12.
    if (m_bFirstFrame)
        if (IGameSound* pkSound = Sound()) pkSound->StartAmbientSounds();
    m_bFirstFrame = false;
    ++m_iFrames;

    // 13. Fade-out after the race, into the replay view.
    CRenderDriver* pkRender = Render();
    if (m_bFadeOut) {
        m_fFade += fElapsed;
        const int iOffset = static_cast<int>(m_fFade * static_cast<float>(GAMMA_BLACK));
        if (pkRender) pkRender->SetGammaOffset(iOffset);
        if (iOffset <= GAMMA_BLACK) {
            m_bFadeOut = false;
            m_fFade = 0.0f;
            m_bFadeIn = true;
            EnterReplayView();
        }
    }
    // 14. Fade-in of the replay view.
    if (m_bFadeIn) {
        m_fFade += fElapsed;
        int iOffset = static_cast<int>(m_fFade * static_cast<float>(-GAMMA_BLACK) + static_cast<float>(GAMMA_BLACK));
        if (iOffset > 0) {
            m_bFadeIn = false;
            if (IInGameDialogs* pkDialogs = m_pkServices ? m_pkServices->GetInGameDialogs() : nullptr)
                pkDialogs->SetReplayBarEnabled(true);
            iOffset = 0;
        }
        if (pkRender) pkRender->SetGammaOffset(iOffset);
    }
    // 15.
    return NextMode();
}

void CRaceMode::RunFrame(float fElapsed) {
    IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr;
    IRaceEvents* pkEvents = GetRaceEvents();
    // 1.
    const float fClock = pkRaceGame ? pkRaceGame->GetRaceClock() : 0.0f;
    // 2.
    if (m_bRaceActive) {
        if (m_bCountdownTicks && m_bCountdownRunning && pkEvents) pkEvents->OnCountdown(fClock);
        if (!m_bReplayView) {
            const float fIdle = pkEvents ? pkEvents->GetFlowClock() : 0.0f;
            // Once the player's own race ended there is nothing to wait for: the others
            // race on to the results.
            if (m_bIdleCheck && fIdle > IDLE_PAUSE_SECONDS && !HasLocalKartEnded()) {
                OpenPauseDialog();
            } else if (m_bMainMenu && fIdle > ATTRACT_SECONDS) {
                ClearEndFlag();
                RequestMenus();
            }
            // A pause opened just now stops the AI and the clock in this frame already.
            if (m_bRaceActive)
                if (IAIDriverLink* pkAI = AI()) pkAI->UpdateRace(fElapsed);
        }
        if (m_bRaceActive && pkRaceGame) pkRaceGame->AdvanceClock(fElapsed);
    }
    INetworkLink* pkNet = Network();
    // 3-7.
    if (pkNet) pkNet->Receive(fElapsed);
    if (!m_bReplayView)
        if (CDriver* pkPhysics = DriverAt(CDriverSet::PHYSICS)) pkPhysics->Update(fElapsed);
    if (m_bRaceActive && !m_bReplayView)
        if (CDriver* pkAI = DriverAt(CDriverSet::AI)) pkAI->Update(fElapsed);
    if (pkNet) pkNet->Send(fElapsed);
    if (m_bRaceActive && !m_bReplayView)
        if (CDriver* pkPilots = DriverAt(CDriverSet::PILOT)) pkPilots->Update(fElapsed);
    // 8. A dialog whose closing ended the race takes the game back to the menus.
    if (IInGameDialogs* pkDialogs = m_pkServices ? m_pkServices->GetInGameDialogs() : nullptr) {
        if (pkDialogs->Tick(fElapsed)) {
            ClearEndFlag();
            RequestMenus();
        }
    }
    // 9-11.
    if (m_pkReplay) m_pkReplay->Tick(fClock, fElapsed);
    if (m_iFrames > 0)
        if (CDriver* pkRender = DriverAt(CDriverSet::RENDER)) pkRender->Update(fElapsed);
    if (m_bRaceActive)
        if (CDriver* pkSound = DriverAt(CDriverSet::SOUND)) pkSound->Update(fElapsed);
}

// --- Dialogs and pause.

void CRaceMode::OpenPauseDialog() {
    const int iRole = NetworkRole();
    int iKind;
    if (IsRaceOver()) {
        iKind = iRole == INetworkLink::ROLE_CLIENT ? DIALOG_RACE_OVER_CLIENT : DIALOG_RACE_OVER;
    } else if (iRole == INetworkLink::ROLE_HOST) {
        iKind = DIALOG_PAUSE_HOST;
    } else if (iRole == INetworkLink::ROLE_CLIENT) {
        iKind = DIALOG_PAUSE_CLIENT;
    } else {
        IGameFlowServices* pkFlowServices = m_pkOwner ? m_pkOwner->GetServices() : nullptr;
        const int iSeries = pkFlowServices ? pkFlowServices->GetSeriesKind() : SERIES_PRACTICE;
        IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr;
        if (iSeries == SERIES_QUALIFYING)
            iKind = pkRaceGame && pkRaceGame->GetContestantLapCount(0) > 0 ? DIALOG_PAUSE_QUALIFYING_LAP
                                                                            : DIALOG_PAUSE_QUALIFYING;
        else if (iSeries == SERIES_RACE)
            iKind = DIALOG_PAUSE_RACE;
        else
            iKind = DIALOG_PAUSE_PRACTICE;
    }
    ShowDialog(iKind);
}

void CRaceMode::ShowDialog(int iKind) {
    if (iKind < DIALOG_NONE || iKind >= DIALOG_KIND_COUNT) iKind = DIALOG_NONE;
    if (!IsNetworked()) {
        if (m_iDialog == DIALOG_NONE && iKind != DIALOG_NONE) {
            SetPaused(true);
            m_bReplayWasPaused = m_pkReplay && m_pkReplay->GetState() == IReplayLink::STATE_PAUSED;
            if (m_pkReplay) m_pkReplay->SetPaused(true);
        } else if (m_iDialog != DIALOG_NONE && iKind == DIALOG_NONE) {
            SetPaused(false);
            if (m_pkReplay) m_pkReplay->SetPaused(m_bReplayWasPaused);
        }
    }
    m_iDialog = iKind;
    CRenderDriver* pkRender = Render();
    if (iKind == DIALOG_NONE) {
        m_aiDialogKeys[0] = m_aiDialogKeys[1] = 0;
        if (pkRender) pkRender->CloseDialog();
        return;
    }
    OutputDebugStringA(("Race mode: dialog " + std::to_string(iKind) + "\n").c_str());
    const DialogTexts& kTexts = DIALOG_TEXTS[iKind];
    m_aiDialogKeys[0] = m_aiTextKeys[TextKeyIndex(kTexts.iFirst)];
    m_aiDialogKeys[1] = m_aiTextKeys[TextKeyIndex(kTexts.iSecond)];
    if (pkRender)
        pkRender->ShowDialog(Text(kTexts.iTitle), Text(kTexts.iText), Text(kTexts.iFirst), Text(kTexts.iSecond),
                             POPUP_KIND, 0);
}

void CRaceMode::SetPaused(bool bPaused) {
    m_bRaceActive = !bPaused;
    if (IPhysicsLink* pkPhysics = Physics()) pkPhysics->SetPaused(bPaused);
    if (IGameSound* pkSound = Sound()) {
        if (bPaused)
            pkSound->PauseAll();
        else
            pkSound->ResumeAll();
    }
    if (CRenderDriver* pkRender = Render()) {
        if (bPaused)
            pkRender->Pause();
        else
            pkRender->Resume();
    }
    if (IPilotLink* pkPilots = Pilots()) pkPilots->SetPaused(bPaused);
    if (bPaused && m_pkServices) m_pkServices->StopForceFeedback();
}

void CRaceMode::OnDialogAnswer(int iButton) {
    const int iKind = m_iDialog;
    // Only the two buttons answer; anything else (the popup's back answer) closes it.
    if (iKind == DIALOG_NONE) return;
    if (iButton != 0 && iButton != 1) {
        ShowDialog(DIALOG_NONE);
        return;
    }
    OutputDebugStringA(
        ("Race mode: dialog " + std::to_string(iKind) + " answered " + std::to_string(iButton) + "\n").c_str());
    switch (iKind) {
    case DIALOG_RACE_OVER:
    case DIALOG_RACE_OVER_CLIENT:
        if (iButton == 0)
            RequestMenus();
        else
            ShowDialog(DIALOG_NONE);
        break;
    case DIALOG_PAUSE_CLIENT:
        if (iButton == 0)
            LeaveNetworkGame();
        else
            ShowDialog(DIALOG_NONE);
        break;
    case DIALOG_WAIT_PLAYERS:
        if (iButton == 0)
            ShowDialog(DIALOG_NONE);
        else
            QuitRace();
        break;
    case DIALOG_WAIT_HOST:
        if (iButton == 0)
            ShowDialog(DIALOG_NONE);
        else
            LeaveNetworkGame();
        break;
    default:  // the pause dialogs 2-5 and 7
        if (iButton == 0)
            QuitRace();
        else
            ShowDialog(DIALOG_NONE);
        break;
    }
}

void CRaceMode::QuitRace() {
    if (IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr) {
        const int iKart = pkRaceGame->GetContestantCount() > 0 ? pkRaceGame->KartOfSlot(0) : -1;
        if (iKart >= 0) pkRaceGame->SetEndStatus(iKart, END_STATUS_OUT);
    }
    if (IAIDriverLink* pkAI = AI()) pkAI->CompleteRaceResults();
}

void CRaceMode::LeaveNetworkGame() {
    if (ISessionLink* pkSession = GetSessionLink()) pkSession->Leave();
    ClearEndFlag();
    RequestMenus();
}

void CRaceMode::RequestMenus() {
    if (CGameRoot* pkRoot = CGameRoot::GetCurrent()) pkRoot->RequestMenu();
}

void CRaceMode::ClearEndFlag() {
    IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr;
    if (pkRaceGame && pkRaceGame->GetEndState() == IRaceGameLink::END_RUNNING)
        pkRaceGame->SetEndState(IRaceGameLink::END_ABANDONED);
}

// --- Input.

void CRaceMode::OnInputEvent(const InputEvent* pkEvent) {
    if (!pkEvent) return;
    if (IInGameDialogs* pkDialogs = m_pkServices ? m_pkServices->GetInGameDialogs() : nullptr)
        pkDialogs->OnInputEvent(pkEvent);
    const bool bPressed = pkEvent->state == InputEvent::PRESSED;
    // The attract race goes back to the menus at any key.
    if (m_bMainMenu) {
        if (bPressed) {
            ClearEndFlag();
            RequestMenus();
        }
        return;
    }
    if (m_iDialog != DIALOG_NONE && bPressed && pkEvent->deviceKind == InputEvent::KIND_KEYBOARD_2 &&
        pkEvent->code != 0) {
        if (pkEvent->code == m_aiDialogKeys[0]) {
            OnDialogAnswer(0);
            return;
        }
        if (pkEvent->code == m_aiDialogKeys[1]) {
            OnDialogAnswer(1);
            return;
        }
    }
    if (pkEvent->action == ACTION_ESCAPE) {
        if (!bPressed) return;
        if (m_bReplayView)
            RequestMenus();
        else if (m_iDialog != DIALOG_NONE)
            ShowDialog(DIALOG_NONE);
        else
            OpenPauseDialog();
        return;
    }
    CRenderDriver* pkRender = Render();
    if (!pkRender) return;
    switch (pkEvent->action) {
    case ACTION_TARGET_NEXT:
    case ACTION_TARGET_PREVIOUS:
        if (bPressed && (m_bReplayView || (IsNetworked() && HasLocalKartEnded())))
            pkRender->CycleCameraTarget(pkEvent->action == ACTION_TARGET_NEXT);
        break;
    case ACTION_REAR_VIEW:
        if (!m_bReplayView && (bPressed || pkEvent->state == InputEvent::RELEASED)) pkRender->SetRearView(bPressed);
        break;
    case ACTION_NEXT_CAMERA:
        if (bPressed) pkRender->NextCamera();
        break;
    default:
        break;
    }
}

// --- Race start, end and replay view.

void CRaceMode::OnRaceStarted() {
    OutputDebugStringA("Race mode: the race started\n");
    m_bCountdownRunning = false;
    IGameFlowServices* pkFlowServices = m_pkOwner ? m_pkOwner->GetServices() : nullptr;
    const int iSeries = pkFlowServices ? pkFlowServices->GetSeriesKind() : SERIES_PRACTICE;
    if (iSeries == SERIES_RACE && !m_bBatch && m_pkReplay) {
        m_pkReplay->StartRecording();
        m_pkReplay->SetAllKartsActive();
    }
    if (m_bMainMenu)
        if (IInGameDialogs* pkDialogs = m_pkServices ? m_pkServices->GetInGameDialogs() : nullptr)
            pkDialogs->OpenCredits();
}

void CRaceMode::SetRaceClock(float fSeconds) {
    if (IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr)
        pkRaceGame->SetRaceClock(fSeconds);
}

void CRaceMode::SetClockRunning(bool bRunning) {
    if (IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr)
        pkRaceGame->SetClockRunning(bRunning);
}

void CRaceMode::SetRaceEndState(int iState) {
    if (IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr)
        pkRaceGame->SetEndState(iState);
}

void CRaceMode::BeginEndFade() {
    if (m_bReplayView || !IsRaceOver()) return;
    CRenderDriver* pkRender = Render();
    if (pkRender && pkRender->AnyKartFlag()) return;
    m_bFadeOut = true;
    m_fFade = 0.0f;
    m_bFadeIn = false;
    if (IInGameDialogs* pkDialogs = m_pkServices ? m_pkServices->GetInGameDialogs() : nullptr)
        pkDialogs->SetReplayBarEnabled(false);
}

void CRaceMode::EnterReplayView() {
    // A dialog opened during the fade (Escape gives "Race over") does not carry into the
    // replay view: it closes, and the race it paused resumes.
    if (m_iDialog != DIALOG_NONE) ShowDialog(DIALOG_NONE);
    IInGameDialogs* pkDialogs = m_pkServices ? m_pkServices->GetInGameDialogs() : nullptr;
    if (pkDialogs) pkDialogs->DeleteCurrent();
    if (!m_pkReplay || !m_pkReplay->IsRecorded() || m_bMainMenu) {
        RequestMenus();
        return;
    }
    CRenderDriver* pkRender = Render();
    if (pkRender) pkRender->SetGhostKartState(pkRender->GetGhostKartState(), 0);
    m_bReplayView = true;
    OutputDebugStringA("Race mode: replay view\n");
    if (pkRender) {
        pkRender->EnterReplayView();
        pkRender->SetCameraTarget(0);
    }
    IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr;
    int iCount = pkRaceGame ? pkRaceGame->GetContestantCount() : 0;
    if (iCount > CDriverLinker::MAX_KARTS) iCount = CDriverLinker::MAX_KARTS;
    // The engines sound from the replayed karts.
    if (IGameSound* pkSound = Sound()) {
        pkSound->StopKartSounds();
        for (int i = 0; i < iCount; ++i) pkSound->AttachKartSounds(i, pkRender ? pkRender->GetKartNode(i) : nullptr);
    }
    for (int i = 0; i < iCount; ++i) {
        if (CDriverLinker::CKartHandle* pkHandle = m_pkLinker ? m_pkLinker->GetKartHandle(i) : nullptr)
            pkHandle->SetState(CDriverLinker::STATE_LEFT);
        if (pkRender) {
            pkRender->SetKartShadowEnabled(i, true);
            pkRender->SetKartRacing(i, true);
        }
    }
    m_pkReplay->SetGhostMode(false);
    m_pkReplay->GoToStart();
    m_pkReplay->Play();
    if (pkRender) {
        pkRender->ShowReplayKarts();
        pkRender->DropFirstHudMessage();
        pkRender->ClearHudMessageControls();
        pkRender->UseTracksideCameras();
    }
    if (IInputControl* pkInput = Input())
        if (CDriverLinker::CKartHandle* pkHandle = m_pkLinker ? m_pkLinker->GetKartHandle(0) : nullptr)
            pkInput->RemoveListener(pkHandle);
    if (pkDialogs) pkDialogs->OpenReplayBar(this);
}

void CRaceMode::OnReplayCommand(int iCommand) {
    CRenderDriver* pkRender = Render();
    switch (iCommand) {
    case PLAY:
        if (m_pkReplay) m_pkReplay->Play();
        if (IPilotLink* pkPilots = Pilots()) pkPilots->SetPaused(false);
        break;
    case PAUSE:
        if (m_pkReplay) m_pkReplay->SetPaused(true);
        if (IPilotLink* pkPilots = Pilots()) pkPilots->SetPaused(true);
        break;
    case GO_TO_START:
        if (m_pkReplay) m_pkReplay->GoToStart();
        break;
    case REWIND:
        if (m_pkReplay) m_pkReplay->Rewind();
        break;
    case FAST_FORWARD:
        if (m_pkReplay) m_pkReplay->FastForward();
        break;
    case NEXT_CAMERA:
        if (pkRender) pkRender->NextCamera();
        break;
    case NEXT_KART:
        if (pkRender) pkRender->CycleCameraTarget(true);
        break;
    case MENUS:
        RequestMenus();
        break;
    default:
        break;
    }
}

// --- Leave.

void CRaceMode::Leave() {
    CRenderDriver* pkRender = Render();
    IInputControl* pkInput = Input();
    // The screen fades to black, stays black and gets its gamma back.
    for (int iOffset = 0; iOffset > GAMMA_BLACK; iOffset -= LEAVE_FADE_STEP) {
        {
            CRendererLock kLock;
            if (pkRender) pkRender->SetGammaOffset(iOffset);
        }
        if (m_kSleep) m_kSleep(LEAVE_FADE_SLEEP_MS);
    }
    {
        CRendererLock kLock;
        if (pkRender) {
            pkRender->BlankScreen();
            pkRender->SetGammaOffset(0);
        }
    }
    if (m_pkReplay) m_pkReplay->Reset();
    if (pkInput) {
        pkInput->Suspend();
        pkInput->RemoveListener(this);
    }
    if (IGameSound* pkSound = Sound()) pkSound->StopRaceSounds();
    if (CDriver* pkPilots = DriverAt(CDriverSet::PILOT)) pkPilots->Stop();
    if (CDriver* pkRenderDriver = DriverAt(CDriverSet::RENDER)) {
        CRendererLock kLock;
        pkRenderDriver->Stop();
    }
    CDriverLinker::CKartHandle* pkHandle = m_pkLinker ? m_pkLinker->GetKartHandle(0) : nullptr;
    if (pkInput && pkHandle) pkInput->RemoveListener(pkHandle);
    if (CDriver* pkPhysics = DriverAt(CDriverSet::PHYSICS)) pkPhysics->Stop();
    IAIDriverLink* pkAI = AI();
    if (pkInput && pkAI) {
        if (InputListener* pkListener = pkAI->GetInputListener()) pkInput->RemoveListener(pkListener);
        pkInput->ClearTextSink();
    }
    if (CDriver* pkAIDriver = DriverAt(CDriverSet::AI)) pkAIDriver->Stop();
    if (m_pkServices) m_pkServices->ReleaseForceFeedback();
    if (IPilotLink* pkPilots = Pilots()) pkPilots->SetPaused(false);
    m_pkLinker.reset();
    m_iDialog = DIALOG_NONE;
    m_bReplayView = false;
    m_bRaceActive = false;
    m_bFadeOut = m_bFadeIn = false;
    SetLapTable(nullptr);
    SetRaceRoster(nullptr);
    SetRacingKartCount(0);
    CGameMode::Leave();
}

// --- State.

int CRaceMode::NetworkRole() const {
    return m_pkLinker ? m_pkLinker->GetNetworkRole() : Drivers() ? Drivers()->GetNetworkRole() : 0;
}

bool CRaceMode::IsNetworked() const { return NetworkRole() != INetworkLink::ROLE_NONE; }

bool CRaceMode::IsRaceOver() const {
    ILapTable* pkTable = GetLapTable();
    return pkTable && pkTable->GetRaceState() == ILapTable::RACE_OVER;
}

bool CRaceMode::HasLocalKartEnded() const {
    IRaceGameLink* pkRaceGame = m_pkServices ? m_pkServices->GetRaceGame() : nullptr;
    if (!pkRaceGame || pkRaceGame->GetContestantCount() < 1) return false;
    const int iKart = pkRaceGame->KartOfSlot(0);
    return iKart >= 0 && pkRaceGame->GetEndStatus(iKart) != 0;
}
