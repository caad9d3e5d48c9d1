// The render driver's race scene: the program's one CRaceScene with its render device,
// and the game around it as the scene asks for it (the race's circuit, the render
// settings, the tracks folder, the pause state, the sound driver). Before the first race
// the scene gets its kart set and its effects, wired to the program's drivers.
#pragma once

#include "game/program/ProgramKartLinks.h"
#include "game/race/CAIDriver.h"
#include "game/scene/CRaceScene.h"
#include "game/scene/IRaceSceneContext.h"
#include "game/shell/RenderLinks.h"

#include <memory>
#include <string>
#include <vector>

class CGamePhysicsDriver;
class CRenderDriver;
class CSoundDriver;
class PilotAnimator;

// The race the scene loads: the track file stem under the tracks folder and one entry
// per kart (model path for the kart resolution, skins, number), as the race mode gives it.
struct RaceSceneSetup {
    struct Kart {
        std::string kModel;
        std::string kKartSkin;
        std::string kPilotSkin;
        int iNumber = 0;
    };
    std::string kTrackFile;
    std::vector<Kart> kKarts;
    int iKartClass = 0;
    int iRaceVariant = 0;
    int iGameType = 0;
    int iWeather = 0;
    int iTrackIndex = 0;
    bool bLongLayout = false;
};

class CRaceSceneLink : public IRaceSceneLink, public IRaceSceneContext, public ITrackSectorLink {
public:
    static constexpr int GAME_TYPE_MAIN_MENU = 7;
    static constexpr int WEATHER_RAIN = 2;
    // The covered track, where rain never reaches the karts.
    static constexpr int TRACK_INDOOR = 9;

    CRaceSceneLink();
    ~CRaceSceneLink() override;

    // The program's drivers the scene reaches (each may stay null).
    void SetRenderDriver(const CRenderDriver* pkRender) { m_pkRender = pkRender; }
    void SetSoundDriver(CSoundDriver* pkSound);
    void SetPhysicsDriver(CGamePhysicsDriver* pkPhysics);
    void SetPilotAnimator(PilotAnimator* pkPilots) { m_pkPilots = pkPilots; }
    // The next race; without one LoadRace answers false.
    void SetRaceSetup(const RaceSceneSetup& kSetup) { m_kSetup = kSetup; m_bHasSetup = true; }
    void ClearRaceSetup() { m_bHasSetup = false; }
    CRaceScene& GetScene() { return *m_pkScene; }
    // The kart set and the effects, once, when every driver exists (the first race load
    // calls it).
    void InstallSceneParts();
    bool AreScenePartsInstalled() const { return m_bPartsInstalled; }
    const KartSceneLinks& GetKartLinks() const { return m_kKartLinks; }

    // IRaceSceneLink.
    bool CreateRenderer(const CRenderSettings& kSettings, HWND hWindow) override;
    NiCamera* GetCamera() const override;
    NiRender* GetRenderer() const override;
    NiNode* GetSceneRoot() const override;
    void Prepare() override;
    bool LoadRace(int iKartResolution) override;
    bool IsTrackWet() const override;
    void LoadStep() override;
    int GetKartCount() const override;
    void ApplyKartFrames() override;
    void Frame(float fElapsed) override;
    void Unload() override;
    void SetPaused(bool bPaused) override { m_pkScene->SetPaused(bPaused); }
    void SetAutomaticCameras(bool bOn) override { m_pkScene->SetAutomaticCameras(bOn); }
    // Pointer moves turn the free-look camera.
    void OnInputEvent(const InputEvent* pkEvent) override;
    void SetKartWheelEffect(int iSlot, int iKind, bool bOn, int iWheel, float fValue) override;
    void SetKartFlag(int iSlot, bool bOn) override { m_pkScene->SetKartFlag(iSlot, bOn ? 1 : 0); }
    void SetAllKartFlags(bool bOn) override { m_pkScene->SetKartFlags(bOn ? 1 : 0); }
    void WithdrawKart(int iSlot) override;
    void SetKartShadowVisible(int iSlot, bool bOn) override;
    bool GetKartWheelPositions(int iSlot, NiVec3* pkFour) override;
    void ResetKartSet() override;
    void SetViewedKart(int iSlot) override;
    void SetCameraTarget(int iSlot) override;
    void SelectCameraGroup(int iGroup) override;
    void NextCamera() override { m_pkScene->NextCamera(); }
    bool IsCameraReplayOnly() override;
    void ResetCameras() override;
    CCameraRig* GetCurrentCamera() override;
    float GetFlightProgress(CCameraRig* pkCamera) override;
    CKartVisual* CreateGhostKart() override;
    CKartVisual* GetGhostKart() const override;
    void SetGhostKartVisible(bool bOn) override;
    bool GetGhostKartPosition(float& fX, float& fZ) const override;
    void SetGammaOffset(int iOffset) override;
    void BlankScreen() override;
    void SetLookBack(bool bOn) override;
    NiNode* GetKartNode(int iSlot) const override;
    void PoseGhostKart(const CReplayFrame& kFrame) override;
    NiVec3* GetKartShadowPoints(int iSlot) override;
    void ReplayTick(float fRaceClock) override;

    // ITrackSectorLink: the track's sectors while a race is loaded (none otherwise).
    int FindSector(const NiVec3& kPoint) override;
    bool IsSectorVisible(int iSector) override;

    // IRaceSceneContext.
    int GetWeather() const override { return m_bHasSetup ? m_kSetup.iWeather : 0; }
    int GetTrackIndex() const override { return m_bHasSetup ? m_kSetup.iTrackIndex : 0; }
    bool IsLongLayout() const override { return m_bHasSetup && m_kSetup.bLongLayout; }
    const CRenderSettings& GetRenderSettings() const override;
    const char* GetTracksFolder() const override;
    bool IsRenderDriverPaused() const override;
    int GetRaceKartCount() const override;
    void BindListenerToCamera(NiCamera* pkCamera) const override;
    void ReleaseKartSounds(int iKart) const override;

private:
    static bool IsSlot(int iSlot) { return iSlot >= 0 && iSlot < CRaceScene::KART_SLOTS; }

    std::unique_ptr<CRaceScene> m_pkScene;
    const CRenderDriver* m_pkRender = nullptr;
    CSoundDriver* m_pkSound = nullptr;
    CGamePhysicsDriver* m_pkPhysics = nullptr;
    PilotAnimator* m_pkPilots = nullptr;
    RaceSceneSetup m_kSetup;
    bool m_bHasSetup = false;
    bool m_bPartsInstalled = false;
    bool m_bRaceLoaded = false;
    CFlowKartEvents m_kEvents;
    KartSceneLinks m_kKartLinks;
};
