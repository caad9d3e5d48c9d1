// CRaceScene: the one 3D scene of a race. It owns the render device and the scene
// components (track, kart set, sky, cameras, optional wheel effects), loads and starts
// them for a race, advances them every frame on their clocks and draws the frame: the sky
// pass, the main pass through the sorting accumulator, the overlay, screenshots and the
// debug overlay. Everything that reaches the race world goes through it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/NiNode.h"
#include "engine/core/NiQuat.h"
#include "engine/core/NiRef.h"
#include "game/scene/CCameraManager.h"
#include "game/scene/CRenderDevice.h"
#include "game/scene/CScreenshotWriter.h"
#include "game/scene/CSkyLayers.h"
#include "game/scene/CTrackEnvironment.h"
#include "game/scene/CTrackScene.h"
#include "game/scene/IRaceSceneContext.h"

class NiAlphaAccumulator;
class NiAlphaProperty;
class NiFogProperty;
class NiTextureModeProperty;
class NiWireframeProperty;

// The karts' wheel effects (built by the effects code).
class IWheelEffects : public CSceneComponent {
public:
    virtual void StartKartSmoke(int iKart, float fIntensity) = 0;
    virtual void StopKartSmoke(int iKart) = 0;
    virtual void StartTireTrack(int iKart, int iWheel, float fIntensity) = 0;
    virtual void StopTireTrack(int iKart, int iWheel) = 0;
    virtual void StartWheelSpray(int iKart, int iWheel, float fIntensity) = 0;
    virtual void StopWheelSpray(int iKart, int iWheel) = 0;
    virtual void ResetKart(int iKart) = 0;
    virtual void StopKart(int iKart) = 0;
    // Extra emission velocity of a kart's effects (from its physics frame).
    virtual void SetKartVelocity(int /*iKart*/, const NiVec3& /*kVelocity*/) {}
};

// The in-game dialog's mouse cursor, drawn last in every frame.
class ISceneCursor {
public:
    virtual ~ISceneCursor() = default;
    virtual void Draw() = 0;
};

// The frame timer: the performance counter read at every rendered frame.
class CFrameTimer {
public:
    CFrameTimer();
    void Tick();
    float GetElapsed() const { return m_fElapsed; }
    float GetDelta() const { return m_fDelta; }
    float GetFramesPerSecond() const { return m_fFps; }
    bool SecondPassed() const { return m_bSecondPassed; }

private:
    int64_t m_iFrequency = 1;
    int64_t m_iStart = 0;
    int64_t m_iNow = 0;
    float m_fElapsed = 0.0f;
    float m_fDelta = 0.0f;
    float m_fSecond = 0.0f;
    bool m_bSecondPassed = false;
    float m_fFps = 0.0f;
};

// What the render driver and the race code call on the scene.
class IRaceScene {
public:
    virtual ~IRaceScene() = default;
    // False when the track or the karts could not be loaded.
    virtual bool Load() = 0;
    virtual void Start() = 0;
    virtual void Unload() = 0;
    virtual bool OnDebugKey(uint8_t ucKey) = 0;
    virtual void OnMouseMove(int iX, int iY) = 0;
    virtual int GetCurrentSector() const = 0;
    virtual bool IsSectorVisible(int iIgnored, int iSector, bool bBackward) const = 0;
    virtual int FindSector(const NiVec3& kPoint, bool bMakeCurrent) = 0;
    virtual void SetTrackPath(const char* pcPath) = 0;
    virtual bool GetOutsidePathBounds(NiVec3& kCorner, float& fWidth, float& fDepth) const = 0;
    virtual void SetKartPosition(int i, float fX, float fY, float fZ) = 0;
    virtual void SetKartRotation(int i, const NiQuat& kRotation) = 0;
    virtual int GetKartCount() const = 0;
    virtual void SetKartCount(int iCount) = 0;
    virtual NiNode* GetKartNode(int i) const = 0;
    virtual void SetKartWheelEffect(int iKind, bool bOn, int i, int iWheel, float fIntensity) = 0;
    virtual int GetCameraSector() const = 0;
    virtual void SetKartUserValue(int i, int32_t iValue) = 0;
    virtual void SetKartPartPosition(int i, int iWheel, float fX, float fY, float fZ) = 0;
    virtual void SetKartPartRotation(int i, int iWheel, const NiQuat& kRotation) = 0;
    virtual void GetKartWheelPositions(int i, NiVec3* pkFour) = 0;
    virtual bool SetKartEntry(int i, const char* pcModel, const char* pcKartSkin,
                              const char* pcPilotSkin, int iNumber, int iClass) = 0;
    virtual void SetRaceCategory(int iCategory, int iVariant) = 0;
    virtual NiVec3 GetGridPosition(int i) const = 0;
    virtual NiQuat GetGridRotation(int i) const = 0;
    virtual void SetRaceDataReference(void* pvData) = 0;
    virtual const NiVec3* GetKartShadowPoints(int i) const = 0;
    virtual bool IsKartShown(int i) const = 0;
    virtual void WithdrawKart(int i) = 0;
    virtual void FadeKart(int i) = 0;
    virtual CCameraManager* GetCameraManager() = 0;
    virtual void OnCameraChanged() = 0;
    virtual void NextCamera() = 0;
    virtual void Frame(float fElapsed) = 0;
    virtual NiVec3 GetSunPosition() const = 0;
    virtual CRenderDevice* GetRenderDevice() = 0;
};

class CRaceScene : public IRaceScene, public ICameraHost {
public:
    static constexpr int KART_SLOTS = 8;

    // The scene of the process (built on first call).
    static CRaceScene& GetInstance();
    // The scene most recently built (null when none); the components reach it here.
    static CRaceScene* GetCurrent();

    CRaceScene();
    ~CRaceScene() override;
    CRaceScene(const CRaceScene&) = delete;
    CRaceScene& operator=(const CRaceScene&) = delete;

    // Wiring done by the application before the first race.
    void SetContext(const IRaceSceneContext* pkContext) { m_pkContext = pkContext; }
    const IRaceSceneContext* GetContext() const { return m_pkContext; }
    void SetKartSet(std::unique_ptr<IKartSet> pkKarts);
    void SetRainFactory(std::function<std::unique_ptr<IRainEffect>()> kFactory) { m_kRainFactory = std::move(kFactory); }
    void SetWheelEffectsFactory(std::function<std::unique_ptr<IWheelEffects>()> kFactory) { m_kWheelFactory = std::move(kFactory); }
    void SetCursor(ISceneCursor* pkCursor) { m_pkCursor = pkCursor; }

    // IRaceScene
    bool Load() override;
    void Start() override;
    void Unload() override;
    bool OnDebugKey(uint8_t ucKey) override;
    // Free look follows the absolute mouse position (pointer moves only).
    void OnMouseMove(int iX, int iY) override;
    int GetCurrentSector() const override { return m_pkTrack->GetCurrentSector(); }
    bool IsSectorVisible(int iIgnored, int iSector, bool bBackward) const override
    {
        return m_pkTrack->IsSectorVisible(iIgnored, iSector, bBackward);
    }
    int FindSector(const NiVec3& kPoint, bool bMakeCurrent) override
    {
        return m_pkTrack->FindSector(kPoint, bMakeCurrent);
    }
    void SetTrackPath(const char* pcPath) override { m_kEnvironment.m_kTrackPath = pcPath ? pcPath : ""; }
    bool GetOutsidePathBounds(NiVec3& kCorner, float& fWidth, float& fDepth) const override
    {
        return m_pkTrack->GetOutsidePathBounds(kCorner, fWidth, fDepth);
    }
    void SetKartPosition(int i, float fX, float fY, float fZ) override;
    void SetKartRotation(int i, const NiQuat& kRotation) override;
    int GetKartCount() const override { return m_pkKarts ? m_pkKarts->GetKartCount() : 0; }
    void SetKartCount(int iCount) override { if (m_pkKarts) m_pkKarts->SetKartCount(iCount); }
    NiNode* GetKartNode(int i) const override { return m_pkKarts ? m_pkKarts->GetKartNode(i) : nullptr; }
    void SetKartWheelEffect(int iKind, bool bOn, int i, int iWheel, float fIntensity) override;
    int GetCameraSector() const override { return GetCurrentSector(); }
    void SetKartUserValue(int i, int32_t iValue) override { m_pkKarts->SetUserValue(i, iValue); }
    void SetKartPartPosition(int i, int iWheel, float fX, float fY, float fZ) override;
    void SetKartPartRotation(int i, int iWheel, const NiQuat& kRotation) override;
    void GetKartWheelPositions(int i, NiVec3* pkFour) override { m_pkKarts->GetWheelOffsets(i, pkFour); }
    bool SetKartEntry(int i, const char* pcModel, const char* pcKartSkin, const char* pcPilotSkin,
                      int iNumber, int iClass) override
    {
        return m_pkKarts->SetKartEntry(i, pcModel, pcKartSkin, pcPilotSkin, iNumber, iClass);
    }
    void SetRaceCategory(int iCategory, int iVariant) override
    {
        m_iRaceCategory = iCategory;
        m_iRaceVariant = iVariant;
    }
    NiVec3 GetGridPosition(int i) const override { return m_pkKarts->GetGridPosition(i); }
    NiQuat GetGridRotation(int i) const override { return m_pkKarts->GetGridRotation(i); }
    void SetRaceDataReference(void* pvData) override { m_pvRaceData = pvData; }
    const NiVec3* GetKartShadowPoints(int i) const override { return m_pkKarts->GetShadowPoints(i); }
    void WithdrawKart(int i) override { TakeOutKart(i, 1); }
    void FadeKart(int i) override { TakeOutKart(i, 2); }
    // Poses kart i from a physics or replay frame.
    void ApplyKartFrame(int i, const CReplayFrame& kFrame);
    CCameraManager* GetCameraManager() override { return m_pkCameras.get(); }
    void OnCameraChanged() override;
    void NextCamera() override;
    void Frame(float fElapsed) override;
    NiVec3 GetSunPosition() const override;
    CRenderDevice* GetRenderDevice() override { return m_pkDevice.get(); }

    // ICameraHost
    float GetTotalTime() const override { return m_fTotalTime; }

    void Update(float fElapsed);
    void Render();
    void DrawDebugOverlay();
    void SetKartFlag(int i, uint8_t ucFlag);
    void SetKartFlags(uint8_t ucFlag);
    void SetLookBack(bool bOn);
    void SetPaused(bool bPaused) { m_bPaused = bPaused; }
    // Each replay tick: the rain moves on and the waterfall follows the race clock.
    void ReplayTick(float fRaceClock);
    void SetAutomaticCameras(bool bOn) { m_bAutomaticCameras = bOn; }
    // Without drawing a frame updates the karts, cameras, sectors and effects but draws
    // and presents nothing (races run headless).
    void SetDrawing(bool bOn) { m_bDrawing = bOn; }
    bool IsDrawing() const { return m_bDrawing; }
    // How a frame is drawn; each way gives the same picture but for depth ties (the
    // switches exist to measure each one and to compare pictures).
    struct DrawOptions {
        // Opaque shapes that test and write depth drawn nearest first (NiAlphaAccumulator).
        // Off: on the data set's layouts the pixels it spares cost less than the state
        // changes its order brings.
        bool bOpaqueFrontToBack = false;
        // The sky drawn after the opaque world, on the far plane with the depth test, so
        // that it shades only the pixels the world left; otherwise first, under the world.
        bool bSkyBehindWorld = true;
        // Colour cleared with depth every frame: the world and the sky cover the whole
        // picture, so nothing of the last frame needs to be kept under them.
        bool bClearColour = true;
    };
    void SetDrawOptions(const DrawOptions& kOptions);
    const DrawOptions& GetDrawOptions() const { return m_kDrawOptions; }
    // A screenshot at the next render pass: the next free "Screenshots\Screen%.4i.bmp", or
    // the path given (the race viewer's pictures).
    void RequestScreenshot(const std::string& kPath = std::string())
    {
        m_bScreenshotRequested = true;
        m_kScreenshotPath = kPath;
    }
    // Makes every texture of the subtree resident.
    void PreloadTextures(NiAVObject* pkObject);

    CTrackScene* GetTrack() { return m_pkTrack.get(); }
    CSkyLayers* GetSky() { return m_pkSky.get(); }
    IKartSet* GetKartSet() { return m_pkKarts.get(); }
    CTrackEnvironment& GetEnvironment() { return m_kEnvironment; }
    NiNode* GetSkyScene() const { return m_spSkyScene; }
    NiFogProperty* GetFogProperty() const { return m_pkFog; }
    IRainEffect* GetRain() const { return m_pkRain.get(); }
    IWheelEffects* GetWheelEffects() const { return m_pkWheels.get(); }
    float GetRaceClock() const { return m_fRaceClock; }
    float GetFrameTime() const { return m_fFrameTime; }
    bool IsWireframe() const { return m_bWireframe; }
    int GetDebugPage() const { return m_iDebugPage; }
    bool IsOverlayShown() const { return m_bOverlayShown; }
    bool IsScreenshotRequested() const { return m_bScreenshotRequested; }
    bool IsKartShown(int i) const override;
    // The path of the last screenshot written (empty when none).
    const std::string& GetLastScreenshot() const { return m_kLastScreenshot; }

private:
    void PrepareScene();
    void ApplyWeather();
    void ClearKartFlags();
    void TakeOutKart(int i, int iMode);

    std::unique_ptr<CRenderDevice> m_pkDevice;
    std::unique_ptr<CTrackScene> m_pkTrack;
    std::unique_ptr<IKartSet> m_pkKarts;
    std::unique_ptr<CSkyLayers> m_pkSky;
    std::unique_ptr<CCameraManager> m_pkCameras;
    std::unique_ptr<IWheelEffects> m_pkWheels;
    std::unique_ptr<IRainEffect> m_pkRain;
    std::function<std::unique_ptr<IRainEffect>()> m_kRainFactory;
    std::function<std::unique_ptr<IWheelEffects>()> m_kWheelFactory;
    const IRaceSceneContext* m_pkContext = nullptr;
    ISceneCursor* m_pkCursor = nullptr;

    float m_fTotalTime = 0.0f;
    float m_fRaceClock = 0.0f;
    float m_fFrameTime = 0.0f;
    uint8_t m_aucShownKart[KART_SLOTS] = {};
    CRaceCamera* m_pkCamera = nullptr;
    NiNode* m_pkRoot = nullptr;
    NiRef<NiNode> m_spSkyScene;
    NiRef<NiAlphaAccumulator> m_spAccumulator;
    DrawOptions m_kDrawOptions;
    bool m_bWireframe = false;
    bool m_bDrawing = true;
    bool m_bDebugWheels = false;
    NiTextureModeProperty* m_pkTextureMode = nullptr;
    NiAlphaProperty* m_pkAlphaTest = nullptr;
    NiWireframeProperty* m_pkWireframe = nullptr;
    NiFogProperty* m_pkFog = nullptr;
    CFrameTimer m_kTimer;
    int m_iDebugPage = 2;
    CTrackEnvironment m_kEnvironment;
    bool m_bDebugTextEnabled = false;
    bool m_bOverlayShown = false;
    std::FILE* m_pkDebugLog = nullptr;
    CScreenshotWriter m_kScreenshots;
    bool m_bScreenshotRequested = false;
    std::string m_kLastScreenshot;
    std::string m_kScreenshotPath;
    int m_iLastMouseX = 0;
    int m_iLastMouseY = 0;
    bool m_bPaused = false;
    bool m_bAutomaticCameras = false;
    int m_iTrianglesPerSecond = 0;
    int m_iRaceCategory = 0;
    int m_iRaceVariant = 0;
    void* m_pvRaceData = nullptr;
};
