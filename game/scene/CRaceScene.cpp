#include "game/scene/CRaceScene.h"
#include "game/shell/LoadFailures.h"
#include "game/scene/KartAnimationManager.h"

#include <cmath>
#include <filesystem>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiWireframeProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiGeometry.h"
#include "engine/render/NiAlphaAccumulator.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "engine/render/d3d/NiD3DRenderStateManager.h"
#include "game/career/CReplayFrame.h"
#include "game/scene/RenderHelpers.h"
#include "game/scene/SceneGraphHelpers.h"
#include "game/shell/CRenderSettings.h"
#include "game/shell/DebugTextOverlay.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32Window.h"

namespace {

CRaceScene* g_pkCurrent = nullptr;

// Key codes of the debug keys that the window layer does not name.
constexpr uint8_t KEY_F2 = 0x71;
constexpr uint8_t KEY_F6 = 0x75;
constexpr uint8_t KEY_F11 = 0x7A;

// The scene without a kart set of its own: no karts.
class CNoKarts : public IKartSet {
public:
    int GetKartCount() const override { return 0; }
    void SetKartCount(int) override {}
    NiNode* GetKartNode(int) const override { return nullptr; }
    void Update(float) override {}
};

}  // namespace

// --- Frame timer

CFrameTimer::CFrameTimer()
{
    LARGE_INTEGER kValue{};
    QueryPerformanceFrequency(&kValue);
    m_iFrequency = kValue.QuadPart > 0 ? kValue.QuadPart : 1;
    QueryPerformanceCounter(&kValue);
    m_iStart = m_iNow = kValue.QuadPart;
}

void CFrameTimer::Tick()
{
    LARGE_INTEGER kValue{};
    QueryPerformanceCounter(&kValue);
    m_iNow = kValue.QuadPart;
    const float fElapsed = static_cast<float>(m_iNow - m_iStart) / static_cast<float>(m_iFrequency);
    m_fDelta = fElapsed - m_fElapsed;
    m_fElapsed = fElapsed;
    m_fFps = m_fDelta > 0.0f ? 1.0f / m_fDelta : 0.0f;
    m_fSecond += m_fDelta;
    m_bSecondPassed = m_fSecond > 1.0f;
    if (m_bSecondPassed)
        m_fSecond = 0.0f;
}

// --- Scene

CRaceScene& CRaceScene::GetInstance()
{
    static CRaceScene s_kScene;
    return s_kScene;
}

CRaceScene* CRaceScene::GetCurrent() { return g_pkCurrent; }

CRaceScene::CRaceScene()
    : m_pkDevice(std::make_unique<CRenderDevice>()),
      m_pkTrack(std::make_unique<CTrackScene>()),
      m_pkKarts(std::make_unique<CNoKarts>()),
      m_pkSky(std::make_unique<CSkyLayers>()),
      m_pkCameras(std::make_unique<CCameraManager>())
{
    g_pkCurrent = this;
}

CRaceScene::~CRaceScene()
{
    m_pkCameras.reset();
    m_pkWheels.reset();
    m_pkRain.reset();
    if (m_pkDebugLog)
        std::fclose(m_pkDebugLog);
    if (g_pkCurrent == this)
        g_pkCurrent = nullptr;
}

void CRaceScene::SetKartSet(std::unique_ptr<IKartSet> pkKarts)
{
    m_pkKarts = pkKarts ? std::move(pkKarts) : std::make_unique<CNoKarts>();
}

void CRaceScene::PrepareScene()
{
    // Each race load tells of the files it cannot load, whatever an earlier one told.
    ForgetLoadFailures();
    m_pkDevice->ResetScene();
    m_pkRoot = m_pkDevice->GetSceneRoot();
    NiImage::RemoveAllRenderers();
    m_pkTrack->SetContext(m_pkContext);
    m_pkTrack->SetRenderer(m_pkDevice->GetRenderer());
    m_pkTrack->SetCamera(m_pkDevice->GetCamera());
    m_pkTrack->LoadModel(m_kEnvironment.m_kTrackPath, m_pkRoot);
    if (m_pkRoot) {
        m_pkRoot->RefreshPropertyState();
        m_pkRoot->RefreshEffectState();
        m_pkRoot->UpdateSubtree(0.0f);
    }
    m_kEnvironment.Load();
    m_pkDevice->SetClearColour(m_kEnvironment.m_kClearColour.r, m_kEnvironment.m_kClearColour.g,
                               m_kEnvironment.m_kClearColour.b);
}

bool CRaceScene::Load()
{
    PrepareScene();
    if (!m_pkRoot)
        return false;
    m_spSkyScene = new NiNode();
    m_spSkyScene->AssignName("SkyScene");
    if (NiCamera* pkSecond = m_pkDevice->GetSecondCamera())
        pkSecond->SetScene(m_spSkyScene);

    m_pkCameras->SetHost(this);
    m_pkCameras->SetCameras(m_pkDevice->GetCamera(), m_pkDevice->GetSecondCamera());
    m_pkCameras->SetSceneRoot(m_pkRoot);
    m_pkCameras->SetKartSet(m_pkKarts.get());
    m_pkCameras->SetEnvironment(&m_kEnvironment);
    m_pkCameras->Load();
    if (m_pkContext)
        m_pkContext->BindListenerToCamera(m_pkDevice->GetCamera());
    m_pkTrack->SetSky(m_pkSky.get());
    m_pkTrack->Load();
    m_pkKarts->Load();
    const CRenderSettings* pkSettings = m_pkContext ? &m_pkContext->GetRenderSettings() : nullptr;
    if (pkSettings && pkSettings->m_bParticleEffect && m_kWheelFactory) {
        m_pkWheels = m_kWheelFactory();
        if (m_pkWheels)
            m_pkWheels->Load();
    }
    m_pkSky->SetNodes(m_pkRoot, m_spSkyScene);
    if (m_pkContext)
        m_pkSky->SetTracksFolder(m_pkContext->GetTracksFolder());
    m_pkSky->Load();

    m_pkTextureMode = new NiTextureModeProperty();
    m_pkTextureMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    m_pkTextureMode->SetClampMode(NiTextureModeProperty::WRAP_S_WRAP_T);
    m_pkTextureMode->SetL(0);
    m_pkTextureMode->SetK(-75);
    m_pkTextureMode->SetFilterMode(!pkSettings || pkSettings->m_bTrilerp
                                       ? NiTextureModeProperty::FILTER_TRILERP
                                       : NiTextureModeProperty::FILTER_BILERP_MIPNEAREST);
    if (NiD3DRender* pkRenderer = m_pkDevice->GetRenderer()) {
        pkRenderer->PurgeAllTextures(true);
        SetMipLodBias(pkRenderer, -1.7f);
    }
    SetPropertyOnSubtree(m_pkRoot, m_pkTextureMode);
    SetPropertyOnSubtree(m_spSkyScene, m_pkTextureMode);

    ApplyWeather();

    m_pkWireframe = new NiWireframeProperty();
    m_pkWireframe->SetWireframe(false);
    m_pkRoot->AttachProperty(m_pkWireframe);
    m_bWireframe = false;
    NiZBufferProperty* pkDepth = new NiZBufferProperty();
    pkDepth->SetZBufferTest(true);
    pkDepth->SetZBufferWrite(true);
    SetPropertyOnSubtree(m_pkRoot, pkDepth);
    NiRef<NiDitherProperty> spDither = new NiDitherProperty();
    spDither->SetDithering(true);
    m_pkRoot->AttachProperty(spDither);
    m_spSkyScene->AttachProperty(spDither);

    if (DebugTextOverlay* pkOverlay = m_pkDevice->GetOverlay()) {
        pkOverlay->SetFaceName("Arial");
        pkOverlay->SetFontSize(12);
        pkOverlay->SetLogFile(m_pkDebugLog);
        pkOverlay->SetEnabled(m_bDebugTextEnabled);
        pkOverlay->SetLogToFile(false);
        pkOverlay->SetTextColor(255);
    }
    if (CFreeLookController* pkFree = m_pkCameras->GetFreeLook())
        pkFree->Reset();
    m_fTotalTime = m_fRaceClock = m_fFrameTime = 0.0f;
    ClearKartFlags();
    m_bPaused = false;
    m_bAutomaticCameras = false;
    // The scene is complete either way (Unload undoes it); a race without its karts is a
    // failed load.
    return m_pkKarts->IsLoaded();
}

void CRaceScene::ApplyWeather()
{
    const int iWeather = m_pkContext ? m_pkContext->GetWeather() : 0;
    const int iTrack = m_pkContext ? m_pkContext->GetTrackIndex() : 0;
    if (iWeather == 1) {
        m_kEnvironment.m_kFogColour = NiRgb(0.98f, 0.98f, 0.98f);
        m_kEnvironment.m_fFogDepth = 1.07f;
        m_kEnvironment.m_fFogFactor = 0.74f;
    } else if (iWeather == 2) {
        m_kEnvironment.m_kFogColour = NiRgb(0.01f, 0.01f, 0.01f);
        m_kEnvironment.m_fFogDepth = 1.36f;
        m_kEnvironment.m_fFogFactor = 0.97f;
        if (m_kRainFactory)
            m_pkRain = m_kRainFactory();
        m_pkTrack->SetRain(m_pkRain.get());
        m_kEnvironment.m_kEnvParticleSystem = "data\\ParticleSystems\\rain.psys";
        m_kEnvironment.m_kTireTrackSystem = "data\\ParticleSystems\\tiretracks_raining.psys";
    }
    m_pkFog = new NiFogProperty();
    m_pkFog->SetFog(true);
    m_pkFog->SetDepth(m_kEnvironment.m_fFogDepth < 0.0f ? 0.0f : m_kEnvironment.m_fFogDepth);
    m_pkFog->SetFogColor(m_kEnvironment.m_kFogColour);
    m_pkFog->SetFogFunction(static_cast<NiFogProperty::FogFunction>(m_kEnvironment.m_iFogFunc & 3));
    SetPropertyOnSubtree(m_pkRoot, m_pkFog);
    if (iWeather == 1 || iWeather == 2) {
        if (iTrack != 5)
            m_pkSky->UseFogSky();
        SetPropertyOnSubtree(m_spSkyScene, m_pkFog);
    }
    if (NiD3DRender* pkRenderer = m_pkDevice->GetRenderer())
        pkRenderer->SetFogScale(m_kEnvironment.m_fFogFactor);
}

void CRaceScene::Start()
{
    m_pkAlphaTest = new NiAlphaProperty();
    m_pkAlphaTest->SetAlphaBlending(false);
    m_pkAlphaTest->SetAlphaTesting(true);
    m_pkAlphaTest->SetTestMode(NiAlphaProperty::TEST_GREATER);
    m_pkAlphaTest->SetTestRef(static_cast<uint8_t>(m_kEnvironment.m_fAlphaReference));
    {
        NiRef<NiAlphaProperty> spKeep = m_pkAlphaTest;
        ReplacePropertyInSubtree(m_pkRoot, m_pkAlphaTest, nullptr);
    }
    m_pkCameras->SetTrack(nullptr);
    m_pkCameras->Start();
    m_pkCameras->SetTrack(m_pkTrack.get());
    m_pkTrack->StartWith(m_pkCameras.get(), m_pkCameras->GetCameraNode());
    m_pkKarts->Start();
    if (m_pkWheels)
        m_pkWheels->Start();
    m_pkSky->Start();
    m_pkCamera = m_pkDevice->GetCamera();
    m_spAccumulator = new NiAlphaAccumulator();
    m_spAccumulator->SetHonourNoSort(true);
    SetDrawOptions(m_kDrawOptions);
    for (NiNode* pkNode : {m_pkRoot, static_cast<NiNode*>(m_spSkyScene)}) {
        if (!pkNode)
            continue;
        pkNode->RefreshPropertyState();
        pkNode->RefreshEffectState();
        pkNode->UpdateSubtree(0.0f);
    }
    m_bDebugTextEnabled = true;
    m_pkCameras->SelectGroup(1, -1);
    m_pkTrack->RequestSectorRecompute();
    ObjectArray kGround(25);
    if (m_pkRoot)
        CollectObjectsByName(m_pkRoot, "sol", kGround);
    for (NiObjectNET* pkObject : kGround)
        static_cast<NiAVObject*>(pkObject)->SetAppCulledFlag(true);
    if (m_pkRoot)
        NiTimeController::ActivateSubtreeAt(m_pkRoot, 0.0f);
    PreloadTextures(m_pkRoot);
}

void CRaceScene::PreloadTextures(NiAVObject* pkObject)
{
    NiNode* pkNode = NiCastTo<NiNode>(pkObject);
    NiD3DRender* pkRenderer = m_pkDevice->GetRenderer();
    if (!pkNode || !pkRenderer)
        return;
    for (const NiRefListNode<NiProperty>* pkEntry = &pkNode->GetPropertyList(); pkEntry;
         pkEntry = pkEntry->GetNext()) {
        NiProperty* pkProperty = pkEntry->GetItem();
        if (!pkProperty)
            continue;
        if (auto* pkTexture = NiCastTo<NiTextureProperty>(pkProperty)) {
            if (pkTexture->GetImage())
                pkRenderer->LoadTexture(pkTexture->GetImage(), true, false);
        } else if (auto* pkMulti = NiCastTo<NiMultiTextureProperty>(pkProperty)) {
            for (uint32_t i = 4; i < pkMulti->GetMapCount(); ++i) {
                NiMultiTextureMap* pkMap = pkMulti->GetMap(i);
                if (pkMap && pkMap->m_spImage)
                    pkRenderer->LoadTexture(pkMap->m_spImage, false, false);
            }
        }
    }
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
        PreloadTextures(pkNode->GetChildAt(i));
}

void CRaceScene::Unload()
{
    if (NiD3DRender* pkRenderer = m_pkDevice->GetRenderer()) {
        pkRenderer->PurgeAllTextures(true);
        pkRenderer->SetAccumulator(nullptr);
    }
    if (m_pkDebugLog) {
        std::fclose(m_pkDebugLog);
        m_pkDebugLog = nullptr;
    }
    m_pkTrack->SetRain(nullptr);
    m_pkRain.reset();
    m_pkTrack->Unload();
    m_pkKarts->Unload();
    m_pkSky->Unload();
    if (m_pkWheels) {
        m_pkWheels->Unload();
        m_pkWheels.reset();
    }
    m_pkCameras->Unload();
    if (m_pkRoot)
        NiTimeController::DeactivateSubtree(m_pkRoot);
    m_pkWireframe = nullptr;
    m_pkRoot = nullptr;
    m_pkCamera = nullptr;
    m_pkDevice->SetClearColour(0.0f, 0.0f, 0.0f);
}

// --- Karts

void CRaceScene::SetKartPosition(int i, float fX, float fY, float fZ)
{
    if (NiNode* pkNode = GetKartNode(i))
        pkNode->m_localTranslate = NiVec3(fX, fY, fZ);
}

void CRaceScene::SetKartRotation(int i, const NiQuat& kRotation)
{
    if (NiNode* pkNode = GetKartNode(i))
        kRotation.ToRotation(pkNode->m_localRotate);
}

void CRaceScene::SetKartWheelEffect(int iKind, bool bOn, int i, int iWheel, float fIntensity)
{
    if (!m_pkWheels || i < 0 || i >= KART_SLOTS || m_aucShownKart[i])
        return;
    switch (iKind) {
    case 0:
        if (bOn) m_pkWheels->StartKartSmoke(i, fIntensity);
        else m_pkWheels->StopKartSmoke(i);
        break;
    case 1:
        if (bOn) m_pkWheels->StartTireTrack(i, iWheel, fIntensity);
        else m_pkWheels->StopTireTrack(i, iWheel);
        break;
    case 2:
        if (m_bDebugWheels)
            break;
        if (bOn && fIntensity > 0.0f) m_pkWheels->StartWheelSpray(i, iWheel, fIntensity);
        else m_pkWheels->StopWheelSpray(i, iWheel);
        break;
    case 3:
        m_pkWheels->ResetKart(i);
        break;
    default:
        break;
    }
}

void CRaceScene::ClearKartFlags()
{
    for (uint8_t& ucFlag : m_aucShownKart)
        ucFlag = 0;
}

void CRaceScene::SetKartFlag(int i, uint8_t ucFlag)
{
    if (i >= 0 && i < KART_SLOTS)
        m_aucShownKart[i] = ucFlag;
}

void CRaceScene::SetKartFlags(uint8_t ucFlag)
{
    const int iKarts = m_pkContext ? m_pkContext->GetRaceKartCount() : GetKartCount();
    for (int i = 0; i < iKarts && i < KART_SLOTS; ++i)
        m_aucShownKart[i] = ucFlag;
}

bool CRaceScene::IsKartShown(int i) const
{
    return i >= 0 && i < KART_SLOTS && m_pkKarts->IsVisualVisible(i) && m_pkKarts->IsKartEnabled(i);
}

void CRaceScene::SetKartPartPosition(int i, int iWheel, float fX, float fY, float fZ)
{
    if (NiNode* pkWheel = m_pkKarts->GetWheelNode(i, iWheel))
        pkWheel->m_localTranslate = NiVec3(fX, fY, fZ);
}

void CRaceScene::SetKartPartRotation(int i, int iWheel, const NiQuat& kRotation)
{
    if (NiNode* pkWheel = m_pkKarts->GetWheelNode(i, iWheel))
        kRotation.ToRotation(pkWheel->m_localRotate);
}

void CRaceScene::ApplyKartFrame(int i, const CReplayFrame& kFrame)
{
    m_pkKarts->ApplyFrame(i, kFrame);
    if (m_pkWheels)
        m_pkWheels->SetKartVelocity(i, kFrame.m_kVelocity);
}

void CRaceScene::TakeOutKart(int i, int iMode)
{
    if (m_pkContext)
        m_pkContext->ReleaseKartSounds(i);
    if (m_pkWheels)
        m_pkWheels->StopKart(i);
    m_pkKarts->SetTranslucent(i, iMode);
    m_pkKarts->SetShadowVisible(i, false);
}

void CRaceScene::ReplayTick(float fRaceClock)
{
    if (m_pkRain)
        m_pkRain->Update(0.05f);
    m_pkTrack->SetWaterfallTime(fRaceClock);
}

void CRaceScene::SetLookBack(bool bOn)
{
    m_pkCameras->SetLookBack(bOn);
    if (m_pkRain)
        m_pkRain->Update(0.05f);
}

// --- Cameras

void CRaceScene::OnCameraChanged()
{
    ClearKartFlags();
    CCameraEntry* pkEntry = m_pkCameras->GetCurrentEntry();
    if (pkEntry && pkEntry->m_iKind == CCameraEntry::KART && pkEntry->m_iCurrent == 2) {
        const int k = m_pkKarts->GetViewedKart();
        if (m_pkWheels)
            m_pkWheels->ResetKart(k);
        SetKartWheelEffect(3, false, k, 0, 0.0f);
        SetKartFlag(k, 1);
        m_pkKarts->SetExternalView(false);
    } else {
        m_pkKarts->SetExternalView(true);
    }
    if (m_pkRain)
        m_pkRain->Update(0.05f);
}

void CRaceScene::NextCamera()
{
    CCameraEntry* pkEntry = m_pkCameras->GetCurrentEntry();
    if (!pkEntry)
        return;
    switch (pkEntry->m_iKind) {
    case CCameraEntry::FREE_LOOK:
        pkEntry->Next();
        break;
    case CCameraEntry::KART:
        if (pkEntry->m_iCurrent == pkEntry->GetRigCount() - 1 && m_bAutomaticCameras) {
            if (!m_pkCameras->SelectGroup(2, -1))
                pkEntry->SelectCamera(0);
        } else {
            pkEntry->Next();
        }
        break;
    case CCameraEntry::TRACKSIDE:
        m_pkCameras->SelectGroup(1, 0);
        break;
    default:
        break;
    }
}

NiVec3 CRaceScene::GetSunPosition() const
{
    if (NiAVObject* pkSun = FindNodeByName(m_pkRoot, "sun"))
        return pkSun->m_worldTranslate;
    return NiVec3(100.0f, 550.0f, 100.0f);
}

// --- Frame

void CRaceScene::Frame(float fElapsed)
{
    Update(fElapsed);
    if (m_bDrawing)
        Render();
}

void CRaceScene::Update(float fElapsed)
{
    m_fFrameTime = fElapsed;
    m_fTotalTime += fElapsed;
    if (!m_bPaused)
        m_fRaceClock += fElapsed;
    if (m_bDebugWheels && m_pkWheels) {
        for (int w = 0; w < 4; ++w)
            m_pkWheels->StartWheelSpray(0, w, 1.0f);
    }
    if (m_pkCamera && m_bDrawing)
        m_pkCamera->ClearTargets(m_bWireframe || m_kDrawOptions.bClearColour ? 5u : 4u);
    m_pkKarts->Update(m_fTotalTime);
    m_pkSky->Update(m_fFrameTime);
    m_pkCameras->Update(m_fRaceClock);
    m_pkTrack->Update(m_fTotalTime);
    if (m_pkWheels)
        m_pkWheels->Update(m_fRaceClock);

    NiD3DRender* pkRenderer = m_pkDevice->GetRenderer();
    NiCamera* pkSky = m_pkDevice->GetSecondCamera();
    if (m_bDrawing && pkRenderer && pkSky && m_pkCamera) {
        pkRenderer->SetAccumulator(nullptr);
        pkSky->m_localTranslate = m_pkCamera->m_worldTranslate;
        pkSky->m_localRotate = m_pkCamera->m_worldRotate;
        pkSky->UpdateSubtree(0.0f);
        // Behind the world the sky is drawn by the main pass (SetDrawOptions).
        if (!m_kDrawOptions.bSkyBehindWorld || !m_spAccumulator)
            pkSky->DrawScene();
    }
    if (!m_bPaused) {
        KartAnimationManager::Get().AdvanceAll();
        if (m_pkRain)
            m_pkRain->Update(m_fFrameTime);
    }
}

void CRaceScene::SetDrawOptions(const DrawOptions& kOptions)
{
    m_kDrawOptions = kOptions;
    if (!m_spAccumulator)
        return;
    m_spAccumulator->SetOpaqueFrontToBack(kOptions.bOpaqueFrontToBack);
    if (!kOptions.bSkyBehindWorld) {
        m_spAccumulator->SetBackgroundPass(nullptr);
        return;
    }
    // Once the opaque world is drawn: the sky camera's scene on the far plane, so that the
    // depth test keeps it to the pixels the world left. Only behind the race camera's
    // world: the rain's camera collects through the same accumulator after the 2D
    // overlay, and a second sky there would cover the overlay wherever the world left
    // the far plane.
    m_spAccumulator->SetBackgroundPass([this] {
        if (!m_pkCamera || m_spAccumulator->GetCamera() != m_pkCamera)
            return;
        NiD3DRender* pkRenderer = m_pkDevice->GetRenderer();
        NiCamera* pkSky = m_pkDevice->GetSecondCamera();
        if (!pkRenderer || !pkSky)
            return;
        // The sky shares the world's fog property but has its own view: the render states
        // keep the fog worked out for the last view while the property stays the same, so
        // it is worked out again for the sky camera, and again for the world after it.
        NiD3DRenderStateManager* pkStates = pkRenderer->GetRenderStateManager();
        pkRenderer->SetFarLayer(true);
        if (pkStates)
            pkStates->ForgetCachedProperties();
        pkSky->DrawSceneWithin();
        if (pkStates)
            pkStates->ForgetCachedProperties();
        pkRenderer->SetFarLayer(false);
    });
}

void CRaceScene::Render()
{
    NiD3DRender* pkRenderer = m_pkDevice->GetRenderer();
    if (!pkRenderer || !m_pkCamera)
        return;
    pkRenderer->SetAccumulator(m_spAccumulator);
    m_pkCamera->DrawWithOverlay();
    m_pkTrack->DrawLensFlare();
    if (m_pkRain)
        m_pkRain->Render();
    if (m_pkCursor)
        m_pkCursor->Draw();
    FlushBackBuffer(pkRenderer);
    m_kTimer.Tick();
    if (m_bScreenshotRequested) {
        m_bScreenshotRequested = false;
        m_kLastScreenshot.clear();
        if (IDirectDrawSurface7* pkBack = pkRenderer->GetBackSurface()) {
            HDC hDC = nullptr;
            if (pkBack->GetDC(&hDC) == DD_OK) {
                m_kScreenshots.SetWindow(m_pkDevice->GetWindow());
                m_kScreenshots.SetDC(hDC);
                m_kScreenshots.SetImage(pkRenderer->GetBufferImage(1));
                if (!m_kScreenshotPath.empty()) {
                    if (m_kScreenshots.Capture() && m_kScreenshots.WriteTo(m_kScreenshotPath.c_str()))
                        m_kLastScreenshot = m_kScreenshotPath;
                } else {
                    // The folder is made on the first screenshot of a fresh installation.
                    std::error_code kCode;
                    std::filesystem::create_directories(KartResolvePathForCreate("Screenshots"), kCode);
                    m_kScreenshots.SetFolder("Screenshots\\");
                    if (m_kScreenshots.Capture())
                        m_kLastScreenshot = m_kScreenshots.Write();
                }
                pkBack->ReleaseDC(hDC);
            }
        }
    }
    DrawDebugOverlay();
    m_pkCamera->PresentFrame();
}

void CRaceScene::DrawDebugOverlay()
{
    DebugTextOverlay* pkOverlay = m_pkDevice->GetOverlay();
    if (!pkOverlay)
        return;
    uint32_t uiObjects = 0, uiTriangles = 0, uiVertices = 0;
    GetDrawStatistics(uiObjects, uiTriangles, uiVertices);
    ResetDrawStatistics();
    if (!m_bOverlayShown)
        return;
    pkOverlay->SetEnabled(m_bDebugTextEnabled);
    pkOverlay->BeginDraw();
    pkOverlay->Printf("%.1f fps", m_kTimer.GetFramesPerSecond());
    pkOverlay->Printf(" ");
    const int iSector = m_pkTrack->GetCurrentSector();
    if (m_iDebugPage == 2) {
        pkOverlay->Printf("triangles drawn: %d", static_cast<int>(uiTriangles));
        pkOverlay->Printf("triangles in sector: %i", m_pkTrack->GetTriangleCount(iSector));
        pkOverlay->Printf("current sector: %d", iSector);
        pkOverlay->Printf(" ");
    } else if (m_iDebugPage == 3) {
        pkOverlay->SetLogToFile(false);
        if (m_kTimer.SecondPassed())
            m_iTrianglesPerSecond = 0;
        else
            m_iTrianglesPerSecond += static_cast<int>(uiTriangles);
        const NiVec3 kNode = m_pkCameras->GetCameraNode() ? m_pkCameras->GetCameraNode()->m_worldTranslate : NiVec3();
        const NiVec3 kCamera = m_pkCamera ? m_pkCamera->m_worldTranslate : NiVec3();
        pkOverlay->Printf("Camera Node: [%.3f, %.3f, %.3f]", kNode.x, kNode.y, kNode.z);
        pkOverlay->Printf("Camera : [%.3f, %.3f, %.3f]", kCamera.x, kCamera.y, kCamera.z);
        pkOverlay->Printf(" ");
        pkOverlay->Printf("Camera target Group      %d", m_pkCameras->GetCurrentGroup());
        CCameraEntry* pkEntry = m_pkCameras->GetCurrentEntry();
        pkOverlay->Printf("Current controler Group  %d", pkEntry ? pkEntry->m_iCurrent : 0);
        pkOverlay->Printf(" ");
        pkOverlay->Printf("Cull zone size : %d", m_pkTrack->GetCullZoneSize());
        pkOverlay->Printf("Section %d", iSector);
        // Signed distances of the camera to the current sector's outer, inner and start planes.
        TSectorData& kSectors = m_pkTrack->GetSectorData();
        const bool bInSector = iSector >= 0 && iSector < kSectors.GetSectorCount();
        const NiVec3 p = kCamera;
        pkOverlay->Printf("Distance to left of current section :  %.3f",
                          bInSector ? kSectors.GetOuterPlanes()[iSector].Distance(p) : 0.0f);
        pkOverlay->Printf("Distance to right of current section :  %.3f",
                          bInSector ? kSectors.GetInnerPlanes()[iSector].Distance(p) : 0.0f);
        pkOverlay->Printf("Distance to next section :  %.3f",
                          bInSector ? kSectors.GetStartPlanes()[iSector].Distance(p) : 0.0f);
        pkOverlay->Printf(" ");
        pkOverlay->Printf("objects :             %d ", static_cast<int>(uiObjects));
        pkOverlay->Printf("triangles :           %d ", static_cast<int>(uiTriangles));
        pkOverlay->Printf("vertices :            %d ", static_cast<int>(uiVertices));
        pkOverlay->Printf("triangles/sec :       %d ", m_iTrianglesPerSecond);
        pkOverlay->Printf("trianmgles in sector: %d ", m_pkTrack->GetTriangleCount(iSector));
        pkOverlay->Printf(" ");
        uint32_t auiCounters[4] = {};
        NiD3DRender* pkRenderer = m_pkDevice->GetRenderer();
        if (pkRenderer)
            pkRenderer->GetTextureCounters(auiCounters);
        pkOverlay->Printf("Loaded textures : %d", static_cast<int>(auiCounters[0]));
        pkOverlay->Printf("Used textures : %d", static_cast<int>(auiCounters[1]));
        // The texture manager counts cached textures, first uses, new textures and surface
        // operations; it keeps no eviction count.
        pkOverlay->Printf("State changes : %d", static_cast<int>(auiCounters[3]));
        pkOverlay->Printf("New textures : %d", static_cast<int>(auiCounters[2]));
        pkOverlay->Printf("Evicted textures : %d", 0);
        pkOverlay->Printf(" ");
        const uint32_t uiFlags = pkRenderer ? pkRenderer->GetTextureStateFlags() : 0;
        static const char* const s_apcFlags[] = {
            "Manager: Online", "Manager: TEXTURE_MANAGER_COOPTED", "Manager: TEXTURE_MANAGER_REPLACED",
            "Manager: TEXTURE_MANAGER_COOPTED_IN_FRAME", "Manager: TEXTURE_MANAGER_PURGED_IN_FRAME",
            "Manager: TEXTURE_MANAGER_FAILURE"};
        if (uiFlags == 0)
            pkOverlay->Printf("No texture manager!");
        for (int b = 0; b < 6; ++b) {
            if (uiFlags & (1u << b))
                pkOverlay->Printf("%s", s_apcFlags[b]);
        }
    } else if (m_iDebugPage == 4) {
        pkOverlay->FlushQueue();
    }
    pkOverlay->EndDraw();
}

bool CRaceScene::OnDebugKey(uint8_t ucKey)
{
    const bool bShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    CFreeLookController* pkFree = m_pkCameras->GetFreeLook();
    auto Free = [&](auto fnCall) {
        if (pkFree)
            fnCall(*pkFree);
    };
    switch (ucKey) {
    case VK_END: m_pkTrack->AdjustSectorSizes(-1, true); return true;
    case VK_HOME: m_pkTrack->AdjustSectorSizes(1, true); return true;
    case VK_INSERT: m_pkTrack->AdjustSectorSizes(1, false); return true;
    case VK_DELETE: m_pkTrack->AdjustSectorSizes(-1, false); return true;
    case 'H': Free([&](CFreeLookController& f) { f.MoveUp(0.1f, bShift ? 0.4f : 0.03f); }); return true;
    case 'Y': Free([&](CFreeLookController& f) { f.MoveUp(0.1f, bShift ? -0.4f : -0.03f); }); return true;
    case 'K': Free([&](CFreeLookController& f) { f.MoveForward(0.1f, bShift ? 0.625f : 0.03f); }); return true;
    case 'I': Free([&](CFreeLookController& f) { f.MoveForward(0.1f, bShift ? -0.625f : -0.03f); }); return true;
    case 'L': Free([](CFreeLookController& f) { f.Turn(0.1f, 0.5f); }); return true;
    case 'J': Free([](CFreeLookController& f) { f.Turn(0.1f, -0.5f); }); return true;
    case 'O': Free([](CFreeLookController& f) { f.Pitch(0.1f, 0.5f); }); return true;
    case 'U': Free([](CFreeLookController& f) { f.Pitch(0.1f, -0.5f); }); return true;
    case 'Q': RequestScreenshot(); return true;
    case 'R':
        m_pkCameras->NextTarget();
        m_pkTrack->RequestSectorRecompute();
        return true;
    case 'V':
        if (CCameraEntry* pkEntry = m_pkCameras->GetCurrentEntry())
            pkEntry->Next();
        return true;
    case 'W':
        m_bWireframe = !m_bWireframe;
        if (m_pkWireframe)
            m_pkWireframe->SetWireframe(m_bWireframe);
        return true;
    case KEY_F2: m_bDebugWheels = !m_bDebugWheels; return true;
    case KEY_F6:
        if (m_pkWheels) {
            m_pkWheels->Unload();
            m_pkWheels->Load();
            m_pkWheels->Start();
        }
        return true;
    case VK_F10: m_bOverlayShown = !m_bOverlayShown; return true;
    case KEY_F11:
        if (m_iDebugPage + 1 > 4) {
            m_iDebugPage = 0;
            m_bOverlayShown = false;
        } else {
            ++m_iDebugPage;
            m_bOverlayShown = true;
        }
        return true;
    default:
        return false;
    }
}

void CRaceScene::OnMouseMove(int iX, int iY)
{
    if (CFreeLookController* pkFree = m_pkCameras->GetFreeLook()) {
        pkFree->Reset();
        pkFree->Turn(0.02f, static_cast<float>(iX));
        pkFree->Pitch(0.02f, static_cast<float>(iY));
    }
    m_iLastMouseX = iX;
    m_iLastMouseY = iY;
}
