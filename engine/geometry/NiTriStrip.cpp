// NiTriStrip: triangle queries, collision list, drawing, copy and debug lines.
#include "engine/geometry/NiTriStrip.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTriStrip, NiTriBasedGeom)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriStrip)

void NiTriStrip::ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                               NiVec3*& rpkP2) const {
    ModelVertexRun(usTriangle, rpkP0, rpkP1, rpkP2);
}

void NiTriStrip::WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                               NiVec3*& rpkP2) const {
    WorldVertexRun(usTriangle, rpkP0, rpkP1, rpkP2);
}

void NiTriStrip::TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                                 uint16_t& rusI2) const {
    rusI0 = usTriangle;
    uint16_t usNext = static_cast<uint16_t>(usTriangle + 1);
    uint16_t usLast = static_cast<uint16_t>(usTriangle + 2);
    if (usTriangle % 2) {
        rusI1 = usLast;
        rusI2 = usNext;
    } else {
        rusI1 = usNext;
        rusI2 = usLast;
    }
}

std::vector<uint16_t> NiTriStrip::CollisionList() const {
    std::vector<uint16_t> kList;
    NiGeometryData* pkData = m_pModelData;
    if (!pkData || pkData->m_usVertices < 3) return kList;
    uint32_t uiTriangles = pkData->m_usVertices - 2u;
    kList.resize(3 * uiTriangles);
    for (uint32_t k = 0; k < uiTriangles; ++k) {
        TriangleIndices(static_cast<uint16_t>(k), kList[3 * k], kList[3 * k + 1],
                        kList[3 * k + 2]);
    }
    return kList;
}

void NiTriStrip::CreateCollisionTree(uint32_t uiBuildParameter) {
    if (m_pOBBRoot || !m_pModelData) return;
    // The list is only needed while building: the leaves point into the world vertices.
    const std::vector<uint16_t> kList = CollisionList();
    BuildCollisionTree(kList.data(), static_cast<uint16_t>(kList.size() / 3), uiBuildParameter);
}

void NiTriStrip::DrawSelf(NiCamera* pkCamera) {
    NiTriStripData* pkData = StripData();
    NiRender* pkRender = RendererOf(pkCamera);
    if (!pkData || !pkRender) return;
    DrawDataCounted(pkRender, pkCamera, pkData);
}

NiObject* NiTriStrip::CreateCopy() {
    NiTriStrip* pkCopy = new NiTriStrip;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiTriStrip::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeom::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriStrip"));
}
