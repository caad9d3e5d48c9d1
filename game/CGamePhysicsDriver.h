// The physics driver as the game flow, the event router and the race cameras use it: its
// karts' control sides for the kart handles, its contacts and wheel effects routed through
// the race's linker, and its camera probe for the camera rigs.
#pragma once

#include "game/race/CPhysicsDriver.h"
#include "game/scene/CCameraRig.h"
#include "game/shell/RaceListeners.h"

#include <array>

class CGamePhysicsDriver : public CPhysicsDriver, public IPhysicsLink {
public:
    CGamePhysicsDriver();
    ~CGamePhysicsDriver() override;

    // The race's linker receives the physics' contacts and wheel-effect levels.
    using CPhysicsDriver::SetLinker;
    void SetLinker(CDriverLinker* pkLinker) override;

    // IPhysicsLink.
    IKartControl* GetKartControl(int iSlot) override;
    void ApplyAspiration(int iSlot, float fDistance, bool bActive) override {
        CPhysicsDriver::ApplyAspiration(iSlot, fDistance, bActive);
    }
    void EnableKarts(bool bEnable) override { CPhysicsDriver::EnableKarts(bEnable); }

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

    std::array<std::unique_ptr<CKartControl>, MAX_KARTS> m_apControls;
    CCameraQuery m_kCameraQuery;
};
