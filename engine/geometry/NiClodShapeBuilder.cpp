// NiClodShapeBuilder: plain triangle shapes made from a level-of-detail shape's vertices.
#include "engine/geometry/NiClodShapeBuilder.h"

#include "engine/core/NiMemory.h"
#include "engine/geometry/NiClod.h"
#include "engine/geometry/NiTriShape.h"

NiClodShapeBuilder::~NiClodShapeBuilder() { FreeArrays(); }

void NiClodShapeBuilder::FreeArrays() {
    NiFreeArray(m_pVertex);
    NiFreeArray(m_pTexture);
    NiFreeArray(m_pNormal);
    NiFreeArray(m_pColor);
    NiFreeArray(m_pTriList);
}

void NiClodShapeBuilder::Begin(const NiClod* pkShape, uint16_t usVertices, uint16_t usTriangles) {
    FreeArrays();
    const NiGeometryData* pkData = pkShape ? pkShape->ModelData() : nullptr;
    m_usVertices = usVertices;
    m_usTriangles = usTriangles;
    m_usTextureSets = pkData && pkData->m_pTexture ? pkData->m_usTextureSets : 0;
    m_pTriList = NiAllocArray<uint16_t>(3u * usTriangles);
    m_pVertex = NiAllocArray<NiVec3>(usVertices);
    if (pkData && pkData->m_pNormal) m_pNormal = NiAllocArray<NiVec3>(usVertices);
    if (pkData && pkData->m_pColor) m_pColor = NiAllocArray<NiRgba>(usVertices);
    if (m_usTextureSets)
        m_pTexture = NiAllocArray<NiVec2>(static_cast<uint32_t>(usVertices) * m_usTextureSets);
}

void NiClodShapeBuilder::CopyVertex(const NiClod* pkShape, uint16_t usDest, uint16_t usSource) {
    const NiGeometryData* pkData = pkShape ? pkShape->ModelData() : nullptr;
    if (!pkData || usDest >= m_usVertices || usSource >= pkData->m_usVertices) return;
    if (m_pVertex && pkData->m_pVertex) m_pVertex[usDest] = pkData->m_pVertex[usSource];
    if (m_pNormal && pkData->m_pNormal) m_pNormal[usDest] = pkData->m_pNormal[usSource];
    if (m_pColor && pkData->m_pColor) m_pColor[usDest] = pkData->m_pColor[usSource];
    for (uint32_t s = 0; m_pTexture && s < m_usTextureSets; ++s) {
        m_pTexture[s * m_usVertices + usDest] =
            pkData->m_pTexture[s * pkData->m_usVertices + usSource];
    }
}

NiTriShape* NiClodShapeBuilder::Finish() {
    if (!m_pVertex && !m_pTriList) return nullptr;
    NiTriShape* pkShape = new NiTriShape(m_usVertices, m_pVertex, m_pNormal, m_pColor, m_pTexture,
                                         m_usTriangles, m_pTriList);
    if (pkShape->ModelData())
        pkShape->ModelData()->SetTextureSets(m_pTexture ? m_usTextureSets : 0);
    m_pVertex = nullptr;
    m_pNormal = nullptr;
    m_pColor = nullptr;
    m_pTexture = nullptr;
    m_pTriList = nullptr;
    return pkShape;
}
