// ParticleGeometry: the adapters that write a particle system's live particles into one
// engine geometry object each frame: segments (NiLines), quads (NiTriangles, also a
// two-sided form), camera-facing squares (NiParticles), the emitter that carries one clone
// system per particle, and the ribbon of a trace.
#pragma once

#include "engine/core/NiRef.h"
#include "engine/geometry/NiLines.h"
#include "engine/geometry/NiParticles.h"
#include "engine/geometry/NiTriangles.h"
#include "game/scene/Particle.h"

#include <memory>
#include <vector>

class BaseParticleSystem;
class ParticleSystemManager;

// Largest pools each geometry can hold with 16-bit vertex counts.
constexpr int PARTICLE_LINE_POOL_MAX = 65535 / 2;
constexpr int PARTICLE_QUAD_POOL_MAX = 65535 / 6;

class ParticleGeometry {
public:
    virtual ~ParticleGeometry();
    virtual void SetActiveCount(int iCount) = 0;
    virtual int GetActiveCount() const = 0;
    virtual void SetScale(float fScale) = 0;
    // Writes the live list, newest first, one slot per particle.
    virtual void Fill(const Particle* pkFront) = 0;

    NiGeometry* GetObject() const { return m_spObject; }
    NiGeometryData* GetData() const { return m_spObject->ModelData(); }

    int GetPoolSize() const { return m_iPool; }

protected:
    NiRef<NiGeometry> m_spObject;  // the adapter's reference
    int m_iPool = 0;               // particles the arrays hold
};

// Shapes POINT, LINE and CONNECTED_LINE: one segment per particle along its last step.
class ParticleLineGeometry : public ParticleGeometry {
public:
    explicit ParticleLineGeometry(int iPool);
    void SetActiveCount(int iCount) override;
    int GetActiveCount() const override;
    void SetScale(float) override {}
    void Fill(const Particle* pkFront) override;
    NiLinesData* LinesData() const { return static_cast<NiLines*>(GetObject())->LinesData(); }
};

// Independent triangles whose normals face the viewer at every draw, so both faces of a
// particle quad are lit alike.
class TwoSidedParticleTriangles : public NiTriangles {
public:
    using NiTriangles::NiTriangles;
    void DrawSelf(NiCamera* pkCamera) override;
};

// Shapes QUAD and QUAD_2SIDED: a square per particle with one corner at the particle, one
// edge along its motion and one edge horizontal.
class ParticleQuadGeometry : public ParticleGeometry {
public:
    ParticleQuadGeometry(int iPool, bool bTwoSided);
    void SetActiveCount(int iCount) override;
    int GetActiveCount() const override;
    void SetScale(float) override;
    void Fill(const Particle* pkFront) override;
    NiTrianglesData* TrianglesData() const {
        return static_cast<NiTriangles*>(GetObject())->TrianglesData();
    }

protected:
    // Unit face normals of the active triangles, written to their three vertices.
    void WriteNormals();
};

// Shape BILLBOARD: squares facing the camera, half-side radius × size.
class ParticleBillboardGeometry : public ParticleGeometry {
public:
    explicit ParticleBillboardGeometry(int iPool);
    void SetActiveCount(int iCount) override;
    int GetActiveCount() const override;
    void SetScale(float fScale) override;
    void Fill(const Particle* pkFront) override;
    NiParticlesData* ParticlesData() const {
        return static_cast<NiParticles*>(GetObject())->ParticlesData();
    }
};

// Shape EMITTER: draws nothing; owns one clone of a sub-system per pool record.
class ParticleEmitterGeometry : public ParticleGeometry {
public:
    explicit ParticleEmitterGeometry(ParticleSystemManager& kManager);
    // Every clone leaves the manager's list, its scene and memory.
    ~ParticleEmitterGeometry() override;
    void SetActiveCount(int iCount) override;
    int GetActiveCount() const override { return m_iActive; }
    void SetScale(float fScale) override;
    void Fill(const Particle*) override {}

    // n clones of the sub-system's class and properties, named "<name>:<i>": 0, or -1
    // when its class is unknown or a clone cannot be completed.
    int CreateClones(int iCount, BaseParticleSystem& kSubSystem);
    BaseParticleSystem* GetClone(int i) const;
    int GetCloneCount() const { return static_cast<int>(m_kClones.size()); }

private:
    ParticleSystemManager& m_kManager;
    std::vector<std::unique_ptr<BaseParticleSystem>> m_kClones;
    int m_iActive = 0;
};

// A trace: quads joining consecutive points of the live list into a ribbon on the ground.
class ParticleTraceGeometry : public ParticleQuadGeometry {
public:
    explicit ParticleTraceGeometry(int iPool);
    // Side direction of point i (made unit length; (0,0,0) when too short) and its back
    // direction.
    void SetPointDirections(int iIndex, const NiVec3& kSide, const NiVec3& kBack);
    void Fill(const Particle* pkFront) override;
    const NiVec3& GetSide(int i) const { return m_kSides[static_cast<size_t>(i)]; }

private:
    std::vector<NiVec3> m_kSides;
    std::vector<NiVec3> m_kBacks;
};
