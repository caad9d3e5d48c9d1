// What the render driver asks of the race scene with its render device, and of the
// in-game interface (the HUD). The scene and the HUD live in higher libraries; the
// program hands the render driver its implementations.
#pragma once

#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <string>

struct InputEvent;
class CCameraRig;
class CKartVisual;
class CRenderSettings;
class CReplayFrame;
class NiCamera;
class NiNode;
class NiRender;
class NiVec3;

class IRaceSceneLink {
public:
    virtual ~IRaceSceneLink() = default;
    // The render device takes the settings' mode and the window and creates the renderer,
    // its scene root and its camera; answers whether it succeeded.
    virtual bool CreateRenderer(const CRenderSettings& kSettings, HWND hWindow) = 0;
    virtual NiCamera* GetCamera() const = 0;
    virtual NiRender* GetRenderer() const = 0;
    virtual NiNode* GetSceneRoot() const = 0;
    // Brings the render device back to its state between races (menu and race entry).
    virtual void Prepare() = 0;

    // The race: the current circuit's track and karts (kart count, one entry per kart,
    // the race category, the scene's load; the camera manager given the physics' camera
    // probe), the main-menu race's automatic cameras. False when the track cannot load.
    virtual bool LoadRace(int iKartResolution) = 0;
    // Rain on the current circuit (weather 2 on any track but the indoor one).
    virtual bool IsTrackWet() const = 0;
    // The scene's start once every driver loaded, with the race game's kart list.
    virtual void LoadStep() = 0;
    // Karts of the race game, and each one posed from its current state record.
    virtual int GetKartCount() const = 0;
    virtual void ApplyKartFrames() = 0;
    // One frame: update, render and present.
    virtual void Frame(float fElapsed) = 0;
    virtual void Unload() = 0;
    virtual void SetPaused(bool bPaused) = 0;
    // Automatic camera changes (the main-menu race and the replay view).
    virtual void SetAutomaticCameras(bool bOn) = 0;
    // Input that reaches the render driver (the free-look camera follows the mouse).
    virtual void OnInputEvent(const InputEvent* pkEvent) = 0;

    // Kart visuals, by slot. Wheel effect kinds: 0 smoke, 1 tyre track, 2 spray, 3 all
    // of the kart stopped.
    virtual void SetKartWheelEffect(int iSlot, int iKind, bool bOn, int iWheel, float fValue) = 0;
    // The scene's per-kart flag: a flagged kart gets no wheel effects.
    virtual void SetKartFlag(int iSlot, bool bOn) = 0;
    virtual void SetAllKartFlags(bool bOn) = 0;
    // Translucent, sounds and wheel effects stopped, shadow hidden.
    virtual void WithdrawKart(int iSlot) = 0;
    virtual void SetKartShadowVisible(int iSlot, bool bOn) = 0;
    // The four wheel positions of the kart's model relative to the kart; false (and the
    // points untouched) when the kart has no model.
    virtual bool GetKartWheelPositions(int iSlot, NiVec3* pkFour) = 0;
    // Every kart visual back to its start state.
    virtual void ResetKartSet() = 0;
    // The kart the kart set shows from inside, and the kart the cameras follow.
    virtual void SetViewedKart(int iSlot) = 0;
    virtual void SetCameraTarget(int iSlot) = 0;

    // Cameras: the group (1 kart, 2 trackside, 3 fly-by; the current camera kept), the
    // next camera of the group and whether it is meant for replays only, the rigs put
    // back on their targets.
    virtual void SelectCameraGroup(int iGroup) = 0;
    virtual void NextCamera() = 0;
    virtual bool IsCameraReplayOnly() = 0;
    virtual void ResetCameras() = 0;
    // The camera that drives the view now, and a fly-by camera's progress (1 at its end;
    // 1 for anything else).
    virtual CCameraRig* GetCurrentCamera() = 0;
    virtual float GetFlightProgress(CCameraRig* pkCamera) = 0;

    // The time trial's ghost kart: created once per race (null when it cannot be), the one
    // created (null before), shown or hidden, and its ground position for the mini-map.
    // The kart set keeps it; nobody else holds it.
    virtual CKartVisual* CreateGhostKart() = 0;
    virtual CKartVisual* GetGhostKart() const = 0;
    virtual void SetGhostKartVisible(bool bOn) = 0;
    virtual bool GetGhostKartPosition(float& fX, float& fZ) const = 0;

    // The race's end and fades: the display's gamma shifted by the offset (0 normal,
    // -65536 black); the screen left black (background black, the colour targets cleared
    // and presented twice, the back buffer flushed).
    virtual void SetGammaOffset(int iOffset) = 0;
    virtual void BlankScreen() = 0;
    // The rear view of the kart camera while its key is held.
    virtual void SetLookBack(bool bOn) = 0;
    // The kart's scene node (null outside the karts).
    virtual NiNode* GetKartNode(int iSlot) const = 0;
    // The ghost kart (when there is one) posed from a replayed frame.
    virtual void PoseGhostKart(const CReplayFrame& kFrame) = 0;

    // Replay: the four ground points of a kart's shadow, which the physics writes while
    // the race runs and the replay while it plays (null outside the karts); and the
    // effects that follow the race clock, moved on once per rewind or fast-forward tick.
    virtual NiVec3* GetKartShadowPoints(int iSlot) = 0;
    virtual void ReplayTick(float fRaceClock) = 0;
};

class IInGameInterface {
public:
    virtual ~IInGameInterface() = default;
    virtual void Load() = 0;
    virtual void Update(float fElapsed) = 0;
    virtual void Hide() = 0;
    virtual void SetVisible(bool bVisible) = 0;
    virtual void ShowFlag(int iCode) = 0;
    // The Flag control's state: 0 without the control, 3 while overridden, else its flag.
    virtual int GetFlagState() const = 0;
    virtual void OnLapCompleted(int iSlot, int iLap, float fTime) = 0;
    // A message (fields separated by '|', one row each) in the alignment mode; timed ones
    // go one after the other when the render driver's message timer runs out.
    virtual void AddMessage(const std::string& kText, int iMode, int iTimed) = 0;
    // Every message of that text.
    virtual void RemoveMessage(const std::string& kText) = 0;
    // The newest timed message.
    virtual void ClearMessages() = 0;
    // The newest message.
    virtual void RemoveFirstMessage() = 0;
    // The current in-game dialog (whatever its kind) is deleted.
    virtual void ClosePopup() = 0;
    // The start countdown runs from 3 again (true) or stops where it is (false).
    virtual void StartCountDown(bool bRun) = 0;
    virtual void ResetLapTime() = 0;
    virtual void RefreshLapTime() = 0;
    virtual void OnWatchedKartChanged(int iSlot) = 0;
    virtual bool IsMapMarkerVisible(int iSlot) const = 0;
    virtual void SetMapMarkerVisible(int iSlot, bool bVisible) = 0;
    // The replay view: flag, lap-time and best-time flashing, lap time, best time and
    // kart list hidden, the lap displays reset.
    virtual void EnterReplayView() = 0;
    // A popup (two texts, two button texts, kind: 1 one back button, else two buttons)
    // replaces the current in-game dialog.
    virtual void OpenPopup(const std::string& kText, const std::string& kText2, const std::string& kButton1,
                           const std::string& kButton2, int iKind) = 0;
    virtual void StopBestTimeFlash() = 0;
};
