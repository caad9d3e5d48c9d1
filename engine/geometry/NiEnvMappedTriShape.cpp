// NiEnvMappedTriShape: environment-map texture coordinates from the camera position,
// drawing, copy and linking.
#include "engine/geometry/NiEnvMappedTriShape.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiEnvMappedTriShape, NiTriShape)
NI_IMPLEMENT_CONCRETE_LOADER(NiEnvMappedTriShape)

namespace {
constexpr float MIN_VIEW_LENGTH = 1e-6f;
}  // namespace

NiEnvMappedTriShape::NiEnvMappedTriShape(NiTriShapeData* pkData) : NiTriShape(pkData) {
    AllocWorldNormalArray();
}

void NiEnvMappedTriShape::ComputeEnvMapCoordinates(const NiVec3& kCameraLocation) {
    NiGeometryData* pkData = m_pModelData;
    if (!pkData) return;
    NiVec3 kD = kCameraLocation - m_worldBound.centre;
    float fLength = kD.Length();
    kD = fLength > MIN_VIEW_LENGTH ? kD / fLength : NiVec3::Zero;
    TransformWorldNormals();
    if (!m_pWorldNormal) return;
    // Data without texture coordinates has no set 0 to write into.
    NiVec2* pkSet = pkData->TexCoordSet(0);
    if (!pkSet) return;
    const uint32_t uiCount = GetWorldNormalCount();  // m_usVertices once brought up to date
    for (uint32_t i = 0; i < uiCount; ++i) {
        const NiVec3& kN = m_pWorldNormal[i];
        float fK = 2.0f * kN.Dot(kD);
        NiVec3 kR = kD - kN * fK;
        pkSet[i].y = (kR.y + 1.0f) * 0.5f;
        pkSet[i].x = kR.x >= 0.0f ? (1.0f - kR.z) * 0.25f : (kR.z + 3.0f) * 0.25f;
    }
    pkData->MarkChanged();
}

void NiEnvMappedTriShape::DrawSelf(NiCamera* pkCamera) {
    NiRender* pkRender = RendererOf(pkCamera);
    NiTriShapeData* pkData = ShapeData();
    if (!pkRender || !pkData) return;
    if (OfferToAccumulator(pkRender)) return;
    ComputeEnvMapCoordinates(CameraLocationOf(pkCamera));
    SubmitPlanesAndTransform(pkCamera, pkRender);
    DrawData(pkRender, pkData, m_worldBound);
    CountDrawn(pkData->m_usTriangles, pkData->m_usVertices);
}

NiObject* NiEnvMappedTriShape::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiEnvMappedTriShape* pkCopy = new NiEnvMappedTriShape;
    CopyMembers(pkCopy);
    pkCopy->AllocWorldNormalArray();
    return pkCopy;
}

void NiEnvMappedTriShape::ResolveLinks(NiStream& kStream) {
    NiTriShape::ResolveLinks(kStream);
    AllocWorldNormalArray();
}

void NiEnvMappedTriShape::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriShape::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiEnvMappedTriShape"));
}
