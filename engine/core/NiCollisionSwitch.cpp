// NiCollisionSwitch: collision and pick gating, copy, equality, debug lines.
#include "engine/core/NiCollisionSwitch.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiPickQuery.h"

NI_IMPLEMENT_CLASS(NiCollisionSwitch, NiNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiCollisionSwitch)

NiCollisionSwitch::NiCollisionSwitch() { SetPropagate(true); }

bool NiCollisionSwitch::TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    return GetPropagate() && NiNode::TestCollisionTree(fTime, kSideA, kSideB);
}

int NiCollisionSwitch::FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    return GetPropagate() ? NiNode::FindCollisionsTree(fTime, kSideA, kSideB) : 0;
}

bool NiCollisionSwitch::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) {
    if (kQuery.skipAppCulled && GetAppCulledFlag()) return false;
    return GetPropagate() && NiNode::PickWithRay(kOrigin, kDirection, kQuery);
}

NiObject* NiCollisionSwitch::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiCollisionSwitch* pkCopy = new NiCollisionSwitch;
    CopyInto(pkCopy);
    return pkCopy;
}

bool NiCollisionSwitch::IsEqualTo(const NiObject* pkOther) const {
    if (!NiNode::IsEqualTo(pkOther)) return false;
    const NiCollisionSwitch* pkSwitch = NiCastTo<NiCollisionSwitch>(pkOther);
    return pkSwitch && GetPropagate() == pkSwitch->GetPropagate();
}

void NiCollisionSwitch::AppendDebugStrings(NiDebugLines& kLines) const {
    NiNode::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiCollisionSwitch"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bPropagate", GetPropagate()));
}
