// TraceParticleSystem: lays still points under a moving node (a wheel) and joins them into
// a ribbon of quads on the ground; every start of emission begins a separate ribbon.
#pragma once

#include "game/scene/ParticleSystem.h"

class TraceParticleSystem;

// The system as a trace when its class is the trace class (by class id, so that a file
// whose first system is of another class is refused rather than miscast); null otherwise.
TraceParticleSystem* AsTraceSystem(BaseParticleSystem* pkSystem);

int MoveTracePoint(BaseParticleSystem& kSystem, Particle& kParticle);
int RetireTracePoint(BaseParticleSystem& kSystem, Particle& kParticle);

class TraceParticleSystem : public ParticleSystem {
public:
    explicit TraceParticleSystem(ParticleSystemManager& kManager);

    const char* GetClassName() const override;
    int GetClassId() const override;
    void StartEmitting() override;
    bool FinishLoad() override;
    void InitParticle(Particle& kParticle) override;
    // Declares the key again and re-applies the trace's own values after a block read
    // through the script-object creation path.
    void OnLoaded() override;

    ParticleTraceGeometry* GetTraceGeometry() const;

    int m_iStartTransparent = 1;     // "IS_START_TRANSPARENT"
    bool m_bStartPending = false;     // the next point begins a new trace
    bool m_bTransparentPending = false;
    // Ground under the trace: its second coordinate is the ground height. Without one the
    // node's own height is taken.
    const NiVec3* m_pkGroundPoint = nullptr;
    float m_fIntensity = 1.0f;  // alpha factor of new points

private:
    void ApplyTraceValues();
};
