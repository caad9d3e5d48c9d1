// What the render driver asks of the race scene with its render device, and of the
// in-game interface (the HUD). The scene and the HUD live in higher libraries; the
// program hands the render driver its implementations.
#pragma once

#include "platform/win32/Win32Types.h"

#include <string>

class CRenderSettings;
class NiCamera;
class NiNode;
class NiRender;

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

    // The race: the current circuit's track and karts, their per-frame poses, one frame
    // (update, render, present), and the unload.
    virtual bool LoadRace(int iKartResolution) = 0;
    virtual void LoadStep() = 0;
    virtual void ApplyKartFrames() = 0;
    virtual void Frame(float fElapsed) = 0;
    virtual void Unload() = 0;
    virtual void SetPaused(bool bPaused) = 0;
    // Wheel effect of one kind (0 slide, 1 skid, 2 dirt, 3 all) of one kart.
    virtual void SetKartWheelEffect(int iSlot, int iKind, bool bOn, float fValue) = 0;
    // The intro flight's camera: its progress (1 at the end), and whether the camera
    // manager still shows it.
    virtual float GetIntroFlightProgress() = 0;
    virtual void SelectCameraGroup(int iGroup) = 0;
};

class IInGameInterface {
public:
    virtual ~IInGameInterface() = default;
    virtual void Load() = 0;
    virtual void Update(float fElapsed) = 0;
    virtual void Hide() = 0;
    virtual void ShowFlag(int iCode) = 0;
    virtual void OnLapCompleted(int iSlot, int iLap, float fTime) = 0;
    virtual void AddMessage(const std::string& kText, int iMode, int iFlag) = 0;
    virtual void RemoveMessage(const std::string& kText) = 0;
    virtual void ClearMessages() = 0;
    virtual void ClosePopup() = 0;
};
