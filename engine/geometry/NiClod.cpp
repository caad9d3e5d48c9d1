// NiClod: level choice from the projected size, output-data accessors, world arrays,
// drawing, copies and equality of continuous-level-of-detail shapes.
#include "engine/geometry/NiClod.h"

#include <algorithm>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiProcessor.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiClodShapeBuilder.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"

NI_IMPLEMENT_CLASS(NiClod, NiTriBasedGeom)
NI_IMPLEMENT_CONCRETE_LOADER(NiClod)

NiClod::NiClod(NiClodData* pkData) : NiTriBasedGeom(pkData) {
    if (pkData) m_spMesh = pkData->GetInstanceMesh();
}

NiClod::~NiClod() = default;

NiTriShapeDynamicData* NiClod::OutputData() const {
    return m_spMesh ? m_spMesh->GetOutput() : nullptr;
}

// ------------------------------------------------------------------------------ levels

void NiClod::SetTargetTriangles(uint16_t usTarget) {
    NiClodData* pkData = ClodData();
    NiClodMesh* pkMesh = m_spMesh;
    NiTriShapeDynamicData* pkOut = OutputData();
    if (!pkData || !pkMesh || !pkOut) return;
    const uint16_t usBefore = pkMesh->m_usActiveTriangles;
    pkData->SetLevel(*pkMesh, usTarget);
    if (pkMesh->m_usActiveTriangles == usBefore) return;
    pkOut->ChangeActiveVertexCount(pkData->ActiveSlotCount(*pkMesh));
    pkOut->ChangeActiveTriangleCount(pkMesh->m_usActiveTriangles);
    pkOut->MarkChanged();
    pkMesh->SetChanged(true);
    // Slots now hold other vertices: the world arrays are made again when next asked for.
    m_bWorldVerticesStale = 1;
    m_bWorldNormalsStale = 1;
}

// The renderer is reached through its interface only (see NI_CORE_ACCESS).
NI_CORE_ACCESS uint16_t NiClod::TargetForCamera(NiCamera* pkCamera) const {
    const NiClodData* pkData = ClodData();
    NiRender* pkRender = RendererOf(pkCamera);
    if (!pkData || !pkRender) return 0;
    const uint32_t uiPixels = pkRender->GetScreenWidth() * pkRender->GetScreenHeight();
    float fX = 0.0f;
    float fY = 0.0f;
    NiCamera::ProjectedBoundSizeOf(pkCamera, m_worldBound, fX, fY);
    const float t = static_cast<float>(uiPixels) * fY * fX * pkData->GetDensity();
    if (t > static_cast<float>(MAX_TARGET)) return MAX_TARGET;
    if (!(t > 0.0f)) return 0;  // also not a number
    return static_cast<uint16_t>(t);
}

void NiClod::PrepareForDraw(NiCamera* pkCamera) {
    if (pkCamera) SetTargetTriangles(TargetForCamera(pkCamera));
    NiTriBasedGeom::PrepareForDraw(pkCamera);
}

void NiClod::DrawSelf(NiCamera* pkCamera) {
    NiRender* pkRender = RendererOf(pkCamera);
    NiTriShapeDynamicData* pkOut = OutputData();
    if (!pkRender || !pkOut) return;
    DrawDataCounted(pkRender, pkCamera, pkOut);
}

// ------------------------------------------------------------------------------ accessors

NiTriBasedGeomData* NiClod::DrawnTriData() const { return OutputData(); }

NiVec3* NiClod::VertexArray() const { return OutputData() ? OutputData()->m_pVertex : nullptr; }
NiVec3* NiClod::NormalArray() const { return OutputData() ? OutputData()->m_pNormal : nullptr; }
NiRgba* NiClod::ColorArray() const { return OutputData() ? OutputData()->m_pColor : nullptr; }
NiVec2* NiClod::TexCoordArray() const { return OutputData() ? OutputData()->m_pTexture : nullptr; }

void NiClod::RebuildNormals() {
    if (NiTriShapeDynamicData* pkOut = OutputData()) pkOut->RebuildNormals();
}

void NiClod::ReplaceModelData(NiGeometryData* pkData) {
    if (!pkData || !pkData->DerivesFrom(ModelDataType())) return;
    // The mesh first: the base class recomputes the world arrays from it.
    m_spMesh = static_cast<NiClodData*>(pkData)->GetInstanceMesh();
    NiFreeArray(m_pWorldVertex);
    NiFreeArray(m_pWorldNormal);
    NiTriBasedGeom::ReplaceModelData(pkData);
}

void NiClod::TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                             uint16_t& rusI2) const {
    const NiClodMesh* pkMesh = m_spMesh;
    if (!pkMesh || usTriangle >= pkMesh->m_usActiveTriangles) return;
    const uint16_t* pus = pkMesh->m_pTriList + 3u * usTriangle;
    rusI0 = pus[0];
    rusI1 = pus[1];
    rusI2 = pus[2];
}

void NiClod::ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                           NiVec3*& rpkP2) const {
    rpkP0 = rpkP1 = rpkP2 = nullptr;
    NiTriShapeDynamicData* pkOut = OutputData();
    if (!pkOut || !pkOut->m_pVertex || usTriangle >= m_spMesh->m_usActiveTriangles) return;
    const uint16_t* pus = m_spMesh->m_pTriList + 3u * usTriangle;
    const uint16_t usSlots = pkOut->m_usVertices;
    if (pus[0] >= usSlots || pus[1] >= usSlots || pus[2] >= usSlots) return;
    rpkP0 = pkOut->m_pVertex + pus[0];
    rpkP1 = pkOut->m_pVertex + pus[1];
    rpkP2 = pkOut->m_pVertex + pus[2];
}

void NiClod::WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                           NiVec3*& rpkP2) const {
    rpkP0 = rpkP1 = rpkP2 = nullptr;
    if (!m_pWorldVertex || !m_spMesh || usTriangle >= m_spMesh->m_usActiveTriangles) return;
    const uint16_t* pus = m_spMesh->m_pTriList + 3u * usTriangle;
    if (pus[0] >= m_usWorldVertexCount || pus[1] >= m_usWorldVertexCount ||
        pus[2] >= m_usWorldVertexCount) {
        return;
    }
    rpkP0 = m_pWorldVertex + pus[0];
    rpkP1 = m_pWorldVertex + pus[1];
    rpkP2 = m_pWorldVertex + pus[2];
}

// ------------------------------------------------------------------------------ world arrays

void NiClod::AllocWorldVertexArray() {
    NiTriShapeDynamicData* pkOut = OutputData();
    if (m_pWorldVertex || !pkOut) return;
    m_usWorldVertexCount = pkOut->m_usVertices;
    m_pWorldVertex = NiAllocArray<NiVec3>(m_usWorldVertexCount);
    m_bWorldVerticesStale = 1;
}

void NiClod::TransformWorldVertices() {
    NiTriShapeDynamicData* pkOut = OutputData();
    if (!m_pWorldVertex || !pkOut || !m_bWorldVerticesStale) return;
    uint32_t uiCount = std::min<uint32_t>(pkOut->ActiveVertexCount(), m_usWorldVertexCount);
    if (pkOut->m_pVertex) {
        NiTransformPointsBatch(uiCount, pkOut->m_pVertex, m_pWorldVertex, m_worldRotate,
                               m_worldScale, m_worldTranslate);
    }
    m_bWorldVerticesStale = 0;
}

void NiClod::AllocWorldNormalArray() {
    NiTriShapeDynamicData* pkOut = OutputData();
    if (m_pWorldNormal || !pkOut) return;
    m_usWorldNormalCount = pkOut->m_usVertices;
    m_pWorldNormal = NiAllocArray<NiVec3>(m_usWorldNormalCount);
    m_bWorldNormalsStale = 1;
}

void NiClod::TransformWorldNormals() {
    NiTriShapeDynamicData* pkOut = OutputData();
    if (!m_pWorldNormal || !pkOut || !m_bWorldNormalsStale) return;
    uint32_t uiCount = std::min<uint32_t>(pkOut->ActiveVertexCount(), m_usWorldNormalCount);
    if (pkOut->m_pNormal) {
        NiTransformNormalsBatch(uiCount, pkOut->m_pNormal, m_pWorldNormal, m_worldRotate);
    }
    m_bWorldNormalsStale = 0;
}

void NiClod::RecomputeWorldBound() {
    NiTriShapeDynamicData* pkOut = OutputData();
    if (!pkOut) {
        NiTriBasedGeom::RecomputeWorldBound();
        return;
    }
    m_worldBound.SetTransformed(pkOut->m_bound, m_worldRotate, m_worldTranslate, m_worldScale);
}

NiClodShapeBuilder* NiClod::CreateShapeBuilder() const { return new NiClodShapeBuilder; }

// ------------------------------------------------------------------------------ object protocol

NiObject* NiClod::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiClod* pkCopy = new NiClod;
    // The model data is shared; ReplaceModelData gives the copy its instance mesh.
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiClod::ResolveLinks(NiStream& kStream) {
    NiTriBasedGeom::ResolveLinks(kStream);
    if (NiClodData* pkData = ClodData()) m_spMesh = pkData->GetInstanceMesh();
}

bool NiClod::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTriBasedGeom::IsEqualTo(pkOther)) return false;
    const NiClod* pkClod = NiCastTo<NiClod>(pkOther);
    if (!pkClod) return false;
    const NiClodMesh* pkA = m_spMesh;
    const NiClodMesh* pkB = pkClod->m_spMesh;
    if (!pkA || !pkB) return pkA == pkB;
    // Scratch copies at the base level; the shapes keep their levels.
    NiRef<NiClodMesh> spA = new NiClodMesh(*pkA);
    NiRef<NiClodMesh> spB = new NiClodMesh(*pkB);
    ClodData()->SetLevel(*spA, 0);
    pkClod->ClodData()->SetLevel(*spB, 0);
    if (spA->m_usActiveTriangles != spB->m_usActiveTriangles ||
        spA->m_usActiveWedges != spB->m_usActiveWedges ||
        spA->m_usIdCounter != spB->m_usIdCounter) {
        return false;
    }
    const uint32_t uiEntries = 3u * spA->m_usActiveTriangles;
    return std::equal(spA->m_pTriList, spA->m_pTriList + uiEntries, spB->m_pTriList) &&
           std::equal(spA->m_pNeighbours, spA->m_pNeighbours + uiEntries, spB->m_pNeighbours);
}

void NiClod::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeom::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiClod"));
    if (m_spMesh) {
        NiAppendDebugLine(kLines,
                          NiDebugLineInt("active triangles", m_spMesh->m_usActiveTriangles));
    }
}
