// What the game flow, the modes and the application ask of the input, sound, menu and
// AI drivers and of the loading screen. The drivers live in higher libraries and
// implement these next to their CDriver part.
#pragma once

#include "game/shell/InputKeyMap.h"
#include "game/shell/InputListener.h"

#include <cstdint>
#include <memory>

class CMenuKartModels;
class ILapTable;
class NiCamera;
class NiNode;
class NiRender;
class NiVec3;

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
    // Where typed characters go (a race gives them to the AI driver, which drops them).
    virtual void SetTextSink(InputTextSink* pkSink) = 0;
    virtual void ClearTextSink() = 0;
};

class IGameSound {
public:
    virtual ~IGameSound() = default;
    virtual void StopRaceSounds() = 0;
    virtual void PlayMenuMusic() = 0;
    // The race's sounds: music, samples, ambience, pause, and the karts' engine sounds on
    // their scene nodes.
    virtual void StopMusic() = 0;
    virtual void LoadRaceSounds() = 0;
    virtual void PlayRaceMusic() = 0;
    virtual void StartAmbientSounds() = 0;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    virtual void StopKartSounds() = 0;
    virtual void AttachKartSounds(int iSlot, NiNode* pkNode) = 0;
    // The menus' cash-register sample (the career's purchases and payments).
    virtual void PlayCashRegister() {}
};

class IMenuDriverLink {
public:
    virtual ~IMenuDriverLink() = default;
    // The new renderer's camera, renderer and scene root, for the menus and their GUI root.
    virtual void SetRenderTargets(NiCamera* pkCamera, NiRender* pkRenderer, NiNode* pkRoot) = 0;
    virtual InputListener* GetCursorListener() = 0;
    virtual void AttachCursorListener() = 0;
    virtual void DetachCursorListener() = 0;
    // Where typed characters go while the menus run (null: nowhere).
    virtual InputTextSink* GetTextSink() { return nullptr; }
};

class IAIDriverLink {
public:
    virtual ~IAIDriverLink() = default;
    virtual void StartRace() = 0;
    virtual void CompleteRaceResults() = 0;
    virtual void RandomizeGridOrder() = 0;
    // The per-frame AI step of a race frame (the driver's own Update does nothing).
    virtual void UpdateRace(float fElapsed) = 0;
    // The AI's input listener and text sink, attached by the race mode for the race.
    virtual InputListener* GetInputListener() = 0;
    virtual InputTextSink* GetTextSink() = 0;
    // The racing line as the race's lap table; the race mode publishes it for the race.
    virtual ILapTable* GetLapTable() = 0;
    // The racing-line node nearest to the point (0 without a line).
    virtual int FindClosestNode(const NiVec3& kPosition) { (void)kPosition; return 0; }
    // The local kart driven by a computer pilot from the start, its laps still counted as
    // the player's, and the race waiting for every kart to finish (unattended races, tools).
    virtual void SetPlayerAutopilot(bool bOn) { (void)bOn; }
};

class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    virtual void SetProgressStep(float fStep) = 0;
    virtual void SetProgressTarget(float fTarget) = 0;
    virtual void Stop() = 0;
};

// The race's loading screen: whoever asks for a race publishes it (the menus' loading
// screen); the race mode moves its target while the race loads and the game flow stops
// and deletes it once the race is loaded. Null when none is open.
ILoadingScreen* GetCurrentLoadingScreen();
void SetCurrentLoadingScreen(std::unique_ptr<ILoadingScreen> pkScreen);
std::unique_ptr<ILoadingScreen> TakeCurrentLoadingScreen();
// The target of the current loading screen; nothing without one.
void SetLoadingProgress(float fTarget);

// The kart models the menus show (the kart-class models and the pilot), made when the
// game flow starts and deleted when it ends; their reflections are on in the menus.
class IKartPreview {
public:
    virtual ~IKartPreview() = default;
    virtual void AttachReflections() = 0;
    // The models' lights leave the scene while a race runs.
    virtual void DetachLights() = 0;
    // The models themselves (the menus put skins and kart numbers on them); null when the
    // program has none.
    virtual CMenuKartModels* GetModels() { return nullptr; }
};
