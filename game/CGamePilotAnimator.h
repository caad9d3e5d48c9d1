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
    // The race: its clock (negative in the countdown) and its replay, which keeps the last
    // frame of a kart whose race ended. Null between races.
    void SetRaceGame(const IRaceGameLink* pkRaceGame) { m_pkRaceGame = pkRaceGame; }
    void SetReplay(IRaceReplay* pkReplay) { m_pkReplay = pkReplay; }

    int GetKartCount() const override;
    int GetKartClass() const override;
    float GetRaceClock() const override;
    PilotKartState GetKartState(int iSlot) const override;
    bool IsMapMarkerVisible(int iSlot) const override;
    NiNode* GetKartNode(int iSlot) const override;
    void MarkEndFrame(int iSlot) override;

private:
    const IRaceGameLink* m_pkRaceGame = nullptr;
    IRaceReplay* m_pkReplay = nullptr;
    const CGamePhysicsDriver* m_pkPhysics = nullptr;
    const CRenderDriver* m_pkRender = nullptr;
    const CRaceScene* m_pkScene = nullptr;
};

class CGamePilotAnimator : public PilotAnimator, public IPilotLink, public IPilotActionListener {
public:
    // The context and the settings must outlive the animator.
    CGamePilotAnimator(CPilotRaceContext& kContext, const CRenderSettings& kSettings)
        : PilotAnimator(kContext, kSettings), m_kContext(kContext) {}

    // A paused race animates no pilot.
    void Update(float fDt) override {
        if (!m_bPaused) PilotAnimator::Update(fDt);
    }
    bool IsPaused() const { return m_bPaused; }

    // IPilotLink.
    IPilotActionListener* GetPilotActionListener() override { return this; }
    void SetAspiration(int iSlot, bool bActive) override { PilotAnimator::SetAspiration(iSlot, bActive); }
    void SetPaused(bool bPaused) override { m_bPaused = bPaused; }
    void SetReplay(IRaceReplay* pkReplay) override { m_kContext.SetReplay(pkReplay); }
    void SetGhostKart(CKartVisual* pkVisual) override { PilotAnimator::SetGhostKart(pkVisual); }

    // IPilotActionListener.
    void OnCarburettorBlock(int iSlot, bool bPressed) override { PilotAnimator::OnCarburettorBlock(iSlot, bPressed); }
    void OnPilotAction(int iSlot) override { PilotAnimator::OnPilotAction(iSlot); }

private:
    CPilotRaceContext& m_kContext;
    bool m_bPaused = false;
};
