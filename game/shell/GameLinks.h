// What the game flow, the modes and the application ask of the input, sound, menu and
// AI drivers and of the loading screen. The drivers live in higher libraries and
// implement these next to their CDriver part.
#pragma once

#include "game/shell/InputKeyMap.h"
#include "game/shell/InputListener.h"

#include <cstdint>

class NiCamera;
class NiNode;
class NiRender;

class IInputControl {
public:
    virtual ~IInputControl() = default;
    virtual void AddListener(InputListener* pkListener, std::int32_t iFilter) = 0;
    virtual void RemoveListener(InputListener* pkListener) = 0;
    virtual void SetKeyMap(const InputKeyMap& kMap, int iKind) = 0;
    virtual void Flush() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void SetMouseLimits(std::int32_t iWidth, std::int32_t iHeight) = 0;
    // Whether the devices started (the result of the driver's Start).
    virtual bool HasStarted() const = 0;
    // Window input: the pointer (y counted upwards from the client's bottom), typed
    // characters, and messages the application does not handle itself.
    virtual void SetMousePosition(std::int32_t iX, std::int32_t iY) = 0;
    virtual void OnCharacter(std::uint8_t ucCharacter) = 0;
    virtual bool OnWindowMessage(unsigned int uiMessage, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

class IGameSound {
public:
    virtual ~IGameSound() = default;
    virtual void StopRaceSounds() = 0;
    virtual void PlayMenuMusic() = 0;
};

class IMenuDriverLink {
public:
    virtual ~IMenuDriverLink() = default;
    // The new renderer's camera, renderer and scene root, for the menus and their GUI root.
    virtual void SetRenderTargets(NiCamera* pkCamera, NiRender* pkRenderer, NiNode* pkRoot) = 0;
    virtual InputListener* GetCursorListener() = 0;
    virtual void AttachCursorListener() = 0;
    virtual void DetachCursorListener() = 0;
};

class IAIDriverLink {
public:
    virtual ~IAIDriverLink() = default;
    virtual void StartRace() = 0;
    virtual void CompleteRaceResults() = 0;
    virtual void RandomizeGridOrder() = 0;
};

class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    virtual void SetProgressStep(float fStep) = 0;
    virtual void SetProgressTarget(float fTarget) = 0;
    virtual void Stop() = 0;
};

// The kart models the menus show (the kart-class models and the pilot), made when the
// game flow starts and deleted when it ends; their reflections are on in the menus.
class IKartPreview {
public:
    virtual ~IKartPreview() = default;
    virtual void AttachReflections() = 0;
};
