// NiParticles and NiAutoNormalParticles: world arrays and bound over the particles in use,
// triangle queries, drawing, copy and debug lines.
#include "engine/geometry/NiParticles.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiProcessor.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiParticles, NiTriBasedGeom)
NI_IMPLEMENT_CONCRETE_LOADER(NiParticles)
NI_IMPLEMENT_CLASS(NiAutoNormalParticles, NiParticles)
NI_IMPLEMENT_CONCRETE_LOADER(NiAutoNormalParticles)

NiParticles::NiParticles(uint16_t usCount, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor)
    : NiTriBasedGeom(new NiParticlesData(usCount, pkVertex, pkNormal, pkColor)) {}

void NiParticles::TransformWorldVertices() {
    NiParticlesData* pkData = ParticlesData();
    if (!m_pWorldVertex || !pkData) return;
    if (GetWorldVertexCount() < pkData->m_usVertices) {
        FreeWorldVertexArray();  // the data grew in place
        AllocWorldVertexArray();
    }
    if (!m_bWorldVerticesStale) return;
    if (pkData->m_pVertex) {
        NiTransformPointsBatch(pkData->UsableActiveCount(), pkData->m_pVertex, m_pWorldVertex,
                               m_worldRotate, m_worldScale, m_worldTranslate);
    }
    m_bWorldVerticesStale = 0;
}

void NiParticles::TransformWorldNormals() {
    NiParticlesData* pkData = ParticlesData();
    if (!m_pWorldNormal || !pkData) return;
    if (GetWorldNormalCount() < pkData->m_usVertices) {
        FreeWorldNormalArray();  // the data grew in place
        AllocWorldNormalArray();
    }
    if (!m_bWorldNormalsStale) return;
    if (pkData->m_pNormal) {
        NiTransformNormalsBatch(pkData->UsableActiveCount(), pkData->m_pNormal, m_pWorldNormal,
                                m_worldRotate);
    }
    m_bWorldNormalsStale = 0;
}

void NiParticles::RecomputeWorldBound() {
    NiParticlesData* pkData = ParticlesData();
    if (!pkData) return;
    NiBoundSphere& kBound = pkData->m_bound;
    if (kBound.unset && pkData->m_pVertex)
        kBound.ComputeFromPoints(pkData->UsableActiveCount(), pkData->m_pVertex);
    m_worldBound.SetTransformed(kBound, m_worldRotate, m_worldTranslate, m_worldScale);
}

bool NiParticles::PickWithRay(const NiVec3&, const NiVec3&, NiPickQuery&) { return false; }

void NiParticles::ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                                NiVec3*& rpkP2) const {
    rpkP0 = rpkP1 = rpkP2 = nullptr;
    NiGeometryData* pkData = m_pModelData;
    uint32_t uiFirst = 3u * usTriangle;
    if (!pkData || !pkData->m_pVertex || uiFirst + 2 >= pkData->m_usVertices) return;
    rpkP0 = pkData->m_pVertex + uiFirst;
    rpkP1 = rpkP0 + 1;
    rpkP2 = rpkP0 + 2;
}

void NiParticles::WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                                NiVec3*& rpkP2) const {
    rpkP0 = rpkP1 = rpkP2 = nullptr;
    if (!m_pWorldVertex || usTriangle >= GetWorldVertexCount()) return;
    rpkP0 = rpkP1 = rpkP2 = m_pWorldVertex + usTriangle;
}

void NiParticles::DrawSelf(NiCamera* pkCamera) {
    NiRender* pkRender = RendererOf(pkCamera);
    if (!ParticlesData() || !pkRender) return;
    if (OfferToAccumulator(pkRender)) return;
    DrawTaken(pkCamera, pkRender);
}

void NiParticles::DrawTaken(NiCamera* pkCamera, NiRender* pkRender) {
    NiParticlesData* pkData = ParticlesData();
    SubmitPlanesAndTransform(pkCamera, pkRender);
    DrawData(pkRender, pkData, *GetWorldBound());
    CountDrawn(pkData->m_usActive, pkData->m_usActive);
}

NiObject* NiParticles::CreateCopy() {
    NiParticles* pkCopy = new NiParticles;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiParticles::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeom::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiParticles"));
}

// ------------------------------------------------------------------------------ auto normals

void NiAutoNormalParticles::DrawSelf(NiCamera* pkCamera) {
    NiParticlesData* pkData = ParticlesData();
    NiRender* pkRender = RendererOf(pkCamera);
    if (!pkData || !pkRender) return;
    if (OfferToAccumulator(pkRender)) return;
    if (NiVec3* pkNormal = pkData->m_pNormal) {
        const NiVec3 kBack = -NiCamera::DirectionOf(pkCamera);
        bool bMoved = false;
        for (uint32_t i = 0, n = pkData->UsableActiveCount(); i < n; ++i) {
            if (pkNormal[i] == kBack) continue;
            pkNormal[i] = kBack;
            bMoved = true;
        }
        // Renderers refresh the normals they keep only when the data says it changed.
        if (bMoved) pkData->MarkChanged();
    }
    DrawTaken(pkCamera, pkRender);
}

NiObject* NiAutoNormalParticles::CreateCopy() {
    NiAutoNormalParticles* pkCopy = new NiAutoNormalParticles;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiAutoNormalParticles::AppendDebugStrings(NiDebugLines& kLines) const {
    NiParticles::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiAutoNormalParticles"));
}
