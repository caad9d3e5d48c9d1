// BaseParticleSystem: the script object that owns a fixed pool of particles, emits them at
// a rate with random direction, speed, life, colour and size, moves them under a constant
// acceleration and recycles them through a stack of free records. It draws nothing.
#pragma once

#include "game/scene/Particle.h"
#include "game/shell/Anything.h"

#include <cstdint>
#include <string>
#include <vector>

class ParticleSystemManager;
class BaseParticleSystem;

// Asked before a particle whose life is over leaves the list: 0 keeps it one more update.
using ParticleDeathCallback = int (*)(BaseParticleSystem& kSystem, Particle& kParticle);
// Moves one live particle; answers 1.
using ParticleUpdateCallback = int (*)(BaseParticleSystem& kSystem, Particle& kParticle);

// How particles are drawn ("SYSTEM_SHAPE_TYPE").
enum ParticleShape : int {
    SHAPE_POINT = 0,
    SHAPE_LINE = 1,
    SHAPE_CONNECTED_LINE = 2,
    SHAPE_QUAD = 3,
    SHAPE_QUAD_2SIDED = 4,
    SHAPE_BILLBOARD = 5,
    SHAPE_TRACE = 6,
    SHAPE_EMITTER = 7
};

// Pool indices are 16-bit: a larger "SYSTEM_NB_OF_PARTICLES" is cut to this.
constexpr int PARTICLE_POOL_MAX = 65535;
// Largest "CREATION_RATE" and "CREATION_RATE_VAR" taken from a file (particles per second).
constexpr int PARTICLE_RATE_MAX = 1000000;

// One random draw in [-1, 1.00006] from the shared C-library generator.
float ParticleRandom();

// The default update callback: exact constant-acceleration motion from the birth values,
// colour and size integrated by the frame step.
int MoveParticle(BaseParticleSystem& kSystem, Particle& kParticle);

class BaseParticleSystem : public Anything {
public:
    explicit BaseParticleSystem(ParticleSystemManager& kManager);
    ~BaseParticleSystem() override;

    // --- Script object.
    const char* GetName() const override { return m_kName.c_str(); }
    const char* GetClassName() const override;
    // Applies the load-time conversions of the keys; refuses values that are not finite
    // numbers and negative counts and rates.
    bool SetProperty(std::string_view kKeyword, std::string_view kValue) override;

    // --- Class identity, as the factory gave it.
    virtual int GetClassId() const;

    // --- Simulation.
    // Pool of n records (cut to 0..PARTICLE_POOL_MAX), every record free. Live particles
    // are killed first.
    virtual void SetParticleCount(int iCount);
    virtual void Update(float fTime);
    virtual void StartEmitting() { m_iEmitting = 1; }
    virtual void StopEmitting() { m_iEmitting = 0; }
    // Stops emission and ends every live particle; their records go back on the free
    // stack so that a system reset any number of times can still emit.
    virtual void KillAll();
    // Completes a loaded system. False: the system cannot work and must not be kept.
    virtual bool FinishLoad();
    // Takes the system out of the scene before the manager drops it.
    virtual void Detach() {}
    virtual void Emit();
    virtual void InitParticle(Particle& kParticle);

    void SetUpdateCallback(ParticleUpdateCallback pfnCallback) { m_pfnUpdate = pfnCallback; }
    void SetDeathCallback(ParticleDeathCallback pfnCallback) { m_pfnDeath = pfnCallback; }
    void ResetDefaults();
    void RegisterKeys();

    // --- State, read by the drawing classes, the wheel effects and tests.
    ParticleSystemManager& GetManager() const { return m_kManager; }
    const ParticleClock& GetClock() const;
    Particle* GetLiveHead() const { return m_pLiveHead; }
    int GetLiveCount() const { return m_iLiveCount; }
    int GetFreeCount() const { return static_cast<int>(m_kFreeStack.size()); }
    int GetPoolSize() const { return m_iPoolSize; }
    const Particle& GetRecord(int i) const { return m_kPool[static_cast<size_t>(i)]; }
    Particle& GetRecord(int i) { return m_kPool[static_cast<size_t>(i)]; }
    float GetEmissionTime() const { return m_fEmissionTime; }
    bool IsEmitting() const { return m_iEmitting != 0; }

    // --- Links of the manager's list (the manager alone changes them).
    BaseParticleSystem* m_pPreviousSystem = nullptr;
    BaseParticleSystem* m_pNextSystem = nullptr;
    bool m_bInList = false;

    // --- Keys ("SYSTEM_..." and the emission values), in declaration order.
    std::string m_kName = "NO NAME";
    std::string m_kSubSystemName;
    int m_iClone = 0;  // 1: owned by an emitter, never deleted by the manager
    int m_iPoolSize = 0;
    int m_iShape = SHAPE_POINT;
    int m_iAutoDestroy = 0;
    int m_iEmitting = 0;
    int m_iOneShot = 0;
    NiVec3 m_kGlobalForce;
    NiVec3 m_kGravity;
    NiVec3 m_kWind;
    NiVec3 m_kTotalAcceleration;
    float m_fYaw = 0.0f, m_fYawSpread = 0.0f, m_fPitch = 0.0f, m_fPitchSpread = 0.0f;
    float m_fSpeed = 0.0f, m_fSpeedSpread = 0.0f, m_fLife = 0.0f, m_fLifeSpread = 0.0f;
    NiRgba m_kStartColour{0, 0, 0, 0}, m_kStartColourSpread{0, 0, 0, 0};
    NiRgba m_kEndColour{0, 0, 0, 0}, m_kEndColourSpread{0, 0, 0, 0};
    int m_iCreationRate = 0;
    int m_iCreationRateSpread = 0;
    float m_fParticleScale = 1.0f;
    float m_fStartSize = 1.0f, m_fStartSizeSpread = 0.0f;
    float m_fEndSize = 1.0f, m_fEndSizeSpread = 0.0f;

protected:
    // Ends one live particle: unlinks it and puts its record back on the free stack.
    void Retire(Particle& kParticle);

    ParticleSystemManager& m_kManager;
    ParticleDeathCallback m_pfnDeath = nullptr;
    ParticleUpdateCallback m_pfnUpdate = MoveParticle;

private:
    Particle* m_pLiveHead = nullptr;
    std::vector<Particle> m_kPool;
    std::vector<uint16_t> m_kFreeStack;  // last in, first out
    int m_iLiveCount = 0;
    int m_iLastIndex = -1;
    float m_fEmissionTime = 0.0f;
};
