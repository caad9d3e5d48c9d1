// The physics driver as the game flow, the event router and the race cameras use it: its
// karts' control sides for the kart handles, its contacts and wheel effects routed through
// the race's linker, and its camera probe for the camera rigs.
#pragma once

#include "game/race/CPhysicsDriver.h"
#include "game/scene/CCameraRig.h"
#include "game/shell/RaceListeners.h"

#include <array>
#include <functional>

class CGamePhysicsDriver : public CPhysicsDriver, public IPhysicsLink {
public:
    CGamePhysicsDriver();
    ~CGamePhysicsDriver() override;

    // The race's linker receives the physics' contacts and wheel-effect levels.
    using CPhysicsDriver::SetLinker;
    void SetLinker(CDriverLinker* pkLinker) override;

    // The race entry's part of the setup: the driver's Start asks the source for the
    // race's setup (the race scene is loaded by then, so the kart set's shadow quads and
    // wheel positions exist); Load tells the loaded hook that the track borders are built
    // (the AI takes them). Without a source Start uses the setup given last.
    using SetupSource = std::function<void(CPhysicsRaceSetup&)>;
    void SetRaceSetupSource(SetupSource kSource) { m_kSetupSource = std::move(kSource); }
    void SetLoadedHook(std::function<void(CGamePhysicsDriver&)> kHook) { m_kLoadedHook = std::move(kHook); }
    using CPhysicsDriver::Start;
    using CPhysicsDriver::Load;
    bool Start() override;
    bool Load() override;

    // IPhysicsLink.
    IKartControl* GetKartControl(int iSlot) override;
    void ApplyAspiration(int iSlot, float fDistance, bool bActive) override {
        CPhysicsDriver::ApplyAspiration(iSlot, fDistance, bActive);
    }
    void EnableKarts(bool bEnable) override { CPhysicsDriver::EnableKarts(bEnable); }
    void SetPaused(bool bPaused) override { CPhysicsDriver::SetPaused(bPaused); }

    // The race cameras' obstacle probe.
    ICameraQuery* GetCameraQuery() { return &m_kCameraQuery; }

private:
    // One kart's control side: the handle's controls and resets go to the kart's physics.
    class CKartControl : public IKartControl {
    public:
        CKartControl(CGamePhysicsDriver& kOwner, int iSlot) : m_kOwner(kOwner), m_iSlot(iSlot) {}
        void SetControls(const CReplayFrame& kFrame) override;
        void Notify(const CReplayFrame& kFrame, bool bHold) override;
        void SetState(int iState) override;
        void OnInputEvent(const InputEvent* pkEvent) override;

    private:
        CGamePhysicsDriver& m_kOwner;
        int m_iSlot;
    };

    class CCameraQuery : public ICameraQuery {
    public:
        explicit CCameraQuery(CPhysicsDriver& kPhysics) : m_kPhysics(kPhysics) {}
        void SetFrustum(const NiFrustum& kFrustum) override;
        NiVec3 CorrectEye(const NiVec3& kEye, const NiVec3& kTarget) override;

    private:
        CPhysicsDriver& m_kPhysics;
    };

    SetupSource m_kSetupSource;
    std::function<void(CGamePhysicsDriver&)> m_kLoadedHook;
    std::array<std::unique_ptr<CKartControl>, MAX_KARTS> m_apControls;
    CCameraQuery m_kCameraQuery;
};
