// ParticleSystem: a particle system with a scene node: particles are born at the node's
// world position, and the live particles are written every update into one engine shape
// under the manager's root, with rendering properties built from the file's keys.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "game/scene/BaseParticleSystem.h"
#include "game/scene/ParticleGeometry.h"

#include <memory>
#include <string>

// MoveParticle, then the system's largest squared distance from the origin grows to the
// particle's.
int MoveAndMeasureParticle(BaseParticleSystem& kSystem, Particle& kParticle);
// Update and death callbacks of EMITTER systems: the clone follows its particle; a dead
// particle waits until its clone's particles are gone.
int MoveEmitterParticle(BaseParticleSystem& kSystem, Particle& kParticle);
int RetireEmitterParticle(BaseParticleSystem& kSystem, Particle& kParticle);

class ParticleSystem : public BaseParticleSystem {
public:
    explicit ParticleSystem(ParticleSystemManager& kManager);
    ~ParticleSystem() override;

    const char* GetClassName() const override;
    int GetClassId() const override;

    void SetParticleCount(int iCount) override;
    void Update(float fTime) override;
    void KillAll() override;
    // Makes the geometry for the shape, names and hangs node and geometry in the scene and
    // builds the properties. False for an EMITTER without a usable sub-system and for a
    // shape that has no geometry.
    bool FinishLoad() override;
    void Detach() override;
    void InitParticle(Particle& kParticle) override;
    virtual void AttachToScene();
    virtual void BuildProperties();

    void ResetDefaults();
    void RegisterKeys();

    NiNode* GetNode() const { return m_spNode; }
    ParticleGeometry* GetGeometry() const { return m_pkGeometry.get(); }
    NiAVObject* GetUpdateNode() const { return m_pkUpdateNode; }
    // Largest squared distance of a live particle from the origin in the last update.
    float m_fLargestSquaredDistance = 0.0f;
    // Added to the initial velocity of every new particle (set per kart).
    NiVec3 m_kExtraVelocity;

    // --- Keys.
    std::string m_kParentNodeName;
    int m_iUpdateParentNode = 0;
    int m_iAlphaBlending = -1, m_iAlphaTesting = 0;
    int m_iSourceFactor = -1, m_iDestinationFactor = -1, m_iTestFunction = -1, m_iTestReference = -1;
    std::string m_kTexture;
    int m_iTextureMode = 0, m_iTextureFilter = -1, m_iTextureApply = -1;
    int m_iVertexColour = 0, m_iLightingMode = 0, m_iSourceMode = 1;

protected:
    std::unique_ptr<ParticleGeometry> m_pkGeometry;

private:
    bool SetUpEmitter();
    void DetachFromScene();

    NiRef<NiNode> m_spNode;              // the system's own scene node
    NiAVObject* m_pkUpdateNode = nullptr;  // refreshed each update
};
