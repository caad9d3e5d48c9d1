// NiParticlesData: particle positions (one vertex each) with optional normals and colours,
// a size factor per particle, a common radius and the number of leading particles in use.
#pragma once

#include <cstdint>

#include "engine/geometry/NiTriBasedGeomData.h"

class NiParticlesData : public NiTriBasedGeomData {
    NI_DECLARE_CLASS(NiParticlesData)
    NI_DECLARE_CREATE_FUNCTION

public:
    // Radius 1.0, no particles in use, no sizes (the create function's object).
    NiParticlesData() = default;
    // usCount particles (arrays taken over; normals and colours may be null), all in use,
    // radius 1.0, every size 1.0, no texture coordinates, one triangle per particle.
    NiParticlesData(uint16_t usCount, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor);
    ~NiParticlesData() override;

    // Particle normals are never rebuilt.
    void RebuildNormals() override {}

    // m_usActive, never more than the particles the arrays hold.
    uint16_t UsableActiveCount() const {
        return m_usActive < m_usVertices ? m_usActive : m_usVertices;
    }

    NiObject* CreateCopy() override { return this; }
    // Record: NiTriBasedGeomData's, f radius, u16 active, u32 sizes flag and, when not 0,
    // one f size per vertex; without them every size is 1.0. The count in use and the
    // triangle count must not pass the vertex count; otherwise the load fails.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    float m_fRadius = 1.0f;
    uint16_t m_usActive = 0;
    float* m_pSizes = nullptr;  // owned, m_usVertices entries, or null
};

// The data of NiAutoNormalParticles; the same as its base.
class NiAutoNormalParticlesData : public NiParticlesData {
    NI_DECLARE_CLASS(NiAutoNormalParticlesData)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiAutoNormalParticlesData() = default;
    NiAutoNormalParticlesData(uint16_t usCount, NiVec3* pkVertex, NiVec3* pkNormal,
                              NiRgba* pkColor)
        : NiParticlesData(usCount, pkVertex, pkNormal, pkColor) {}

    void AppendDebugStrings(NiDebugLines& kLines) const override;
};
