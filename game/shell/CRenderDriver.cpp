// The render driver.
#include "game/shell/CRenderDriver.h"

#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/HudMessageWrap.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/StringTable.h"

namespace {

IInputControl* CurrentInput() {
    CDriverSet* pkSet = CGameRoot::GetCurrentDriverSet();
    return pkSet ? pkSet->GetInput() : nullptr;
}

int CurrentNetworkRole() {
    CDriverSet* pkSet = CGameRoot::GetCurrentDriverSet();
    return pkSet ? pkSet->GetNetworkRole() : 0;
}

}  // namespace

// --- Intro flight.

CRenderDriver::CamIntroFlightTask::CamIntroFlightTask() : CNamedObject("CamIntroFlightTask") {}

CRenderDriver::CamIntroFlightTask::~CamIntroFlightTask() {
    if (IInputControl* pkInput = CurrentInput()) pkInput->RemoveListener(this);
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
    m_abFinished = {};
    m_abMessageMarks = {};
    m_abKeepRacing = {};
}

bool CRenderDriver::Start() {
    ClearRaceState();
    bool bLoaded = m_pkScene && m_pkScene->LoadRace(m_kSettings.m_iKartResolution);
    if (m_pkHud) m_pkHud->Load();
    m_bRaceLoaded = true;
    m_bReplayView = false;
    return bLoaded;
}

bool CRenderDriver::Load() {
    if (m_pkScene) m_pkScene->LoadStep();
    return true;
}

void CRenderDriver::Stop() {
    if (m_pkHud) m_pkHud->ClosePopup();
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
        float fProgress = m_pkScene ? m_pkScene->GetIntroFlightProgress() : 1.0f;
        if (fProgress >= 1.0f || m_pkIntroFlight->m_bSkip) m_pkIntroFlight.reset();
    }
    if (m_pkHud) m_pkHud->Update(m_bPaused ? 0.0f : fElapsed);
    if (m_pkScene) m_pkScene->Frame(fElapsed);
}

void CRenderDriver::Prepare() {
    if (m_pkScene) m_pkScene->Prepare();
}

void CRenderDriver::OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) {
    if (!IsSlot(iSlot) || !m_pkScene) return;
    if (iSlot == 0 || CurrentNetworkRole() == 0)
        m_pkScene->SetKartWheelEffect(iSlot, 1, kRecord.iSlipping != 0, kRecord.fSlip);
    bool bDirt = kRecord.iSurfaceKind > 5 || m_bWetTrack;
    m_pkScene->SetKartWheelEffect(iSlot, 2, bDirt, kRecord.fSpinRatio);
}

void CRenderDriver::OnKartStatus(int iSlot, int iCode) {
    if (!m_pkHud) return;
    if (iSlot == m_iFollowedKart || iCode == 3) m_pkHud->ShowFlag(iCode);
}

void CRenderDriver::OnKartLap(int iSlot, int iLap, float fLapTime, bool) {
    if (m_pkHud) m_pkHud->OnLapCompleted(iSlot, iLap, fLapTime);
}

void CRenderDriver::OnNotice(bool bOn) {
    if (!m_pkHud) return;
    std::string kText = GetLocalString(STRING_WRONG_WAY);
    if (bOn)
        m_pkHud->AddMessage(kText, 0, 0);
    else
        m_pkHud->RemoveMessage(kText);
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
    if (IInputControl* pkInput = CurrentInput()) pkInput->AddListener(m_pkIntroFlight.get(), InputEvent::KIND_ALL);
    if (m_pkScene) m_pkScene->SelectCameraGroup(CAMERAS_INTRO);
}

void CRenderDriver::EndIntroFlight() {
    m_pkIntroFlight.reset();
}

void CRenderDriver::SetCameraTarget(int iSlot) {
    if (!IsSlot(iSlot)) return;
    m_iFollowedKart = iSlot;
    m_bKartFollowed = true;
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
    if (m_pkHud) m_pkHud->AddMessage(WrapHudMessage(kText), 0, 0);
    // The first message stays 2 s; each further one 1 s after the one before.
    if (m_iMessageCount == 0) m_fMessageTimer = MESSAGE_FIRST_SECONDS;
    ++m_iMessageCount;
    m_abMessageMarks[size_t(iSlot)] = true;
}

void CRenderDriver::SetKartWheelEffect(int iSlot, float fIntensity) {
    if (IsSlot(iSlot) && m_pkScene) m_pkScene->SetKartWheelEffect(iSlot, 0, fIntensity > 0.0f, fIntensity);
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
