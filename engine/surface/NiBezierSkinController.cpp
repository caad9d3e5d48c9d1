// NiBezierSkinController: bone skinning of a Bezier mesh's control points.
#include "engine/surface/NiBezierSkinController.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/surface/NiBezierMesh.h"

NI_IMPLEMENT_CLASS(NiBezierSkinController, NiSkinController)
NI_IMPLEMENT_CONCRETE_LOADER(NiBezierSkinController)

void NiBezierSkinController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime()) return;
    ComputeLocalTime(fTime);  // records the time; the skin uses no key time
    auto* pkMesh = NiCastTo<NiBezierMesh>(GetTarget());
    if (!pkMesh || !pkMesh->GetCtrlPoints()) return;
    DeformVertices(pkMesh->GetCtrlPoints());
    pkMesh->ControlPointsChanged();
}

bool NiBezierSkinController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiBezierMesh>(pkObject) != nullptr;
}

uint16_t NiBezierSkinController::TargetVertexCount() const {
    const auto* pkMesh = NiCastTo<NiBezierMesh>(GetTarget());
    return pkMesh ? pkMesh->GetCtrlPointCount() : 0;
}
