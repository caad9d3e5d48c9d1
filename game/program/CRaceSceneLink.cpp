// The race scene behind the render driver.
// Engine and scene headers come before the window layer's (its GDI macros clash with them).
#include "game/program/CRaceSceneLink.h"

#include "game/program/CGamePhysicsDriver.h"
#include "game/career/CGame.h"
#include "game/career/CReplayFrame.h"
#include "game/io/CSoundDriver.h"
#include "game/scene/CCameraRig.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/RaceEffects.h"
#include "game/scene/RaceKartSet.h"
#include "game/scene/CTextureCache.h"
#include "game/scene/RenderHelpers.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/IGameContext.h"
#include "game/shell/InputEvent.h"
#include "game/shell/RaceListeners.h"

CRaceSceneLink::CRaceSceneLink() : m_pkScene(std::make_unique<CRaceScene>()) {
    m_pkScene->SetContext(this);
    m_kKartLinks.pkTextures = &CTextureCache::Get();
    m_kKartLinks.pkEvents = &m_kEvents;
}

CRaceSceneLink::~CRaceSceneLink() {
    if (m_bRaceLoaded) m_pkScene->Unload();
}

void CRaceSceneLink::SetSoundDriver(CSoundDriver* pkSound) {
    m_pkSound = pkSound;
    m_kKartLinks.pkSounds = pkSound;
}

void CRaceSceneLink::SetPhysicsDriver(CGamePhysicsDriver* pkPhysics) {
    m_pkPhysics = pkPhysics;
    m_kKartLinks.pkPhysics = pkPhysics;
}

void CRaceSceneLink::InstallSceneParts() {
    if (m_bPartsInstalled) return;
    m_bPartsInstalled = true;
    m_kKartLinks.pkPilotAnimator = m_pkPilots;
    m_kKartLinks.pkSettings = m_pkRender ? &m_pkRender->GetSettings() : nullptr;
    m_kKartLinks.iKartClass = m_bHasSetup ? m_kSetup.iKartClass : 0;
    m_pkScene->SetKartSet(CreateRaceKartSet(*m_pkScene, m_kKartLinks));
    InstallRaceEffects(*m_pkScene);
}

// --- Render device.

bool CRaceSceneLink::CreateRenderer(const CRenderSettings& kSettings, HWND hWindow) {
    CRenderDevice* pkDevice = m_pkScene->GetRenderDevice();
    pkDevice->SetHeight(kSettings.m_iHeight);
    pkDevice->SetWidth(kSettings.m_iWidth);
    pkDevice->SetFullScreen(kSettings.m_bFullScreen);
    pkDevice->Set32BitColour(kSettings.m_b32Bits);
    pkDevice->SetTrilinear(kSettings.m_bTrilerp);
    pkDevice->SetDeviceIndex(kSettings.m_iDevice);
    pkDevice->Create(hWindow);
    return pkDevice->GetRenderer() != nullptr;
}

NiCamera* CRaceSceneLink::GetCamera() const { return m_pkScene->GetRenderDevice()->GetCamera(); }
NiRender* CRaceSceneLink::GetRenderer() const { return m_pkScene->GetRenderDevice()->GetRenderer(); }
NiNode* CRaceSceneLink::GetSceneRoot() const { return m_pkScene->GetRenderDevice()->GetSceneRoot(); }

void CRaceSceneLink::Prepare() {
    m_pkScene->GetRenderDevice()->ResetScene();
}

// --- Race.

bool CRaceSceneLink::LoadRace(int) {
    if (!m_bHasSetup || !GetRenderer()) return false;
    InstallSceneParts();
    m_kKartLinks.iKartClass = m_kSetup.iKartClass;
    std::string kTrack = std::string(GetTracksFolder()) + m_kSetup.kTrackFile;
    m_pkScene->SetTrackPath(kTrack.c_str());
    const int iKarts = GetRaceKartCount();
    m_pkScene->SetKartCount(iKarts);
    for (int i = 0; i < iKarts; ++i) {
        const RaceSceneSetup::Kart& kKart = m_kSetup.kKarts[size_t(i)];
        m_pkScene->SetKartEntry(i, kKart.kModel.c_str(), kKart.kKartSkin.c_str(), kKart.kPilotSkin.c_str(),
                                kKart.iNumber, m_kSetup.iKartClass);
    }
    m_pkScene->SetRaceCategory(m_kSetup.iKartClass, m_kSetup.iRaceVariant);
    if (CCameraManager* pkCameras = m_pkScene->GetCameraManager())
        pkCameras->SetCameraQuery(m_pkPhysics ? m_pkPhysics->GetCameraQuery() : nullptr);
    m_bRaceLoaded = m_pkScene->Load();
    // A load that fails part-way (a kart that cannot be built) leaves the track, sky and
    // effects built: take them down, so the next load does not run on top of them.
    if (!m_bRaceLoaded) {
        m_pkScene->Unload();
        return false;
    }
    m_pkScene->SetAutomaticCameras(m_kSetup.iGameType == GAME_TYPE_MAIN_MENU);
    return true;
}

bool CRaceSceneLink::IsTrackWet() const {
    return m_bHasSetup && m_kSetup.iWeather == WEATHER_RAIN && m_kSetup.iTrackIndex != TRACK_INDOOR;
}

void CRaceSceneLink::LoadStep() {
    if (!m_bRaceLoaded) return;
    m_pkScene->Start();
    m_pkScene->SetRaceDataReference(nullptr);
}

int CRaceSceneLink::GetKartCount() const {
    return m_bRaceLoaded ? m_pkScene->GetKartCount() : 0;
}

void CRaceSceneLink::ApplyKartFrames() {
    if (!m_bRaceLoaded) return;
    const int iKarts = GetKartCount();
    // Each kart is posed from its state record in the race game, which the physics fills
    // and the computer pilots move while a kart is hidden from the camera. Without a race
    // game the physics' own frames are taken.
    if (const CRaceGame* pkRaceGame = GetPublishedRaceGame()) {
        for (int i = 0; i < iKarts; ++i)
            if (const CRaceContestant* pkContestant = pkRaceGame->GetContestant(i))
                m_pkScene->ApplyKartFrame(i, pkContestant->m_kFrame);
        return;
    }
    if (!m_pkPhysics) return;
    for (int i = 0; i < iKarts; ++i)
        if (CKartPhysics* pkKart = m_pkPhysics->GetKart(i)) m_pkScene->ApplyKartFrame(i, pkKart->GetFrame());
}

void CRaceSceneLink::Frame(float fElapsed) {
    if (m_bRaceLoaded) {
        m_pkScene->Frame(fElapsed);
        return;
    }
    // No race: the device's camera alone is drawn and shown.
    if (NiCamera* pkCamera = GetCamera()) {
        pkCamera->ClearTargets(NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        pkCamera->DrawScene();
        pkCamera->PresentFrame();
    }
}

void CRaceSceneLink::Unload() {
    if (m_bRaceLoaded) m_pkScene->Unload();
    m_bRaceLoaded = false;
}

void CRaceSceneLink::OnInputEvent(const InputEvent* pkEvent) {
    if (m_bRaceLoaded && pkEvent && pkEvent->deviceKind == InputEvent::KIND_MOUSE &&
        pkEvent->state == InputEvent::MOVED)
        m_pkScene->OnMouseMove(pkEvent->x, pkEvent->y);
}

// --- Kart visuals.

void CRaceSceneLink::SetKartWheelEffect(int iSlot, int iKind, bool bOn, int iWheel, float fValue) {
    if (IsSlot(iSlot) && iWheel >= 0 && iWheel < 4) m_pkScene->SetKartWheelEffect(iKind, bOn, iSlot, iWheel, fValue);
}

void CRaceSceneLink::WithdrawKart(int iSlot) {
    if (IsSlot(iSlot) && m_pkScene->GetKartNode(iSlot)) m_pkScene->WithdrawKart(iSlot);
}

void CRaceSceneLink::SetKartShadowVisible(int iSlot, bool bOn) {
    if (IsSlot(iSlot) && m_pkScene->GetKartNode(iSlot)) m_pkScene->GetKartSet()->SetShadowVisible(iSlot, bOn);
}

bool CRaceSceneLink::GetKartWheelPositions(int iSlot, NiVec3* pkFour) {
    if (!IsSlot(iSlot) || !m_pkScene->GetKartNode(iSlot)) return false;
    for (int w = 0; w < 4; ++w) pkFour[w] = NiVec3();
    m_pkScene->GetKartWheelPositions(iSlot, pkFour);
    return true;
}

void CRaceSceneLink::ResetKartSet() {
    // The kart set's start puts every visual back and enables every kart.
    if (m_bRaceLoaded) m_pkScene->GetKartSet()->Start();
}

void CRaceSceneLink::SetViewedKart(int iSlot) {
    if (IsSlot(iSlot)) m_pkScene->GetKartSet()->SetViewedKart(iSlot);
}

void CRaceSceneLink::SetCameraTarget(int iSlot) {
    if (!IsSlot(iSlot) || !m_bRaceLoaded) return;
    if (CCameraManager* pkCameras = m_pkScene->GetCameraManager()) pkCameras->SetTargetKart(iSlot);
}

// --- Cameras.

void CRaceSceneLink::SelectCameraGroup(int iGroup) {
    if (!m_bRaceLoaded) return;
    if (CCameraManager* pkCameras = m_pkScene->GetCameraManager()) pkCameras->SelectGroup(iGroup, -1);
}

bool CRaceSceneLink::IsCameraReplayOnly() {
    CCameraManager* pkCameras = m_pkScene->GetCameraManager();
    CCameraEntry* pkEntry = pkCameras ? pkCameras->GetCurrentEntry() : nullptr;
    return pkEntry && pkCameras->IsReplayOnlyCamera(pkCameras->GetCurrentGroup(), pkEntry->m_iCurrent);
}

void CRaceSceneLink::ResetCameras() {
    CCameraManager* pkCameras = m_pkScene->GetCameraManager();
    if (CCameraRig* pkRig = m_bRaceLoaded && pkCameras ? pkCameras->GetCurrentRig() : nullptr)
        pkRig->SnapAndUpdate(m_pkScene->GetTotalTime());
}

CCameraRig* CRaceSceneLink::GetCurrentCamera() {
    CCameraManager* pkCameras = m_pkScene->GetCameraManager();
    return m_bRaceLoaded && pkCameras ? pkCameras->GetCurrentRig() : nullptr;
}

float CRaceSceneLink::GetFlightProgress(CCameraRig* pkCamera) {
    auto* pkFlight = dynamic_cast<CTravellingCamera*>(pkCamera);
    return pkFlight ? pkFlight->GetProgress() : 1.0f;
}

// --- Ghost kart.

CKartVisual* CRaceSceneLink::CreateGhostKart() {
    return m_bRaceLoaded ? m_pkScene->GetKartSet()->CreateGhostKart() : nullptr;
}

CKartVisual* CRaceSceneLink::GetGhostKart() const {
    return m_bRaceLoaded ? m_pkScene->GetKartSet()->GetGhostKart() : nullptr;
}

void CRaceSceneLink::SetGhostKartVisible(bool bOn) {
    if (CKartVisual* pkGhost = GetGhostKart()) pkGhost->SetVisible(bOn);
}

bool CRaceSceneLink::GetGhostKartPosition(float& fX, float& fZ) const {
    CKartVisual* pkGhost = GetGhostKart();
    NiNode* pkRoot = pkGhost ? pkGhost->GetKartRoot() : nullptr;
    if (!pkRoot) return false;
    fX = pkRoot->m_worldTranslate.x;
    fZ = pkRoot->m_worldTranslate.z;
    return true;
}

// --- Fades and views.

void CRaceSceneLink::SetGammaOffset(int iOffset) {
    if (NiRender* pkRenderer = GetRenderer()) ::SetGammaOffset(pkRenderer, iOffset);
}

void CRaceSceneLink::BlankScreen() {
    CRenderDevice* pkDevice = m_pkScene->GetRenderDevice();
    pkDevice->SetClearColour(0.0f, 0.0f, 0.0f);
    if (NiCamera* pkCamera = GetCamera()) {
        for (int i = 0; i < 2; ++i) {
            pkCamera->ClearTargets(NiRender::CLEAR_COLOUR);
            pkCamera->PresentFrame();
        }
    }
    if (NiRender* pkRenderer = GetRenderer()) FlushBackBuffer(pkRenderer);
}

void CRaceSceneLink::SetLookBack(bool bOn) {
    if (m_bRaceLoaded) m_pkScene->SetLookBack(bOn);
}

NiNode* CRaceSceneLink::GetKartNode(int iSlot) const {
    return IsSlot(iSlot) ? m_pkScene->GetKartNode(iSlot) : nullptr;
}

void CRaceSceneLink::PoseGhostKart(const CReplayFrame& kFrame) {
    if (CKartVisual* pkGhost = GetGhostKart()) pkGhost->ApplyFrame(kFrame);
}

NiVec3* CRaceSceneLink::GetKartShadowPoints(int iSlot) {
    if (!IsSlot(iSlot) || !m_bRaceLoaded) return nullptr;
    // The kart set's points are the ones the physics writes each step.
    auto* pkKarts = dynamic_cast<CRaceKartSet*>(m_pkScene->GetKartSet());
    return pkKarts ? pkKarts->GetShadowQuad(iSlot) : nullptr;
}

void CRaceSceneLink::ReplayTick(float fRaceClock) {
    if (m_bRaceLoaded) m_pkScene->ReplayTick(fRaceClock);
}

// --- The computer pilots' view of the sectors.

int CRaceSceneLink::FindSector(const NiVec3& kPoint) {
    return m_bRaceLoaded ? m_pkScene->FindSector(kPoint, false) : -1;
}

bool CRaceSceneLink::IsSectorVisible(int iSector) {
    // Without a loaded track every kart counts as seen.
    return !m_bRaceLoaded || m_pkScene->IsSectorVisible(0, iSector, false);
}

// --- What the scene asks of the game.

const CRenderSettings& CRaceSceneLink::GetRenderSettings() const {
    static const CRenderSettings s_kDefaults;
    return m_pkRender ? m_pkRender->GetSettings() : s_kDefaults;
}

const char* CRaceSceneLink::GetTracksFolder() const {
    IGameContext* pkContext = GetGameContext();
    return pkContext ? pkContext->GetTracksFolder().c_str() : "";
}

bool CRaceSceneLink::IsRenderDriverPaused() const {
    return m_pkRender && m_pkRender->IsPaused();
}

int CRaceSceneLink::GetRaceKartCount() const {
    if (!m_bHasSetup) return 0;
    const int iKarts = static_cast<int>(m_kSetup.kKarts.size());
    return iKarts > CRaceScene::KART_SLOTS ? CRaceScene::KART_SLOTS : iKarts;
}

void CRaceSceneLink::BindListenerToCamera(NiCamera* pkCamera) const {
    if (m_pkSound) m_pkSound->SetListenerTarget(pkCamera);
}

void CRaceSceneLink::ReleaseKartSounds(int iKart) const {
    if (m_pkSound) m_pkSound->ReleaseKartSounds(iKart);
}
