// NiTriShape: drawing, triangle accessors, and the clean-up steps: degenerate-triangle
// removal, vertex comparison, welding and compaction.
#include "engine/geometry/NiTriShape.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTimeController.h"
#include "engine/geometry/NiSkinController.h"
#include "engine/render/NiRender.h"

NI_IMPLEMENT_CLASS(NiTriShape, NiTriBasedGeom)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriShape)

namespace {
// Thresholds of a usable triangle (squared lengths).
constexpr float MIN_SQR_EDGE = 1e-30f;
constexpr float MIN_SIDE_RATIO = 1e-7f;
constexpr float MAX_SIDE_RATIO = 1e7f;
constexpr float MIN_SQR_SINE = 1e-7f;
}  // namespace

NiTriShape::NiTriShape(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                       NiVec2* pkTexture, uint16_t usTriangles, uint16_t* pusTriList)
    : NiTriBasedGeom(new NiTriShapeData(usVertices, pkVertex, pkNormal, pkColor, pkTexture,
                                        usTriangles, pusTriList)) {}

NiObject* NiTriShape::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiTriShape* pkCopy = new NiTriShape;
    CopyMembers(pkCopy);
    return pkCopy;
}

// ------------------------------------------------------------------------------ triangles

void NiTriShape::TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                                 uint16_t& rusI2) const {
    const NiTriShapeData* pkData = ShapeData();
    uint16_t j = static_cast<uint16_t>(3u * usTriangle);
    if (!pkData || !pkData->m_pTriList || j + 2u >= pkData->m_uiTriListLength) {
        rusI0 = rusI1 = rusI2 = 0;
        return;
    }
    rusI0 = pkData->m_pTriList[j];
    rusI1 = pkData->m_pTriList[j + 1];
    rusI2 = pkData->m_pTriList[j + 2];
}

void NiTriShape::ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                               NiVec3*& rpkP2) const {
    rpkP0 = rpkP1 = rpkP2 = nullptr;
    const NiTriShapeData* pkData = ShapeData();
    if (!pkData || !pkData->m_pVertex) return;
    uint16_t i0, i1, i2;
    TriangleIndices(usTriangle, i0, i1, i2);
    rpkP0 = pkData->m_pVertex + i0;
    rpkP1 = pkData->m_pVertex + i1;
    rpkP2 = pkData->m_pVertex + i2;
}

void NiTriShape::WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                               NiVec3*& rpkP2) const {
    rpkP0 = rpkP1 = rpkP2 = nullptr;
    if (!m_pWorldVertex) return;
    uint16_t i0, i1, i2;
    TriangleIndices(usTriangle, i0, i1, i2);
    const uint16_t usCount = GetWorldVertexCount();
    if (i0 >= usCount || i1 >= usCount || i2 >= usCount) return;  // not yet grown with the data
    rpkP0 = m_pWorldVertex + i0;
    rpkP1 = m_pWorldVertex + i1;
    rpkP2 = m_pWorldVertex + i2;
}

void NiTriShape::CreateCollisionTree(uint32_t uiBuildParameter) {
    NiTriShapeData* pkData = ShapeData();
    if (m_pOBBRoot || !pkData || !pkData->m_pTriList) return;
    // Only the triangles the list really holds.
    const uint32_t uiListed = pkData->m_uiTriListLength / 3;
    const uint16_t usTriangles =
        static_cast<uint16_t>(std::min<uint32_t>(pkData->m_usTriangles, uiListed));
    BuildCollisionTree(pkData->m_pTriList, usTriangles, uiBuildParameter);
}

// ------------------------------------------------------------------------------ drawing

void NiTriShape::DrawSelf(NiCamera* pkCamera) {
    NiRender* pkRender = RendererOf(pkCamera);
    NiTriShapeData* pkData = ShapeData();
    if (!pkRender || !pkData) return;
    if (OfferToAccumulator(pkRender)) return;
    SubmitPlanesAndTransform(pkCamera, pkRender);
    DrawData(pkRender, pkData, m_worldBound);
    ClearControllerFlags();
    CountDrawn(pkData->ActiveTriangleCount(), pkData->ActiveVertexCount());
}

// ------------------------------------------------------------------------------ clean-up

int NiTriShape::CompareVertices(uint16_t usA, uint16_t usB, uint32_t uiFlags) const {
    const NiTriShapeData* pkData = ShapeData();
    if (!pkData) return 0;
    int iResult = 0;
    if ((uiFlags & COMPARE_POSITION) && pkData->m_pVertex) {
        iResult = std::memcmp(pkData->m_pVertex + usA, pkData->m_pVertex + usB, sizeof(NiVec3));
        if (iResult) return iResult;
    }
    if ((uiFlags & COMPARE_NORMAL) && pkData->m_pNormal) {
        iResult = std::memcmp(pkData->m_pNormal + usA, pkData->m_pNormal + usB, sizeof(NiVec3));
        if (iResult) return iResult;
    }
    if ((uiFlags & COMPARE_COLOR) && pkData->m_pColor) {
        iResult = std::memcmp(pkData->m_pColor + usA, pkData->m_pColor + usB, sizeof(NiRgba));
        if (iResult) return iResult;
    }
    if ((uiFlags & COMPARE_TEXTURE) && pkData->m_pTexture) {
        for (uint32_t s = 0; s < pkData->m_usTextureSets; ++s) {
            const NiVec2* pkSet = pkData->m_pTexture + s * pkData->m_usVertices;
            iResult = std::memcmp(pkSet + usA, pkSet + usB, sizeof(NiVec2));
            if (iResult) return iResult;
        }
    }
    return 0;
}

bool NiTriShape::IsTriangleValid(uint32_t uiFirst) const {
    const NiTriShapeData* pkData = ShapeData();
    if (!pkData || !pkData->m_pTriList || !pkData->m_pVertex ||
        uiFirst + 2 >= pkData->m_uiTriListLength) {
        return false;
    }
    const uint16_t* pusTri = pkData->m_pTriList + uiFirst;
    if (pusTri[0] == pusTri[1] || pusTri[0] == pusTri[2] || pusTri[1] == pusTri[2]) return false;
    if (pusTri[0] >= pkData->m_usVertices || pusTri[1] >= pkData->m_usVertices ||
        pusTri[2] >= pkData->m_usVertices) {
        return false;
    }
    const NiVec3& kP0 = pkData->m_pVertex[pusTri[0]];
    const NiVec3& kP1 = pkData->m_pVertex[pusTri[1]];
    const NiVec3& kP2 = pkData->m_pVertex[pusTri[2]];
    NiVec3 kE01 = kP1 - kP0;
    NiVec3 kE02 = kP2 - kP0;
    NiVec3 kE12 = kP2 - kP1;
    float fL01 = kE01.SqrLength();
    float fL02 = kE02.SqrLength();
    float fL12 = kE12.SqrLength();
    if (fL01 < MIN_SQR_EDGE || fL02 < MIN_SQR_EDGE || fL12 < MIN_SQR_EDGE) return false;
    float fRatio = fL01 / fL02;
    if (fRatio < MIN_SIDE_RATIO || fRatio > MAX_SIDE_RATIO) return false;
    NiVec3 kCross = kE02.Cross(kE01);
    return kCross.SqrLength() >= fL01 * fL02 * MIN_SQR_SINE;
}

bool NiTriShape::RemoveDegenerateTriangles() {
    NiTriShapeData* pkData = ShapeData();
    if (!pkData) return true;
    uint16_t* pusList = pkData->m_pTriList;
    uint32_t uiKept = 0;
    // Whole triangles only: trailing entries that do not make a triangle are dropped.
    for (uint32_t k = 0; pusList && k + 3 <= pkData->m_uiTriListLength; k += 3) {
        if (!IsTriangleValid(k)) continue;
        if (3 * uiKept != k) std::memmove(pusList + 3 * uiKept, pusList + k, 3 * sizeof(uint16_t));
        ++uiKept;
    }
    if (uiKept != pkData->m_usTriangles || 3 * uiKept != pkData->m_uiTriListLength) {
        uint16_t* pusNew = NiAllocArray<uint16_t>(3 * uiKept);
        if (uiKept) std::memcpy(pusNew, pusList, 3 * uiKept * sizeof(uint16_t));
        pkData->m_usTriangles = static_cast<uint16_t>(uiKept);
        pkData->ReplaceTriangleList(pusNew);
        NiRender::ForgetGeometryDataEverywhere(pkData);
    }
    return uiKept == 0;
}

void NiTriShape::SortVertexOrder(uint16_t* pusOrder) const {
    const uint32_t uiCount = ShapeData()->m_usVertices;
    for (uint32_t i = 0; i < uiCount; ++i) pusOrder[i] = static_cast<uint16_t>(i);
    // Vertices that compare equal are byte-identical, so any correct sort gives the same
    // result.
    std::sort(pusOrder, pusOrder + uiCount, [this](uint16_t a, uint16_t b) {
        return CompareVertices(a, b, COMPARE_ALL) < 0;
    });
}

void NiTriShape::WeldVertices(uint16_t** ppusMap) {
    NiTriShapeData* pkData = ShapeData();
    if (!pkData) return;
    const uint32_t uiCount = pkData->m_usVertices;
    if (uiCount) {
        std::vector<uint16_t> kOrder(uiCount), kRank(uiCount);
        SortVertexOrder(kOrder.data());
        for (uint32_t k = 0; k < uiCount; ++k) kRank[kOrder[k]] = static_cast<uint16_t>(k);
        // Each run of identical vertices names its first member.
        for (uint32_t k = 1; k < uiCount; ++k) {
            if (CompareVertices(kOrder[k], kOrder[k - 1], COMPARE_ALL) == 0) kOrder[k] = kOrder[k - 1];
        }
        for (uint32_t e = 0; pkData->m_pTriList && e < pkData->m_uiTriListLength; ++e) {
            uint16_t& rusEntry = pkData->m_pTriList[e];
            if (rusEntry < uiCount) rusEntry = kOrder[kRank[rusEntry]];
        }
    }
    CompactVertices(ppusMap);
}

void NiTriShape::CompactVertices(uint16_t** ppusMap) {
    if (ppusMap) *ppusMap = nullptr;
    NiTriShapeData* pkData = ShapeData();
    if (!pkData) return;
    const uint32_t uiCount = pkData->m_usVertices;
    uint16_t* pusList = pkData->m_pTriList;
    uint32_t uiLength = pusList ? pkData->m_uiTriListLength : 0;
    for (uint32_t e = 0; e < uiLength; ++e) {
        if (pusList[e] >= uiCount) return;  // a list naming missing vertices is left alone
    }
    std::vector<uint16_t> kNewIndex(uiCount, UNUSED_VERTEX);
    uint32_t uiUsed = 0;
    for (uint32_t e = 0; e < uiLength; ++e) {
        uint16_t& rusNew = kNewIndex[pusList[e]];
        if (rusNew == UNUSED_VERTEX) rusNew = static_cast<uint16_t>(uiUsed++);
        pusList[e] = rusNew;
    }
    if (ppusMap) {
        uint16_t* pusMap = NiAllocArray<uint16_t>(uiUsed);
        for (uint32_t v = 0; v < uiCount; ++v) {
            if (kNewIndex[v] != UNUSED_VERTEX) pusMap[kNewIndex[v]] = static_cast<uint16_t>(v);
        }
        *ppusMap = pusMap;
    }
    RebuildVertexArrays(static_cast<uint16_t>(uiUsed), kNewIndex.data());
    RemapNormalGroups(pkData, uiCount, uiUsed, kNewIndex.data());
    // Skin controllers renumber their records to follow.
    for (NiTimeController* p = FirstController(); p; p = p->GetNext()) {
        if (NiSkinController* pkSkin = NiCastTo<NiSkinController>(p)) {
            pkSkin->RemapVertices(static_cast<uint16_t>(uiCount), 0, static_cast<uint16_t>(uiUsed),
                                  kNewIndex.data());
        }
    }
}

void NiTriShape::RemapNormalGroups(NiTriShapeData* pkData, uint32_t uiOld, uint32_t uiNew,
                                   const uint16_t* pusNewIndex) {
    const NiNormalGroup* pkOld = pkData->GetNormalGroups();
    if (!pkOld) return;
    // Groups are only used with one per vertex; any other set would take a meaning by
    // chance at the new count.
    if (pkData->GetNormalGroupCount() != uiOld || uiNew == 0) {
        pkData->ReplaceNormalGroups(0, nullptr);
        return;
    }
    // A new vertex's group joins the groups of the old vertices merged into it, renumbered,
    // each member once and without the vertex itself (it already gets its own faces).
    std::vector<std::vector<uint16_t>> kMembers(uiNew);
    for (uint32_t v = 0; v < uiOld; ++v) {
        const uint16_t usTo = pusNewIndex[v];
        if (usTo == UNUSED_VERTEX || usTo >= uiNew) continue;
        for (uint32_t j = 0; j < pkOld[v].count; ++j) {
            const uint16_t usOldMember = pkOld[v].indices[j];
            if (usOldMember >= uiOld) continue;
            const uint16_t usMember = pusNewIndex[usOldMember];
            if (usMember == UNUSED_VERTEX || usMember >= uiNew || usMember == usTo) continue;
            std::vector<uint16_t>& kList = kMembers[usTo];
            if (std::find(kList.begin(), kList.end(), usMember) == kList.end()) kList.push_back(usMember);
        }
    }
    NiNormalGroup* pkGroups = NiAllocArray<NiNormalGroup>(uiNew);
    for (uint32_t n = 0; n < uiNew; ++n) {
        const std::vector<uint16_t>& kList = kMembers[n];
        if (kList.empty()) continue;
        pkGroups[n].count = static_cast<uint16_t>(kList.size());
        pkGroups[n].indices = NiAllocArray<uint16_t>(kList.size());
        std::copy(kList.begin(), kList.end(), pkGroups[n].indices);
    }
    pkData->ReplaceNormalGroups(static_cast<uint16_t>(uiNew), pkGroups);
}

void NiTriShape::RebuildVertexArrays(uint16_t usNew, const uint16_t* pusNewIndex) {
    NiTriShapeData* pkData = ShapeData();
    if (!pkData) return;
    const uint32_t uiOld = pkData->m_usVertices;
    const uint16_t usSets = pkData->m_usTextureSets;
    NiVec3* pkVertex = pkData->m_pVertex ? NiAllocArray<NiVec3>(usNew) : nullptr;
    NiVec3* pkNormal = pkData->m_pNormal ? NiAllocArray<NiVec3>(usNew) : nullptr;
    NiRgba* pkColor = pkData->m_pColor ? NiAllocArray<NiRgba>(usNew) : nullptr;
    NiVec2* pkTexture =
        pkData->m_pTexture ? NiAllocArray<NiVec2>(static_cast<uint32_t>(usSets) * usNew) : nullptr;
    for (uint32_t i = 0; i < uiOld; ++i) {
        uint16_t usTo = pusNewIndex[i];
        if (usTo == UNUSED_VERTEX || usTo >= usNew) continue;
        if (pkVertex) pkVertex[usTo] = pkData->m_pVertex[i];
        if (pkNormal) pkNormal[usTo] = pkData->m_pNormal[i];
        if (pkColor) pkColor[usTo] = pkData->m_pColor[i];
        for (uint32_t s = 0; pkTexture && s < usSets; ++s) {
            pkTexture[s * usNew + usTo] = pkData->m_pTexture[s * uiOld + i];
        }
    }
    pkData->ReplaceArrays(usNew, pkVertex, pkNormal, pkColor, pkTexture);
    pkData->m_usTextureSets = usSets;
    // Renderers drop buffers cached for the old numbering; world arrays are recomputed.
    NiRender::ForgetGeometryDataEverywhere(pkData);
    m_bWorldVerticesStale = 1;
    m_bWorldNormalsStale = 1;
}

void NiTriShape::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeom::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriShape"));
}
