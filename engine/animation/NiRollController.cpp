// NiRollController: a roll about the local Z axis from float keys, accumulated on the
// target's rotation at every update with a new time.
#include "engine/animation/NiRollController.h"

#include "engine/core/NiAVObject.h"

NI_IMPLEMENT_CLASS(NiRollController, NiFloatController)
NI_IMPLEMENT_CONCRETE_LOADER(NiRollController)

NiRollController::NiRollController() = default;
NiRollController::~NiRollController() = default;

void NiRollController::AdvanceTo(float fTime) {
    NiAVObject* pkObject = NiCastTo<NiAVObject>(GetTarget());
    if (!pkObject) return;
    float fRoll = 0.0f;
    if (!EvaluateAt(fTime, fRoll)) return;
    NiMat3 kRoll;
    kRoll.MakeZRotation(-fRoll);
    pkObject->m_localRotate = pkObject->m_localRotate * kRoll;
}

bool NiRollController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiAVObject>(pkObject) != nullptr;
}

NiObject* NiRollController::CreateCopy() {
    auto* pkCopy = new NiRollController;
    CopyMembers(pkCopy);
    return pkCopy;
}
