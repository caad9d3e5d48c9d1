// NiTriangles: triangle queries, collision list, drawing, copy and debug lines.
#include "engine/geometry/NiTriangles.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTriangles, NiTriBasedGeom)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriangles)

NiTriangles::NiTriangles(NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor, NiVec2* pkTexture,
                         uint16_t usTriangles)
    : NiTriBasedGeom(new NiTrianglesData(pkVertex, pkNormal, pkColor, pkTexture, usTriangles)) {}

void NiTriangles::ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                                NiVec3*& rpkP2) const {
    ModelVertexRun(3u * usTriangle, rpkP0, rpkP1, rpkP2);
}

void NiTriangles::WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                                NiVec3*& rpkP2) const {
    WorldVertexRun(3u * usTriangle, rpkP0, rpkP1, rpkP2);
}

void NiTriangles::TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                                  uint16_t& rusI2) const {
    rusI0 = static_cast<uint16_t>(3u * usTriangle);
    rusI1 = static_cast<uint16_t>(rusI0 + 1);
    rusI2 = static_cast<uint16_t>(rusI0 + 2);
}

std::vector<uint16_t> NiTriangles::CollisionList() const {
    std::vector<uint16_t> kList;
    NiTriBasedGeomData* pkData = TriData();
    if (!pkData) return kList;
    uint32_t uiCount = 3u * pkData->m_usTriangles;
    if (uiCount > pkData->m_usVertices) uiCount = pkData->m_usVertices - pkData->m_usVertices % 3;
    kList.resize(uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) kList[i] = static_cast<uint16_t>(i);
    return kList;
}

void NiTriangles::CreateCollisionTree(uint32_t uiBuildParameter) {
    if (m_pOBBRoot || !m_pModelData) return;
    // The list is only needed while building: the leaves point into the world vertices.
    const std::vector<uint16_t> kList = CollisionList();
    BuildCollisionTree(kList.data(), static_cast<uint16_t>(kList.size() / 3), uiBuildParameter);
}

void NiTriangles::DrawSelf(NiCamera* pkCamera) {
    NiTrianglesData* pkData = TrianglesData();
    NiRender* pkRender = RendererOf(pkCamera);
    if (!pkData || !pkRender) return;
    DrawDataCounted(pkRender, pkCamera, pkData);
}

NiObject* NiTriangles::CreateCopy() {
    NiTriangles* pkCopy = new NiTriangles;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiTriangles::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeom::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriangles"));
}
