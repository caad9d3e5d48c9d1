// NiTriStrips: triangle queries through the strip walk, drawing, copy and debug lines.
#include "engine/geometry/NiTriStrips.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTriStrips, NiTriBasedGeom)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriStrips)

void NiTriStrips::IndexedTriangle(NiVec3* pkArray, uint16_t usCount, uint16_t usTriangle,
                                  NiVec3*& rpkP0, NiVec3*& rpkP1, NiVec3*& rpkP2) const {
    rpkP0 = rpkP1 = rpkP2 = nullptr;
    NiTriStripsData* pkData = StripsData();
    uint16_t i0 = 0, i1 = 0, i2 = 0;
    if (!pkData || !pkArray || !pkData->TriangleIndices(usTriangle, i0, i1, i2)) return;
    if (i0 >= usCount || i1 >= usCount || i2 >= usCount) return;
    rpkP0 = pkArray + i0;
    rpkP1 = pkArray + i1;
    rpkP2 = pkArray + i2;
}

void NiTriStrips::ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                                NiVec3*& rpkP2) const {
    if (!m_pModelData) {
        rpkP0 = rpkP1 = rpkP2 = nullptr;
        return;
    }
    IndexedTriangle(m_pModelData->m_pVertex, m_pModelData->m_usVertices, usTriangle, rpkP0, rpkP1,
                    rpkP2);
}

void NiTriStrips::WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                                NiVec3*& rpkP2) const {
    // Without a world array the indices are not consulted; only what the array holds is
    // handed out (it may not have grown with the data yet).
    IndexedTriangle(m_pWorldVertex, GetWorldVertexCount(), usTriangle, rpkP0, rpkP1, rpkP2);
}

void NiTriStrips::TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                                  uint16_t& rusI2) const {
    if (NiTriStripsData* pkData = StripsData())
        pkData->TriangleIndices(usTriangle, rusI0, rusI1, rusI2);
}

void NiTriStrips::CreateCollisionTree(uint32_t) {}

void NiTriStrips::DrawSelf(NiCamera* pkCamera) {
    NiTriStripsData* pkData = StripsData();
    NiRender* pkRender = RendererOf(pkCamera);
    if (!pkData || !pkRender) return;
    if (OfferToAccumulator(pkRender)) return;
    SubmitPlanesAndTransform(pkCamera, pkRender);
    DrawData(pkRender, pkData, *GetWorldBound());
    CountDrawn(pkData->m_usTriangles, pkData->m_usVertices);
}

NiObject* NiTriStrips::CreateCopy() {
    NiTriStrips* pkCopy = new NiTriStrips;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiTriStrips::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeom::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriStrips"));
}
