// The render driver.
#include "game/shell/CRenderDriver.h"

#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/HudMessageWrap.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/StringTable.h"
#include "game/shell/CurrentDrivers.h"

// --- Intro flight.

CRenderDriver::CamIntroFlightTask::CamIntroFlightTask() : CNamedObject("CamIntroFlightTask") {}

CRenderDriver::CamIntroFlightTask::~CamIntroFlightTask() {
    if (IInputControl* pkInput = CurrentDrivers::Input()) pkInput->RemoveListener(this);
    // A flight that ends by itself or by a key makes the local side ready; one cut by the
    // race stopping does not.
    if (m_bActive)
        if (IRaceEvents* pkEvents = GetRaceEvents()) pkEvents->OnLocalReady();
}

void CRenderDriver::CamIntroFlightTask::OnInputEvent(const InputEvent* pkEvent) {
    if (pkEvent && pkEvent->state == InputEvent::PRESSED) m_bSkip = true;
}

// --- Driver.

CRenderDriver::CRenderDriver(std::unique_ptr<IRaceSceneLink> pkScene, std::unique_ptr<IInGameInterface> pkHud)
    : CDriver("CRenderDriver"), m_pkOwnedScene(std::move(pkScene)), m_pkScene(m_pkOwnedScene.get()),
      m_pkHud(std::move(pkHud)) {}

CRenderDriver::~CRenderDriver() {
    m_kSettings.UnregisterVariables();
    if (m_pkIntroFlight) m_pkIntroFlight->m_bActive = false;
    m_pkIntroFlight.reset();
}

bool CRenderDriver::Init() {
    m_kSettings.RegisterVariables();
    return true;
}

void CRenderDriver::ClearRaceState() {
    m_iFollowedKart = 0;
    m_iMessageCount = 0;
    m_fMessageTimer = 0.0f;
    m_bPaused = false;
    m_bKartFollowed = false;
    m_bNotice = false;
    m_bDialogOpen = false;
    m_abFinished = {};
    m_abMessageMarks = {};
    m_abKeepRacing = {};
    m_abWithdrawn = {};
}

bool CRenderDriver::Start() {
    ClearRaceState();
    m_iGhostState = 0;
    bool bLoaded = m_pkScene && m_pkScene->LoadRace(m_kSettings.m_iKartResolution);
    if (m_pkHud) m_pkHud->Load();
    m_bRaceLoaded = true;
    m_bReplayView = false;
    m_bWetTrack = m_pkScene && m_pkScene->IsTrackWet();
    return bLoaded;
}

bool CRenderDriver::Load() {
    if (m_pkScene) m_pkScene->LoadStep();
    return true;
}

void CRenderDriver::Stop() {
    if (m_pkHud) m_pkHud->ClosePopup();
    m_bDialogOpen = false;
    m_bNotice = false;
    if (m_pkIntroFlight) {
        m_pkIntroFlight->m_bActive = false;
        m_pkIntroFlight.reset();
    }
    if (m_pkHud) m_pkHud->Hide();
    if (m_pkScene && m_bRaceLoaded) m_pkScene->Unload();
    m_bRaceLoaded = false;
    m_bReplayView = false;
}

void CRenderDriver::Update(float fElapsed) {
    if (m_fMessageTimer > 0.0f) {
        m_fMessageTimer -= fElapsed;
        if (m_fMessageTimer <= 0.0f) {
            if (m_pkHud) m_pkHud->ClearMessages();
            if (m_iMessageCount > 0) --m_iMessageCount;
            m_fMessageTimer = m_iMessageCount > 0 ? MESSAGE_NEXT_SECONDS : 0.0f;
        }
    }
    if (m_pkScene) m_pkScene->ApplyKartFrames();
    if (m_pkIntroFlight) {
        // The flight ends at the end of its path, on a key, or when another camera took
        // over the view.
        CCameraRig* pkCurrent = m_pkScene ? m_pkScene->GetCurrentCamera() : nullptr;
        if (!m_pkIntroFlight->m_bCameraTaken) {
            m_pkIntroFlight->m_pkCamera = pkCurrent;
            m_pkIntroFlight->m_bCameraTaken = true;
        }
        float fProgress = m_pkScene ? m_pkScene->GetFlightProgress(m_pkIntroFlight->m_pkCamera) : 1.0f;
        if (fProgress >= 1.0f || m_pkIntroFlight->m_bSkip || pkCurrent != m_pkIntroFlight->m_pkCamera)
            m_pkIntroFlight.reset();
    }
    if (m_pkHud) m_pkHud->Update(m_bPaused ? 0.0f : fElapsed);
    if (m_pkScene) m_pkScene->Frame(fElapsed);
}

void CRenderDriver::SetGammaOffset(int iOffset) {
    if (m_pkScene) m_pkScene->SetGammaOffset(iOffset);
}

void CRenderDriver::BlankScreen() {
    if (m_pkScene) m_pkScene->BlankScreen();
}

void CRenderDriver::SetRearView(bool bOn) {
    if (m_pkScene && m_bRaceLoaded) m_pkScene->SetLookBack(bOn);
}

NiNode* CRenderDriver::GetKartNode(int iSlot) const {
    return m_pkScene && IsSlot(iSlot) ? m_pkScene->GetKartNode(iSlot) : nullptr;
}

void CRenderDriver::Prepare() {
    if (m_pkScene) m_pkScene->Prepare();
}

void CRenderDriver::OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) {
    if (!IsSlot(iSlot) || !m_pkScene) return;
    if (iSlot == 0 || CurrentDrivers::NetworkRole() == 0)
        m_pkScene->SetKartWheelEffect(iSlot, WHEEL_TRACK, kRecord.iSlipping != 0, kRecord.iWheel, kRecord.fSlip);
    bool bSpray = kRecord.iSurfaceKind > SPRAY_SURFACE || m_bWetTrack;
    m_pkScene->SetKartWheelEffect(iSlot, WHEEL_SPRAY, bSpray, kRecord.iWheel, kRecord.fSpinRatio);
}

void CRenderDriver::OnKartStatus(int iSlot, int iCode) {
    if (!m_pkHud) return;
    if (iSlot == m_iFollowedKart || iCode == 3) m_pkHud->ShowFlag(iCode);
}

void CRenderDriver::OnKartLap(int iSlot, int iLap, float fLapTime, bool) {
    if (m_pkHud) m_pkHud->OnLapCompleted(iSlot, iLap, fLapTime);
}

void CRenderDriver::OnNotice(bool bOn) {
    m_bNotice = bOn;
    // While a dialog is open the notice waits for it to close (CloseDialog).
    if (!m_pkHud || m_bDialogOpen) return;
    std::string kText = GetLocalString(STRING_WRONG_WAY);
    if (bOn)
        m_pkHud->AddMessage(kText, 0, 0);
    else
        m_pkHud->RemoveMessage(kText);
}

void CRenderDriver::OnInputEvent(const InputEvent* pkEvent) {
    if (pkEvent && m_pkScene) m_pkScene->OnInputEvent(pkEvent);
}

bool CRenderDriver::CreateRenderDevice(HWND hWindow) {
    return m_pkScene && m_pkScene->CreateRenderer(m_kSettings, hWindow);
}

void CRenderDriver::SetVideoMode(int iWidth, int iHeight, bool b32Bits) {
    m_kSettings.m_iWidth = iWidth;
    m_kSettings.m_iHeight = iHeight;
    m_kSettings.m_b32Bits = b32Bits;
}

NiCamera* CRenderDriver::GetCamera() const { return m_pkScene ? m_pkScene->GetCamera() : nullptr; }
NiRender* CRenderDriver::GetRenderer() const { return m_pkScene ? m_pkScene->GetRenderer() : nullptr; }
NiNode* CRenderDriver::GetSceneRoot() const { return m_pkScene ? m_pkScene->GetSceneRoot() : nullptr; }

void CRenderDriver::UseKartCameras() {
    if (m_pkScene) m_pkScene->SelectCameraGroup(CAMERAS_KART);
}

void CRenderDriver::UseTracksideCameras() {
    if (m_pkScene) m_pkScene->SelectCameraGroup(CAMERAS_TRACKSIDE);
}

void CRenderDriver::StartIntroFlight() {
    m_pkIntroFlight = std::make_unique<CamIntroFlightTask>();
    if (IInputControl* pkInput = CurrentDrivers::Input()) pkInput->AddListener(m_pkIntroFlight.get(), InputEvent::KIND_ALL);
    if (m_pkScene) m_pkScene->SelectCameraGroup(CAMERAS_INTRO);
}

void CRenderDriver::EndIntroFlight() {
    m_pkIntroFlight.reset();
}

int CRenderDriver::KartCount() const {
    IRaceRoster* pkRoster = GetRaceRoster();
    int iCount = pkRoster ? pkRoster->GetContestantCount() : m_pkScene ? m_pkScene->GetKartCount() : 0;
    return iCount < 0 ? 0 : iCount > MAX_KARTS ? MAX_KARTS : iCount;
}

bool CRenderDriver::IsFollowable(int iSlot) const {
    IRaceRoster* pkRoster = GetRaceRoster();
    if (pkRoster && pkRoster->GetContestantRole(iSlot) == ROLE_NOT_FOLLOWED) return false;
    if (m_bReplayView) return IsMapMarkerVisible(iSlot);
    if (m_abFinished[size_t(iSlot)] || m_abWithdrawn[size_t(iSlot)]) return false;
    int iKart = pkRoster ? pkRoster->KartOfSlot(iSlot) : -1;
    return !(pkRoster && iKart >= 0 && iKart < MAX_KARTS && pkRoster->GetEndStatus(iKart) != 0);
}

void CRenderDriver::FollowKart(int iSlot) {
    m_iFollowedKart = iSlot;
    if (m_pkScene) m_pkScene->SetViewedKart(iSlot);
    if (m_pkHud) m_pkHud->OnWatchedKartChanged(iSlot);
    if (m_pkScene) m_pkScene->SetCameraTarget(iSlot);
    if (m_pkHud) m_pkHud->RefreshLapTime();
}

void CRenderDriver::CycleCameraTarget(bool bForward) {
    int iCount = KartCount();
    if (iCount <= 0) return;
    // Each kart once, the followed one last.
    int iKart = m_iFollowedKart;
    for (int i = 0; i < iCount; ++i) {
        iKart = (iKart + (bForward ? 1 : iCount - 1)) % iCount;
        if (IsFollowable(iKart)) {
            FollowKart(iKart);
            return;
        }
    }
    if (!m_bReplayView) {
        FollowKart(0);
        m_bKartFollowed = false;
    }
}

void CRenderDriver::SetCameraTarget(int iSlot) {
    if (!IsSlot(iSlot)) return;
    FollowKart(iSlot);
    m_bKartFollowed = true;
}

void CRenderDriver::NextCamera() {
    if (!m_pkScene) return;
    // Replay-only cameras are passed over during the race; the script holds ten cameras.
    for (int i = 0; i < MAX_CAMERA_STEPS; ++i) {
        m_pkScene->NextCamera();
        if (m_bReplayView || !m_pkScene->IsCameraReplayOnly()) return;
    }
}

void CRenderDriver::AddHudMessage(int iMode, const char* pcText, int iFlag) {
    if (pcText && m_pkHud) m_pkHud->AddMessage(pcText, iMode, iFlag);
}

void CRenderDriver::ShowKartMessage(int iSlot, const std::string& kName, bool bDisqualified) {
    if (!IsSlot(iSlot)) return;
    // The three parts are joined by blanks, where the word wrap may break the line.
    std::string kText = GetLocalString(bDisqualified ? STRING_DISQUALIFIED_BEFORE : STRING_OUT_BEFORE);
    kText += " " + kName + " ";
    kText += GetLocalString(bDisqualified ? STRING_DISQUALIFIED_AFTER : STRING_OUT_AFTER);
    // Timed, so that the message timer below removes it; an untimed one would stay on
    // screen for the rest of the race.
    if (m_pkHud) m_pkHud->AddMessage(WrapHudMessage(kText), 0, 1);
    // Each kart message restarts the 2 s; when it runs out, the messages still queued go
    // one a second.
    m_fMessageTimer = MESSAGE_FIRST_SECONDS;
    ++m_iMessageCount;
    m_abMessageMarks[size_t(iSlot)] = true;
}

void CRenderDriver::SetCountDown(int iValue) {
    if (m_pkHud) m_pkHud->StartCountDown(iValue != 0);
}

void CRenderDriver::ResetLapTime() {
    if (m_pkHud) m_pkHud->ResetLapTime();
}

void CRenderDriver::SetHudVisible(bool bVisible) {
    if (m_pkHud) m_pkHud->SetVisible(bVisible);
}

int CRenderDriver::GetFlagState() const {
    return m_pkHud ? m_pkHud->GetFlagState() : 0;
}

void CRenderDriver::ShowDialog(const std::string& kTitle, const std::string& kText, const std::string& kYes,
                               const std::string& kNo, int iKind, int iLayout) {
    (void)iLayout;
    if (!m_pkHud) return;
    // The message list's rows are drawn without a depth test: the wrong-way notice would
    // cover the dialog's title. It leaves the list until the dialog closes.
    if (m_bNotice && !m_bDialogOpen) m_pkHud->RemoveMessage(GetLocalString(STRING_WRONG_WAY));
    m_bDialogOpen = true;
    m_pkHud->StopBestTimeFlash();
    m_pkHud->OpenPopup(kTitle, kText, kYes, kNo, iKind);
}

void CRenderDriver::CloseDialog() {
    if (m_pkHud) m_pkHud->ClosePopup();
    if (m_bDialogOpen && m_bNotice && m_pkHud) m_pkHud->AddMessage(GetLocalString(STRING_WRONG_WAY), 0, 0);
    m_bDialogOpen = false;
}

bool CRenderDriver::IsMapMarkerVisible(int iSlot) const {
    return IsSlot(iSlot) && m_pkHud && m_pkHud->IsMapMarkerVisible(iSlot);
}

void CRenderDriver::DropFirstHudMessage() {
    if (m_pkHud) m_pkHud->RemoveFirstMessage();
}

void CRenderDriver::ClearHudMessageControls() {
    if (m_pkHud) m_pkHud->RemoveFirstMessage();
}

void CRenderDriver::SetKartRacing(int iSlot, bool bRacing) {
    if (!IsSlot(iSlot)) return;
    if (m_pkHud) m_pkHud->SetMapMarkerVisible(iSlot, bRacing);
    if (m_pkScene) {
        if (!bRacing) m_pkScene->SetKartWheelEffect(iSlot, WHEEL_ALL, false, 0, 0.0f);
        m_pkScene->SetKartFlag(iSlot, !bRacing);
    }
    if (!bRacing && iSlot == m_iFollowedKart) CycleCameraTarget(true);
}

void CRenderDriver::WithdrawKart(int iSlot) {
    if (!IsSlot(iSlot)) return;
    m_abWithdrawn[size_t(iSlot)] = true;
    if (m_pkLinker)
        if (CDriverLinker::CKartHandle* pkHandle = m_pkLinker->GetKartHandle(iSlot))
            pkHandle->SetState(CDriverLinker::STATE_WITHDRAWN);
    if (m_pkScene) m_pkScene->WithdrawKart(iSlot);
}

bool CRenderDriver::IsKartWithdrawn(int iSlot) const {
    return IsSlot(iSlot) && m_abWithdrawn[size_t(iSlot)];
}

void CRenderDriver::SetKartWheelEffect(int iSlot, float fIntensity) {
    if (IsSlot(iSlot) && m_pkScene)
        m_pkScene->SetKartWheelEffect(iSlot, WHEEL_SMOKE, fIntensity > 0.0f, 0, fIntensity);
}

void CRenderDriver::SetKartShadowEnabled(int iSlot, bool bOn) {
    if (IsSlot(iSlot) && m_pkScene) m_pkScene->SetKartShadowVisible(iSlot, bOn);
}

bool CRenderDriver::GetKartWheelPositions(int iSlot, NiVec3* pkFour) {
    return IsSlot(iSlot) && pkFour && m_pkScene && m_pkScene->GetKartWheelPositions(iSlot, pkFour);
}

void CRenderDriver::ShowReplayKarts() {
    if (!m_pkScene) return;
    for (int i = 0; i < KartCount(); ++i) m_pkScene->SetKartWheelEffect(i, WHEEL_ALL, false, 0, 0.0f);
    m_pkScene->SetAllKartFlags(true);
}

void CRenderDriver::ShowLiveKarts() {
    if (m_pkScene) m_pkScene->SetAllKartFlags(false);
}

void CRenderDriver::EnterReplayView() {
    if (m_pkHud) m_pkHud->EnterReplayView();
    m_bReplayView = true;
    if (m_pkScene) {
        m_pkScene->SetAutomaticCameras(true);
        m_pkScene->ResetKartSet();
    }
    UseTracksideCameras();
}

void CRenderDriver::ResetView() {
    if (!m_pkScene) return;
    m_pkScene->ApplyKartFrames();
    m_pkScene->ResetCameras();
}

CKartVisual* CRenderDriver::CreateGhostKart() {
    return m_pkScene ? m_pkScene->CreateGhostKart() : nullptr;
}

CKartVisual* CRenderDriver::GetGhostKart() const {
    return m_pkScene ? m_pkScene->GetGhostKart() : nullptr;
}

void CRenderDriver::SetGhostKartState(int iState, int iShown) {
    m_iGhostState = iState;
    if (GetGhostKart()) m_pkScene->SetGhostKartVisible(iShown != 0);
}

bool CRenderDriver::GetGhostKartPosition(float& fX, float& fZ) const {
    return m_pkScene && m_pkScene->GetGhostKartPosition(fX, fZ);
}

void CRenderDriver::MarkKartFinished(int iSlot) {
    if (IsSlot(iSlot)) m_abFinished[size_t(iSlot)] = true;
}

bool CRenderDriver::IsKartFinished(int iSlot) const {
    return IsSlot(iSlot) && m_abFinished[size_t(iSlot)];
}

void CRenderDriver::SetKartFlag(int iSlot, bool bValue) {
    if (IsSlot(iSlot)) m_abKeepRacing[size_t(iSlot)] = bValue;
}

bool CRenderDriver::AnyKartFlag() const {
    for (bool b : m_abKeepRacing)
        if (b) return true;
    return false;
}

void CRenderDriver::Pause() {
    m_bPaused = true;
    if (m_pkScene) m_pkScene->SetPaused(true);
}

void CRenderDriver::Resume() {
    m_bPaused = false;
    if (m_pkScene) m_pkScene->SetPaused(false);
}
