// NiLookAtController: the facing rotation, copy with the copy map, record, equality.
#include "engine/animation/NiLookAtController.h"

#include <cmath>
#include <cstring>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"

NI_IMPLEMENT_CLASS(NiLookAtController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiLookAtController)

namespace {

constexpr uint32_t LOOK_AT_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;
// Closer than this (squared distance) the target simply takes the identity rotation.
constexpr float MIN_SQR_DISTANCE = 0.001f;
constexpr float DIRECTION_EPSILON = 0.000001f;
// Within this of a vertical direction the world up axis cannot serve as reference.
constexpr float VERTICAL_LIMIT = 0.999f;

// Set while a look-at object is being compared: an object whose subtree holds this
// controller would otherwise be compared again and again.
thread_local bool t_bComparingLookAt = false;

}  // namespace

NiLookAtController::NiLookAtController() = default;
NiLookAtController::~NiLookAtController() = default;

void NiLookAtController::AdvanceTo(float fTime) {
    if (!m_spLookAt || !IsActive() || fTime == GetLastTime()) return;
    NiAVObject* pkTarget = NiCastTo<NiAVObject>(GetTarget());
    if (!pkTarget) return;

    const NiVec3 kLookAt = m_spLookAt->m_worldTranslate;
    NiMat3 kParentRotate = NiMat3::Identity;
    NiVec3 kPosition = pkTarget->m_localTranslate;
    if (const NiNode* pkParent = pkTarget->GetParent()) {
        kParentRotate = pkParent->m_worldRotate;
        kPosition = (kParentRotate * pkTarget->m_localTranslate) * pkParent->m_worldScale +
                    pkParent->m_worldTranslate;
    }

    NiVec3 kDir = kLookAt - kPosition;
    if (kDir.Dot(kDir) < MIN_SQR_DISTANCE) {
        pkTarget->m_localRotate = NiMat3::Identity;
        return;
    }
    NiVec3 kUp(0.0f, 0.0f, 1.0f);
    const float fLength = kDir.Length();
    if (fLength > DIRECTION_EPSILON) {
        kDir = kDir / fLength;
        // Straight above or straight below: the up axis is parallel to the direction.
        if (std::fabs(kDir.z) > VERTICAL_LIMIT) kUp = NiVec3(0.0f, 1.0f, 0.0f);
    } else {
        kDir = NiVec3(0.0f, 0.0f, 0.0f);
    }
    NiVec3 kU = kUp - kDir * kUp.Dot(kDir);
    if (kU.Length() > DIRECTION_EPSILON) kU.NormalizeInPlace();
    else kU = NiVec3(0.0f, 0.0f, 0.0f);
    if (!GetFlip()) kDir = -kDir;
    const NiVec3 kR = kU.Cross(kDir);

    NiMat3 kWorld;
    switch (GetAxis()) {
        case Y: kWorld = NiMat3(kR, kDir, -kU); break;
        case Z: kWorld = NiMat3(kR, kU, kDir); break;
        default: kWorld = NiMat3(kDir, kU, -kR); break;  // X, and the unused value 3
    }
    pkTarget->m_localRotate = kParentRotate.TransposeTimes(kWorld);
}

bool NiLookAtController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiAVObject>(pkObject) != nullptr;
}

void NiLookAtController::ForEachUnownedLink(
    const std::function<void(const NiObject*)>& kVisit) const {
    if (m_spLookAt) kVisit(m_spLookAt);
}

NiObject* NiLookAtController::CreateCopy() {
    auto* pkCopy = new NiLookAtController;
    CopyMembers(pkCopy);
    pkCopy->m_spLookAt = m_spLookAt;
    return pkCopy;
}

void NiLookAtController::FinishCopy(NiObject* pkCopy) {
    NiTimeController::FinishCopy(pkCopy);
    auto* pkCopyController = NiCastTo<NiLookAtController>(pkCopy);
    if (!pkCopyController || !m_spLookAt) return;
    // A look-at object copied in the same operation is looked at by the copy; otherwise
    // the copy keeps looking at the original, which is part of a live scene.
    if (NiAVObject* pkClone = NiCastTo<NiAVObject>(m_spLookAt->LookupCopy())) {
        pkCopyController->m_spLookAt = pkClone;
    }
}

void NiLookAtController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    uint32_t uiLookAt = 0;
    kStream.ReadLinkId(uiLookAt);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(LOOK_AT_LINK_FIELD, uiLookAt);
    }
}

void NiLookAtController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    // Only the class is checked here: the object is taken in AfterLinks.
    kStream.LookupLinkField<NiAVObject>(LOOK_AT_LINK_FIELD);
}

void NiLookAtController::AfterLinks(NiStream& kStream) {
    NiTimeController::AfterLinks(kStream);
    if (kStream.HasFailed()) return;
    NiObject* pkLookAt = kStream.LookupLinkField<NiAVObject>(LOOK_AT_LINK_FIELD);
    // An object that holds this controller (it is the target or one of its ancestors, for
    // one) would close a reference loop: the link is dropped, the rest of the file stays.
    if (kStream.HoldsThroughLinks(&pkLookAt, 1, this)) {
        NiOutputDebugString(
            "NiLookAtController: look-at link dropped: the object holds the controller\n");
        return;
    }
    m_spLookAt = static_cast<NiAVObject*>(pkLookAt);
}

bool NiLookAtController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spLookAt) m_spLookAt->CollectForWrite(kStream);
    return true;
}

void NiLookAtController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteLinkId(m_spLookAt);
}

bool NiLookAtController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkController = NiCastTo<NiLookAtController>(pkOther);
    if (!pkController) return false;
    const NiAVObject* pkA = m_spLookAt;
    const NiAVObject* pkB = pkController->m_spLookAt;
    if (!pkA || !pkB) return !pkA && !pkB;
    if (t_bComparingLookAt) {
        // Inside the comparison of a look-at object: names only.
        const char* pcA = pkA->GetNameText();
        const char* pcB = pkB->GetNameText();
        return (!pcA || !pcB) ? (!pcA && !pcB) : std::strcmp(pcA, pcB) == 0;
    }
    t_bComparingLookAt = true;
    const bool bEqual = pkA->IsEqualTo(pkB);
    t_bComparingLookAt = false;
    return bEqual;
}

void NiLookAtController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiLookAtController"));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pkLookAt", m_spLookAt.Get()));
    NiAppendDebugLine(kLines, NiDebugLineBool("flip", GetFlip()));
    NiAppendDebugLine(kLines, NiDebugLineUShort("axis", GetAxis()));
}
