// The pilot animator as the event router uses it (its pilot gestures and slipstream), over
// the race as the program has it: the physics karts, the race scene's kart nodes and
// clock, the render driver's map markers and the race game's roster.
#pragma once

#include "game/scene/PilotAnimator.h"
#include "game/shell/RaceListeners.h"

class CGamePhysicsDriver;
class CRaceScene;
class CRenderDriver;
class IRaceGameLink;

// What the pilots read of the race. Any part may be absent: no karts, clock 0.
class CPilotRaceContext : public IPilotRaceContext {
public:
    void SetPhysics(const CGamePhysicsDriver* pkPhysics) { m_pkPhysics = pkPhysics; }
    void SetRenderDriver(const CRenderDriver* pkRender) { m_pkRender = pkRender; }
    void SetScene(const CRaceScene* pkScene) { m_pkScene = pkScene; }
    // The race, whose clock (negative in the countdown) the pilots follow. Null between races.
    void SetRaceGame(const IRaceGameLink* pkRaceGame) { m_pkRaceGame = pkRaceGame; }

    int GetKartCount() const override;
    int GetKartClass() const override;
    float GetRaceClock() const override;
    PilotKartState GetKartState(int iSlot) const override;
    bool IsMapMarkerVisible(int iSlot) const override;
    NiNode* GetKartNode(int iSlot) const override;
    // The finish animation of a kart tells the replay (it keeps slot 0's only).
    void MarkEndFrame(int iSlot) override;

private:
    const IRaceGameLink* m_pkRaceGame = nullptr;
    const CGamePhysicsDriver* m_pkPhysics = nullptr;
    const CRenderDriver* m_pkRender = nullptr;
    const CRaceScene* m_pkScene = nullptr;
};

class CGamePilotAnimator : public PilotAnimator, public IPilotLink, public IPilotActionListener {
public:
    // The context and the settings must outlive the animator.
    CGamePilotAnimator(IPilotRaceContext& kContext, const CRenderSettings& kSettings)
        : PilotAnimator(kContext, kSettings) {}

    // A paused race animates no pilot.
    void Update(float fDt) override {
        if (!m_bPaused) PilotAnimator::Update(fDt);
    }
    bool IsPaused() const { return m_bPaused; }

    // IPilotLink.
    IPilotActionListener* GetPilotActionListener() override { return this; }
    void SetAspiration(int iSlot, bool bActive) override { PilotAnimator::SetAspiration(iSlot, bActive); }
    void SetPaused(bool bPaused) override { m_bPaused = bPaused; }
    void SetGhostKart(CKartVisual* pkVisual) override { PilotAnimator::SetGhostKart(pkVisual); }
    int GetCurrentAnimation(int iSlot) const override { return PilotAnimator::GetCurrentAnimation(iSlot); }
    float GetAnimationTime(int iSlot) const override { return PilotAnimator::GetAnimationTime(iSlot); }
    void PlayAnimation(int iSlot, int iId) override { PilotAnimator::PlayAnimation(iSlot, iId); }
    void SetAnimationTime(int iSlot, float fTime) override { PilotAnimator::SetAnimationTime(iSlot, fTime); }
    void SetPedalAnimation(int iSlot, float fLevel) override { PilotAnimator::SetPedalAnimation(iSlot, fLevel); }
    void LiftTimeLimit(int iSlot) override { PilotAnimator::LiftTimeLimit(iSlot); }

    // IPilotActionListener.
    void OnCarburettorBlock(int iSlot, bool bPressed) override { PilotAnimator::OnCarburettorBlock(iSlot, bPressed); }
    void OnPilotAction(int iSlot) override { PilotAnimator::OnPilotAction(iSlot); }

private:
    bool m_bPaused = false;
};
