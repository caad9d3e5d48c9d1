// NiParticles: the shape that places, bounds and draws particle data as camera-facing
// squares; only the particles in use are carried into world space, bounded and drawn.
// NiAutoNormalParticles also turns every normal in use back towards the viewer at each draw.
#pragma once

#include <cstdint>

#include "engine/geometry/NiParticlesData.h"
#include "engine/geometry/NiTriBasedGeom.h"

class NiParticles : public NiTriBasedGeom {
    NI_DECLARE_CLASS(NiParticles)
    NI_DECLARE_CREATE_FUNCTION

public:
    // A shape without data.
    NiParticles() = default;
    // Makes new NiParticlesData from the arrays (taken over; normals and colours may be
    // null) and holds it.
    NiParticles(uint16_t usCount, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor);
    // A shape on existing data (a reference is added).
    explicit NiParticles(NiParticlesData* pkData) : NiTriBasedGeom(pkData) {}

    NiParticlesData* ParticlesData() const { return static_cast<NiParticlesData*>(m_pModelData); }
    const NiTypeRecord* ModelDataType() const override {
        return &NiParticlesData::ms_kTypeRecord;
    }

    // World positions and normals of the particles in use only.
    void TransformWorldVertices() override;
    void TransformWorldNormals() override;
    // An unset data bound is recomputed from the particles in use; a set one is kept,
    // however far the particles moved. Then the world bound follows the transform.
    void RecomputeWorldBound() override;
    // Particles are never picked.
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection,
                     NiPickQuery& kQuery) override;
    // Model vertices 3i, 3i + 1, 3i + 2 (nulls beyond the array).
    void ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    // Particle i's world position three times (a point), or nulls.
    void WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    // Offer to the accumulator; planes and transform; DrawParticles; statistics count the
    // particles in use.
    void DrawSelf(NiCamera* pkCamera) override;

    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    // Steps after the offer: planes, transform, draw call, statistics.
    void DrawTaken(NiCamera* pkCamera, NiRender* pkRender);
};

class NiAutoNormalParticles : public NiParticles {
    NI_DECLARE_CLASS(NiAutoNormalParticles)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiAutoNormalParticles() = default;
    explicit NiAutoNormalParticles(NiParticlesData* pkData) : NiParticles(pkData) {}

    // When the renderer does not collect the shape, the normals of the particles in use
    // become minus the camera's view direction (data with normals only; the data is
    // marked changed when one moved), then drawing goes on as NiParticles'.
    void DrawSelf(NiCamera* pkCamera) override;

    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
};
