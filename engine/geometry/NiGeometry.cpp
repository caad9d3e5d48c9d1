// NiGeometry: model data, states, world arrays, the renderer side of the draw sequence,
// record, copy, equality and debug lines. Every call on a camera or a renderer made by the
// geometry library is in this file (compiled without the dynamic-type check, see
// CMakeLists.txt).
#include "engine/geometry/NiGeometry.h"

#include <cstdio>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiProcessor.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTimeController.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"

NI_IMPLEMENT_CLASS(NiGeometry, NiAVObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiGeometry)

uint32_t NiDrawnObjects = 0;
uint32_t NiDrawnTriangles = 0;
uint32_t NiDrawnVertices = 0;

void ResetDrawStatistics() {
    NiDrawnObjects = 0;
    NiDrawnTriangles = 0;
    NiDrawnVertices = 0;
}

void GetDrawStatistics(uint32_t& ruiObjects, uint32_t& ruiTriangles, uint32_t& ruiVertices) {
    ruiObjects = NiDrawnObjects;
    ruiTriangles = NiDrawnTriangles;
    ruiVertices = NiDrawnVertices;
}

namespace {
// Counted replacement of a plain pointer that holds a reference.
template <class T>
void Assign(T*& rpHeld, T* pNew) {
    if (rpHeld == pNew) return;
    if (pNew) pNew->AddRef();
    T* pOld = rpHeld;
    rpHeld = pNew;
    if (pOld) pOld->DecRefCount();
}

// The vertices a transform may touch: the active count, never beyond the arrays.
uint32_t UsableVertexCount(const NiGeometryData* pkData) {
    uint32_t uiActive = pkData->ActiveVertexCount();
    return uiActive < pkData->m_usVertices ? uiActive : pkData->m_usVertices;
}
}  // namespace

NiGeometry::NiGeometry() = default;

NiGeometry::NiGeometry(NiGeometryData* pkData) { Assign(m_pModelData, pkData); }

NiGeometry::~NiGeometry() {
    Assign<NiGeometryData>(m_pModelData, nullptr);
    NiFreeArray(m_pWorldVertex);
    NiFreeArray(m_pWorldNormal);
    Assign<NiEffectState>(m_pEffectState, nullptr);
    Assign<NiPropertyState>(m_pPropertyState, nullptr);
}

// ------------------------------------------------------------------------------ model data

NiVec3* NiGeometry::VertexArray() const { return m_pModelData ? m_pModelData->m_pVertex : nullptr; }
NiVec3* NiGeometry::NormalArray() const { return m_pModelData ? m_pModelData->m_pNormal : nullptr; }
NiRgba* NiGeometry::ColorArray() const { return m_pModelData ? m_pModelData->m_pColor : nullptr; }
NiVec2* NiGeometry::TexCoordArray() const {
    return m_pModelData ? m_pModelData->m_pTexture : nullptr;
}

void NiGeometry::ReplaceModelData(NiGeometryData* pkData) {
    if (!pkData || !pkData->DerivesFrom(ModelDataType())) return;
    uint16_t usOldVertices = m_pModelData ? m_pModelData->m_usVertices : 0;
    bool bHadData = m_pModelData != nullptr;
    Assign(m_pModelData, pkData);
    if (bHadData && usOldVertices != pkData->m_usVertices) {
        if (m_pWorldVertex) {
            NiFreeArray(m_pWorldVertex);
            AllocWorldVertexArray();
        }
        if (m_pWorldNormal) {
            NiFreeArray(m_pWorldNormal);
            AllocWorldNormalArray();
        }
    }
    TransformWorldVertices();
    TransformWorldNormals();
}

void NiGeometry::RebuildNormals() {
    if (m_pModelData) m_pModelData->RebuildNormals();
}

// ------------------------------------------------------------------------------ world arrays

void NiGeometry::AllocWorldVertexArray() {
    if (m_pWorldVertex || !m_pModelData) return;
    m_usWorldVertexCount = m_pModelData->m_usVertices;
    m_pWorldVertex = NiAllocArray<NiVec3>(m_usWorldVertexCount);
    m_bWorldVerticesStale = 1;
}

void NiGeometry::TransformWorldVertices() {
    if (!m_pWorldVertex || !m_pModelData) return;
    if (m_usWorldVertexCount < m_pModelData->m_usVertices) {
        NiFreeArray(m_pWorldVertex);  // the data grew in place
        AllocWorldVertexArray();
    }
    if (!m_bWorldVerticesStale) return;
    if (m_pModelData->m_pVertex) {
        NiTransformPointsBatch(UsableVertexCount(m_pModelData), m_pModelData->m_pVertex,
                               m_pWorldVertex, m_worldRotate, m_worldScale, m_worldTranslate);
    }
    m_bWorldVerticesStale = 0;
}

void NiGeometry::FreeWorldVertexArray() {
    NiFreeArray(m_pWorldVertex);
    m_bWorldVerticesStale = 0;
}

void NiGeometry::AllocWorldNormalArray() {
    if (m_pWorldNormal || !m_pModelData) return;
    m_usWorldNormalCount = m_pModelData->m_usVertices;
    m_pWorldNormal = NiAllocArray<NiVec3>(m_usWorldNormalCount);
    m_bWorldNormalsStale = 1;
}

void NiGeometry::TransformWorldNormals() {
    if (!m_pWorldNormal || !m_pModelData) return;
    if (m_usWorldNormalCount < m_pModelData->m_usVertices) {
        NiFreeArray(m_pWorldNormal);  // the data grew in place
        AllocWorldNormalArray();
    }
    if (!m_bWorldNormalsStale) return;
    // Data without normals leaves the world normals as they are (zero when new).
    if (m_pModelData->m_pNormal) {
        NiTransformNormalsBatch(UsableVertexCount(m_pModelData), m_pModelData->m_pNormal,
                                m_pWorldNormal, m_worldRotate);
    }
    m_bWorldNormalsStale = 0;
}

void NiGeometry::FreeWorldNormalArray() {
    NiFreeArray(m_pWorldNormal);
    m_bWorldNormalsStale = 0;
}

void NiGeometry::UpdateWorldTransform() {
    NiAVObject::UpdateWorldTransform();
    m_bWorldVerticesStale = 1;
    m_bWorldNormalsStale = 1;
}

void NiGeometry::RecomputeWorldBound() {
    if (!m_pModelData) return;
    NiBoundSphere& kBound = m_pModelData->m_bound;
    if (kBound.unset) {
        kBound.ComputeFromPoints(m_pModelData->m_pVertex ? UsableVertexCount(m_pModelData) : 0,
                                 m_pModelData->m_pVertex);
    }
    m_worldBound.SetTransformed(kBound, m_worldRotate, m_worldTranslate, m_worldScale);
}

// ------------------------------------------------------------------------------ baking

void NiGeometry::ApplyTransformToData(const NiMat3& kRotate, const NiVec3& kTranslate,
                                      bool bInLocalFrame) {
    if (!m_pModelData) return;
    NiMat3 kM = kRotate;
    NiVec3 kT = kTranslate;
    if (bInLocalFrame) {
        // A zero local scale has no inverse: nothing is baked.
        if (m_fLocalScale == 0.0f) return;
        const NiMat3& kL = m_localRotate;
        kM = kL.TransposeTimes(kRotate * kL);
        kT = kL.Transpose() *
             (kRotate * m_localTranslate + kTranslate - m_localTranslate) / m_fLocalScale;
    }
    // Normals take the inverse transpose (row vector times the inverse).
    NiMat3 kInverse;
    kM.Inverse(kInverse);
    uint32_t uiCount = UsableVertexCount(m_pModelData);
    if (NiVec3* pkVertex = m_pModelData->m_pVertex) {
        for (uint32_t i = 0; i < uiCount; ++i) pkVertex[i] = kM * pkVertex[i] + kT;
    }
    if (NiVec3* pkNormal = m_pModelData->m_pNormal) {
        for (uint32_t i = 0; i < uiCount; ++i) pkNormal[i] = NiMat3::VectorTimes(pkNormal[i], kInverse);
    }
    if (m_pModelData->m_pVertex) m_pModelData->m_bound.ComputeFromPoints(uiCount, m_pModelData->m_pVertex);
}

// ------------------------------------------------------------------------------ states

void NiGeometry::ApplyPropertyState(NiPropertyState* pkState) {
    NiRef<NiPropertyState> spState = MergePropertyState(pkState, true);
    Assign<NiPropertyState>(m_pPropertyState, spState);
}

void NiGeometry::ApplyEffectState(NiEffectState* pkState) {
    if (!pkState) {
        Assign<NiEffectState>(m_pEffectState, nullptr);
        return;
    }
    NiEffectState* pkShared = NiEffectState::LastShared;
    if (pkShared && pkState->Equals(pkShared)) {
        Assign(m_pEffectState, pkShared);
    } else {
        Assign(m_pEffectState, pkState);
        NiEffectState::LastShared = pkState;
    }
}

void NiGeometry::PrepareForDraw(NiCamera* pkCamera) {
    NiAVObject::PrepareForDraw(pkCamera);
    NiRender* pkRender = RendererOf(pkCamera);
    if (!pkRender) return;
    if (m_pPropertyState && pkRender->GetPropertyState() != m_pPropertyState) {
        pkRender->SetPropertyState(m_pPropertyState);
    }
    pkRender->SetEffectState(m_pEffectState);
}

// ------------------------------------------------------------------------------ renderer side

NiRender* NiGeometry::RendererOf(NiCamera* pkCamera) {
    return pkCamera ? NiCamera::RendererOf(pkCamera) : nullptr;
}

const NiVec3& NiGeometry::CameraLocationOf(NiCamera* pkCamera) {
    return pkCamera ? NiCamera::LocationOf(pkCamera) : NiVec3::Zero;
}

bool NiGeometry::OfferToAccumulator(NiRender* pkRender) {
    return pkRender && pkRender->OfferToAccumulator(this);
}

void NiGeometry::SubmitPlanesAndTransform(NiCamera* pkCamera, NiRender* pkRender) {
    if (!pkCamera || !pkRender) return;
    NiCamera::SubmitClipPlanesOf(pkCamera);
    pkRender->SetModelTransform(m_worldTranslate, m_worldRotate, m_worldScale);
}

void NiGeometry::DrawData(NiRender* pkRender, NiTriShapeData* pkData, const NiBoundSphere& kBound) {
    pkRender->DrawTriShape(pkData, kBound);
}
void NiGeometry::DrawData(NiRender* pkRender, NiTrianglesData* pkData, const NiBoundSphere& kBound) {
    pkRender->DrawTriangles(pkData, kBound);
}
void NiGeometry::DrawData(NiRender* pkRender, NiTriStripData* pkData, const NiBoundSphere& kBound) {
    pkRender->DrawTriStrip(pkData, kBound);
}
void NiGeometry::DrawData(NiRender* pkRender, NiTriStripsData* pkData, const NiBoundSphere& kBound) {
    pkRender->DrawTriStrips(pkData, kBound);
}
void NiGeometry::DrawData(NiRender* pkRender, NiParticlesData* pkData, const NiBoundSphere& kBound) {
    pkRender->DrawParticles(pkData, kBound);
}
void NiGeometry::DrawData(NiRender* pkRender, NiLinesData* pkData, const NiBoundSphere& kBound) {
    pkRender->DrawLines(pkData, kBound);
}

void NiGeometry::ClearControllerFlags() {
    if (NiTimeController* pkFirst = FirstController()) pkFirst->ClearAppliedFlags();
}

void NiGeometry::CountDrawn(uint32_t uiTriangles, uint32_t uiVertices) {
    ++NiDrawnObjects;
    NiDrawnTriangles += uiTriangles;
    NiDrawnVertices += uiVertices;
}

// ------------------------------------------------------------------------------ copy

void NiGeometry::CopyMembers(NiGeometry* pkCopy) {
    NiAVObject::CopyMembers(pkCopy);
    if (m_pModelData) pkCopy->ReplaceModelData(NiCastTo<NiGeometryData>(m_pModelData->CreateCopy()));
}

// ------------------------------------------------------------------------------ stream

void NiGeometry::ReadFromStream(NiStream& kStream) {
    NiAVObject::ReadFromStream(kStream);
    uint32_t uiId = 0;
    kStream.ReadLinkId(uiId);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(NiAVObject::LinkFieldEnd(*pkRecord), uiId);
    }
}

void NiGeometry::ResolveLinks(NiStream& kStream) {
    NiAVObject::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    NiObject* pkObject = kStream.LookupLink(pkRecord->GetLinkId(NiAVObject::LinkFieldEnd(*pkRecord)));
    if (!pkObject) return;
    if (!pkObject->DerivesFrom(ModelDataType())) {
        char acText[160];
        std::snprintf(acText, sizeof(acText), "%s: model data is a %s, not a %s", GetClassName(),
                      pkObject->GetClassName(), ModelDataType()->GetClassName());
        kStream.Fail(NI_STREAM_WRONG_LINK_CLASS, acText);
        return;
    }
    Assign(m_pModelData, static_cast<NiGeometryData*>(pkObject));
}

bool NiGeometry::CollectForWrite(NiStream& kStream) {
    if (!NiAVObject::CollectForWrite(kStream)) return false;
    if (m_pModelData) m_pModelData->CollectForWrite(kStream);
    return true;
}

void NiGeometry::WriteToStream(NiStream& kStream) const {
    NiAVObject::WriteToStream(kStream);
    kStream.WriteLinkId(m_pModelData);
}

// ------------------------------------------------------------------------------ equality, debug

bool NiGeometry::IsEqualTo(const NiObject* pkOther) const {
    if (!NiAVObject::IsEqualTo(pkOther)) return false;
    const NiGeometry* pkShape = NiCastTo<NiGeometry>(pkOther);
    if (!pkShape) return false;
    if (!m_pModelData || !pkShape->m_pModelData) return m_pModelData == pkShape->m_pModelData;
    return m_pModelData->IsEqualTo(pkShape->m_pModelData);
}

void NiGeometry::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAVObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiGeometry"));
}
