// NiTriShapeSkinController: bound updates, deferred deformation and registration.
#include "engine/geometry/NiTriShapeSkinController.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiGeometry.h"
#include "engine/geometry/NiTriShape.h"

NI_IMPLEMENT_CLASS(NiTriShapeSkinController, NiSkinController)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriShapeSkinController)

NiGeometry* NiTriShapeSkinController::TargetShape() const {
    return NiCastTo<NiGeometry>(static_cast<NiObject*>(GetTarget()));
}

NiGeometryData* NiTriShapeSkinController::DeformedData() const {
    NiGeometry* pkShape = TargetShape();
    return pkShape ? pkShape->ModelData() : nullptr;
}

uint16_t NiTriShapeSkinController::TargetVertexCount() const {
    NiGeometry* pkShape = TargetShape();
    NiGeometryData* pkData = pkShape ? pkShape->ModelData() : nullptr;
    return pkData ? pkData->m_usVertices : 0;
}

void NiTriShapeSkinController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime() || !AcceptsTarget(GetTarget())) return;
    // The skin keeps no key times: the time only says whether the bones may have moved.
    ComputeLocalTime(fTime);
    NiGeometryData* pkData = DeformedData();
    if (!pkData) return;
    NiBoundSphere kBound;
    if (ComputeSkinBound(kBound)) pkData->m_bound = kBound;
    m_bDeformPending = 1;
}

void NiTriShapeSkinController::ApplyResult() {
    // Only an accepted target has vertex arrays of the size the records index.
    if (!NeedsDeform() || !AcceptsTarget(GetTarget())) return;
    NiGeometry* pkShape = TargetShape();
    NiGeometryData* pkData = DeformedData();
    NiVec3* pkVertices = pkShape ? pkShape->VertexArray() : nullptr;
    if (!pkData || !pkVertices) return;
    DeformVertices(pkVertices);
    if (((GetFlags() >> REBUILD_NORMALS_BIT) & 1) && pkShape->NormalArray()) {
        pkShape->RebuildNormals();
    }
    pkData->MarkChanged();
}

void NiTriShapeSkinController::ClearAppliedFlags() {
    NiTimeController::ClearAppliedFlags();
    m_bDeformPending = 0;
}

bool NiTriShapeSkinController::AcceptsTarget(NiObjectNET* pkObject) {
    return pkObject && pkObject->DerivesFrom(&NiTriShape::ms_kTypeRecord);
}

bool NiTriShapeSkinController::CollectForWrite(NiStream& kStream) {
    return NiTimeController::CollectForWrite(kStream);
}
