// Registration of the engine_surface classes.
#include "engine/surface/NiSurfaceRegistration.h"

#include "engine/animation/NiAnimationRegistration.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/surface/NiBezierCylinder.h"
#include "engine/surface/NiBezierMesh.h"
#include "engine/surface/NiBezierPatch.h"
#include "engine/surface/NiBezierRectangle.h"
#include "engine/surface/NiBezierSkinController.h"
#include "engine/surface/NiBezierTriangle.h"

namespace {

// The morpher writes a Bezier mesh's shared control points, then the mesh follows.
NiVec3* MeshPoints(NiObjectNET* pkTarget, uint32_t& ruiCount) {
    auto* pkMesh = NiCastTo<NiBezierMesh>(pkTarget);
    ruiCount = pkMesh ? pkMesh->GetCtrlPointCount() : 0;
    return pkMesh ? pkMesh->GetCtrlPoints() : nullptr;
}

void MeshChanged(NiObjectNET* pkTarget) {
    if (auto* pkMesh = NiCastTo<NiBezierMesh>(pkTarget)) pkMesh->ControlPointsChanged();
}

}  // namespace

void NiRegisterSurfaceClasses() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    NiRegisterAnimationClasses();

    NiBezierMesh::RegisterLoader();
    NiBezierPatch::RegisterLoader();
    NiBezierTriangle::RegisterLoader();
    NiBezierTriangle2::RegisterLoader();
    NiBezierTriangle3::RegisterLoader();
    NiBezierTriangle4::RegisterLoader();
    NiBezierRectangle::RegisterLoader();
    NiBezierRectangle2::RegisterLoader();
    NiBezierRectangle3::RegisterLoader();
    NiBezierCylinder::RegisterLoader();
    NiBezierSkinController::RegisterLoader();

    NiMorpherController::ControlPointHooks kHooks;
    kHooks.pfnPoints = &MeshPoints;
    kHooks.pfnChanged = &MeshChanged;
    NiMorpherController::SetControlPointHooks(kHooks);
}
