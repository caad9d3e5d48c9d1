// NiBillboardNode: the camera-facing turn for each mode, the re-centred bound, copy,
// equality, debug lines.
#include "engine/core/NiBillboardNode.h"

#include <cmath>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDebugLineEnum.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiBillboardNode, NiNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiBillboardNode)

namespace {
const char* const s_apcModeNames[] = {"ALWAYS_FACE_CAMERA", "ROTATE_ABOUT_UP", "RIGID_FACE_CAMERA"};
// Below these lengths the camera data gives no direction to turn to.
constexpr float MIN_SCREEN_UP = 1e-6f;
constexpr float MIN_HORIZONTAL = 1e-12f;
}  // namespace

NiBillboardNode::NiBillboardNode() { SetMode(ROTATE_ABOUT_UP); }

void NiBillboardNode::UpdateDownward(float fTime) {
    m_fLastUpdateTime = fTime;
    NiNode::UpdateDownward(fTime);
    RecomputeWorldBound();
}

void NiBillboardNode::RecomputeWorldBound() {
    if (GetUsedChildCount() == 0) return;
    m_worldBound.radius += (m_worldBound.centre - m_worldTranslate).Length();
    m_worldBound.centre = m_worldTranslate;
}

void NiBillboardNode::PrepareForDraw(NiCamera* pkCamera) {
    NiAVObject::PrepareForDraw(pkCamera);
    FaceCamera(pkCamera);
}

void NiBillboardNode::FaceCamera(NiCamera* pkCamera) {
    // The node's world transform before turning.
    NiMat3 kR0 = m_localRotate;
    NiVec3 kT = m_localTranslate;
    float fS = m_fLocalScale;
    if (const NiAVObject* pkParent = m_pkParent) {
        kR0 = pkParent->m_worldRotate * m_localRotate;
        kT = pkParent->m_worldTranslate + pkParent->m_worldRotate * m_localTranslate * pkParent->m_worldScale;
        fS = pkParent->m_worldScale * m_fLocalScale;
    }

    // The camera's frame: view direction, up and right are the columns of its world
    // rotation, a proper rotation (right = direction x up).
    NiMat3 kR0T = kR0.Transpose();
    NiVec3 kD = kR0T * NiCamera::DirectionOf(pkCamera);
    NiVec3 kU = kR0T * NiCamera::UpOf(pkCamera);
    NiVec3 kRt = kR0T * NiCamera::RightOf(pkCamera);

    NiMat3 kB = NiMat3::Identity;
    switch (GetMode()) {
        case ALWAYS_FACE_CAMERA: {
            float fK = std::sqrt(kRt.y * kRt.y + kU.y * kU.y);
            if (fK <= MIN_SCREEN_UP) break;
            float fP = kU.y / fK;
            float fQ = -kRt.y / fK;
            kB.SetColumn(0, kRt * fP + kU * fQ);
            kB.SetColumn(1, kU * fP - kRt * fQ);
            kB.SetColumn(2, -kD);
            break;
        }
        case ROTATE_ABOUT_UP: {
            if (fS == 0.0f || !std::isfinite(fS)) break;
            NiVec3 kW = kR0T * (NiCamera::LocationOf(pkCamera) - kT) / fS;
            float fLength = std::sqrt(kW.x * kW.x + kW.z * kW.z);
            if (!(fLength >= MIN_HORIZONTAL)) break;
            float fA = kW.x / fLength;
            float fC = kW.z / fLength;
            kB.SetRow(0, NiVec3(fC, 0.0f, fA));
            kB.SetRow(1, NiVec3(0.0f, 1.0f, 0.0f));
            kB.SetRow(2, NiVec3(-fA, 0.0f, fC));
            break;
        }
        case RIGID_FACE_CAMERA:
            // Right, up and the reversed view direction: a proper rotation whose X and Y
            // axes follow the camera's, with +Z pointing back at the camera.
            kB.SetColumn(0, kRt);
            kB.SetColumn(1, kU);
            kB.SetColumn(2, -kD);
            break;
        default:
            break;
    }

    m_worldRotate = kR0 * kB;
    m_worldTranslate = kT;
    m_worldScale = fS;
    for (uint32_t i = 0; i < GetChildCount(); ++i) {
        if (NiAVObject* pkChild = GetChildAt(i)) pkChild->UpdateDownward(m_fLastUpdateTime);
    }
}

NiObject* NiBillboardNode::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiBillboardNode* pkCopy = new NiBillboardNode;
    CopyInto(pkCopy);
    return pkCopy;
}

bool NiBillboardNode::IsEqualTo(const NiObject* pkOther) const {
    if (!NiNode::IsEqualTo(pkOther)) return false;
    const NiBillboardNode* pkBillboard = NiCastTo<NiBillboardNode>(pkOther);
    return pkBillboard && GetMode() == pkBillboard->GetMode();
}

void NiBillboardNode::AppendDebugStrings(NiDebugLines& kLines) const {
    NiNode::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiBillboardNode"));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_eMode", GetMode(), s_apcModeNames));
}
