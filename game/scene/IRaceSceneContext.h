// What the race scene asks of the game around it (the current circuit, the render
// settings, the tracks folder, the pause state). The application implements it; tests
// use a plain double.
#pragma once

#include <cstdint>

#include "engine/core/NiVec3.h"

class CRenderSettings;
class NiCamera;
class NiNode;

class IRaceSceneContext {
public:
    virtual ~IRaceSceneContext() = default;
    // Weather of the current circuit (0 sunny, 1 moderate, 2 rain, ...).
    virtual int GetWeather() const = 0;
    virtual int GetTrackIndex() const = 0;
    virtual bool IsLongLayout() const = 0;
    virtual const CRenderSettings& GetRenderSettings() const = 0;
    // The tracks folder with its trailing separator ("Data\circuits\").
    virtual const char* GetTracksFolder() const = 0;
    // The render driver's pause state.
    virtual bool IsRenderDriverPaused() const = 0;
    // Karts of the race.
    virtual int GetRaceKartCount() const = 0;
    // The sound manager's 3D listener follows the camera.
    virtual void BindListenerToCamera(NiCamera* /*pkCamera*/) const {}
    // The sound driver lets go of a withdrawn kart's sounds.
    virtual void ReleaseKartSounds(int /*iKart*/) const {}
    // The AI's racing-line node nearest to a point (-1 without the AI).
    virtual int FindClosestAINode(const NiVec3& /*kPoint*/) const { return -1; }
};

// The rain of weather 2 (built by the effects code).
class IRainEffect {
public:
    virtual ~IRainEffect() = default;
    virtual void Update(float fFrameTime) = 0;
    virtual void Render() = 0;
    virtual void SetEnabled(bool bOn) = 0;
};

// The kart set as the scene and its cameras use it: a component with one scene node per
// kart, the start grid and each kart's visual (wheels, shadow, translucency). The kart code
// implements it; the defaults do nothing.
#include "engine/core/NiQuat.h"
#include "game/scene/CSceneComponent.h"
class CReplayFrame;
class CKartVisual;
class IKartSet : public CSceneComponent {
public:
    virtual int GetKartCount() const = 0;
    virtual void SetKartCount(int iCount) = 0;
    // Kart i's scene node; null outside the karts.
    virtual NiNode* GetKartNode(int i) const = 0;
    // False after a Load that could not build the karts (the reason went to the debug
    // output); the scene's Load then answers false.
    virtual bool IsLoaded() const { return true; }
    // The kart followed by the cameras, and whether it is seen from outside.
    virtual void SetViewedKart(int /*i*/) {}
    virtual int GetViewedKart() const { return 0; }
    virtual void SetExternalView(bool /*bOn*/) {}
    virtual bool SetKartEntry(int /*i*/, const char* /*pcModel*/, const char* /*pcKartSkin*/,
                              const char* /*pcPilotSkin*/, int /*iNumber*/, int /*iClass*/) { return false; }
    // Kart i's class as its entry gave it (0 100cc, 1 125cc, 2 250cc).
    virtual int GetKartClass(int /*i*/) const { return 0; }
    virtual NiVec3 GetGridPosition(int /*i*/) const { return NiVec3(); }
    virtual NiQuat GetGridRotation(int /*i*/) const { return NiQuat(); }
    // Kart i's wheel node p (0-3), its four wheel offsets, its shadow's four corners.
    virtual NiNode* GetWheelNode(int /*i*/, int /*p*/) const { return nullptr; }
    virtual void GetWheelOffsets(int /*i*/, NiVec3* /*pkFour*/) const {}
    virtual const NiVec3* GetShadowPoints(int /*i*/) const { return nullptr; }
    virtual void SetUserValue(int /*i*/, int32_t /*iValue*/) {}
    // Translucency mode 1 (withdrawn) or 2 (faded), and the shadow shown or hidden.
    virtual void SetTranslucent(int /*i*/, int /*iMode*/) {}
    virtual void SetShadowVisible(int /*i*/, bool /*bOn*/) {}
    virtual bool IsVisualVisible(int i) const { return GetKartNode(i) != nullptr; }
    // The kart set's per-kart enabled flag: set while the kart is in the race, cleared when
    // its withdrawal fade ends.
    virtual bool IsKartEnabled(int i) const { return GetKartNode(i) != nullptr; }
    // Poses kart i from a physics or replay frame.
    virtual void ApplyFrame(int /*i*/, const CReplayFrame& /*kFrame*/) {}
    // The time trial's ghost kart, built once per race (null without one), and the one
    // built (null before).
    virtual CKartVisual* CreateGhostKart() { return nullptr; }
    virtual CKartVisual* GetGhostKart() const { return nullptr; }
};
