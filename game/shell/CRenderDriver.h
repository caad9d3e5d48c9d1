// CRenderDriver: driver 0, the game's side of rendering. It owns the Render.* settings,
// creates the renderer through the race scene's render device when the video mode is
// applied, owns the in-game interface, and during a race runs the HUD and the race scene
// frame and keeps the followed kart, the per-kart marks and the timed HUD messages.
#pragma once

#include "game/shell/CDriver.h"
#include "game/shell/CRenderSettings.h"
#include "game/shell/RenderLinks.h"

#include <array>
#include <memory>

class CRenderDriver : public CDriver {
public:
    static constexpr int MAX_KARTS = 8;
    // Camera groups of the camera manager.
    enum { CAMERAS_KART = 1, CAMERAS_TRACKSIDE = 2, CAMERAS_INTRO = 3 };
    // Strings of the HUD messages.
    enum {
        STRING_DISQUALIFIED_BEFORE = 80, STRING_DISQUALIFIED_AFTER = 81,
        STRING_OUT_BEFORE = 82, STRING_OUT_AFTER = 83, STRING_WRONG_WAY = 84,
    };
    static constexpr float MESSAGE_FIRST_SECONDS = 2.0f;
    static constexpr float MESSAGE_NEXT_SECONDS = 1.0f;
    // Contestants of this role are never followed by the cameras.
    static constexpr int ROLE_NOT_FOLLOWED = 1;
    // Wheel effect kinds of the race scene.
    enum { WHEEL_SMOKE = 0, WHEEL_TRACK = 1, WHEEL_SPRAY = 2, WHEEL_ALL = 3 };
    // Surface kinds above this throw spray.
    static constexpr int SPRAY_SURFACE = 5;
    // The most cameras NextCamera steps over looking for a usable one.
    static constexpr int MAX_CAMERA_STEPS = 16;

    // The camera's flight over the track before a race: any key skips it, and deleting
    // it while active tells the game flow that the local side is ready.
    class CamIntroFlightTask : public CNamedObject {
    public:
        CamIntroFlightTask();
        ~CamIntroFlightTask() override;
        void OnInputEvent(const InputEvent* pkEvent) override;
        bool m_bActive = true;
        // The fly-by camera it watches, taken on the first frame.
        CCameraRig* m_pkCamera = nullptr;
        bool m_bCameraTaken = false;
        bool m_bSkip = false;
    };

    // Without an in-game interface the program cannot run: the caller checks HasHud. The
    // driver owns its view of the scene (released before the HUD, last of the driver).
    CRenderDriver(std::unique_ptr<IRaceSceneLink> pkScene, std::unique_ptr<IInGameInterface> pkHud);
    ~CRenderDriver() override;

    bool HasHud() const { return m_pkHud != nullptr; }

    // Registers the twelve Render.* variables.
    bool Init() override;
    // Race start: clears the race state, loads the track and karts, loads the HUD.
    bool Start() override;
    bool Load() override;
    void Stop() override;
    // One race frame.
    void Update(float fElapsed) override;
    void SetLinker(CDriverLinker* pkLinker) override { m_pkLinker = pkLinker; }
    bool Query() override { return false; }
    // Between races, before a mode runs: the render device is prepared.
    virtual void Prepare();

    void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) override;
    void OnKartStatus(int iSlot, int iCode) override;
    void OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted) override;
    void OnNotice(bool bOn) override;
    // Input that reaches the driver goes to the race scene.
    void OnInputEvent(const InputEvent* pkEvent) override;

    // Video mode.
    bool CreateRenderDevice(HWND hWindow);
    void SetSafeVideoMode() { m_kSettings.SetSafeVideoMode(); }
    void SetVideoMode(int iWidth, int iHeight, bool b32Bits);
    CRenderSettings& GetSettings() { return m_kSettings; }
    const CRenderSettings& GetSettings() const { return m_kSettings; }
    NiCamera* GetCamera() const;
    NiRender* GetRenderer() const;
    NiNode* GetSceneRoot() const;

    // Cameras and the followed kart.
    void UseKartCameras();
    void UseTracksideCameras();
    void StartIntroFlight();
    void EndIntroFlight();
    // The next kart to follow in that direction (see the source for the karts skipped).
    void CycleCameraTarget(bool bForward);
    // Follows that kart and marks it followed (the end-of-race camera).
    void SetCameraTarget(int iSlot);
    // The next usable camera of the current group.
    void NextCamera();
    int GetFollowedKart() const { return m_iFollowedKart; }
    bool IsKartFollowed() const { return m_bKartFollowed; }

    // HUD.
    void AddHudMessage(int iMode, const char* pcText, int iFlag);
    // The kart-out (status 1) and disqualified (2) messages with the contestant's name.
    void ShowKartMessage(int iSlot, const std::string& kName, bool bDisqualified);
    void SetCountDown(int iValue);
    void ResetLapTime();
    void SetHudVisible(bool bVisible);
    int GetFlagState() const;
    void ShowDialog(const std::string& kTitle, const std::string& kText, const std::string& kYes,
                    const std::string& kNo, int iKind, int iLayout);
    void CloseDialog();
    bool IsMapMarkerVisible(int iSlot) const;
    void DropFirstHudMessage();
    void ClearHudMessageControls();

    // Karts.
    // A kart that leaves the race: marker hidden, effects stopped, the camera moved on.
    void SetKartRacing(int iSlot, bool bRacing);
    // Takes the kart out visually; its handle gets the withdrawn state.
    void WithdrawKart(int iSlot);
    virtual void SetKartWheelEffect(int iSlot, float fIntensity);
    void MarkKartFinished(int iSlot);
    void SetKartFlag(int iSlot, bool bValue);
    bool AnyKartFlag() const;
    bool IsKartFinished(int iSlot) const;
    bool IsKartWithdrawn(int iSlot) const;
    void SetKartShadowEnabled(int iSlot, bool bOn);
    // False (points untouched) for a slot outside the karts or without a model.
    bool GetKartWheelPositions(int iSlot, NiVec3* pkFour);
    // Replayed karts get no wheel effects; live karts get them back.
    void ShowReplayKarts();
    void ShowLiveKarts();
    void EnterReplayView();
    bool IsReplayView() const { return m_bReplayView; }
    // Every kart posed from its state, the cameras put back on their targets.
    void ResetView();
    void Pause();
    void Resume();
    bool IsPaused() const { return m_bPaused; }
    bool IsRaceLoaded() const { return m_bRaceLoaded; }
    bool IsTrackWet() const { return m_bWetTrack; }
    void SetWetTrack(bool bWet) { m_bWetTrack = bWet; }

    // The time trial's ghost kart: created for the race (null when it cannot be), then
    // shown from the second value (0 hides it); the first value is kept as its state.
    CKartVisual* CreateGhostKart();
    void SetGhostKartState(int iState, int iShown);
    CKartVisual* GetGhostKart() const;
    int GetGhostKartState() const { return m_iGhostState; }
    bool GetGhostKartPosition(float& fX, float& fZ) const;

    // Fades and the race's end: the display's gamma offset, a black screen.
    void SetGammaOffset(int iOffset);
    void BlankScreen();
    // The kart camera looks back while the rear-view key is held.
    void SetRearView(bool bOn);
    // The kart's scene node (null outside the karts or without a race).
    NiNode* GetKartNode(int iSlot) const;

    CamIntroFlightTask* GetIntroFlight() const { return m_pkIntroFlight.get(); }
    int GetMessageCount() const { return m_iMessageCount; }
    IInGameInterface* GetHud() const { return m_pkHud.get(); }
    IRaceSceneLink* GetScene() const { return m_pkScene; }

private:
    static bool IsSlot(int iSlot) { return iSlot >= 0 && iSlot < MAX_KARTS; }
    void ClearRaceState();
    void FollowKart(int iSlot);
    // Karts of the race: the race game's contestants, or the scene's karts without them.
    int KartCount() const;
    // Whether the cameras may follow that kart now.
    bool IsFollowable(int iSlot) const;

    std::unique_ptr<IRaceSceneLink> m_pkOwnedScene;
    IRaceSceneLink* m_pkScene;
    std::unique_ptr<IInGameInterface> m_pkHud;
    std::unique_ptr<CamIntroFlightTask> m_pkIntroFlight;
    CRenderSettings m_kSettings;
    int m_iMessageCount = 0;
    float m_fMessageTimer = 0.0f;
    int m_iFollowedKart = 0;
    std::array<bool, MAX_KARTS> m_abFinished{};
    std::array<bool, MAX_KARTS> m_abMessageMarks{};
    std::array<bool, MAX_KARTS> m_abKeepRacing{};
    std::array<bool, MAX_KARTS> m_abWithdrawn{};
    int m_iGhostState = 0;
    CDriverLinker* m_pkLinker = nullptr;
    bool m_bRaceLoaded = false;
    // Off by default, so that the keys keep their driving meaning.
    bool m_bPaused = false;
    bool m_bReplayView = false;
    bool m_bKartFollowed = false;
    bool m_bWetTrack = false;
    // The wrong-way notice is on; a dialog is open (the notice is kept out of the HUD's
    // message list meanwhile, as its rows would be drawn over the dialog).
    bool m_bNotice = false;
    bool m_bDialogOpen = false;
};
