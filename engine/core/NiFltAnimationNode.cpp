// NiFltAnimationNode: child chosen from the time, drawing, copy, record, equality, debug
// lines.
#include "engine/core/NiFltAnimationNode.h"

#include <cmath>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiFltAnimationNode, NiSwitchNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiFltAnimationNode)

NiFltAnimationNode::NiFltAnimationNode() = default;

void NiFltAnimationNode::SelectChildFromTime(double dTime) {
    uint32_t uiSlots = GetChildCount();
    // Written as a negation so that a NaN period changes nothing either.
    if (uiSlots == 0 || !(m_dPeriod > 0.0)) return;
    double dPhase = std::fmod(dTime, m_dPeriod);
    if (dPhase < 0.0) dPhase += m_dPeriod;
    double dValue;
    if (GetBounce()) {
        if (dPhase > 0.5 * m_dPeriod) dPhase = m_dPeriod - dPhase;
        dValue = 2.0 * uiSlots * dPhase;
    } else {
        dValue = uiSlots * dPhase;
    }
    double dIndex = dValue / m_dPeriod;
    // A non-finite time gives a NaN phase: no child is chosen.
    if (!(dIndex >= 0.0)) {
        m_iIndex = -1;
        return;
    }
    uint32_t uiIndex = dIndex >= uiSlots ? uiSlots - 1 : static_cast<uint32_t>(dIndex);
    m_iIndex = static_cast<int32_t>(uiIndex);
}

void NiFltAnimationNode::DrawSelf(NiCamera* pkCamera) {
    SelectChildFromTime(m_fLastUpdateTime);
    NiSwitchNode::DrawSelf(pkCamera);
    m_iIndex = -1;
}

NiObject* NiFltAnimationNode::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiFltAnimationNode* pkCopy = new NiFltAnimationNode;
    CopySwitchMembers(pkCopy);
    pkCopy->m_dPeriod = m_dPeriod;
    return pkCopy;
}

void NiFltAnimationNode::ReadFromStream(NiStream& kStream) {
    NiSwitchNode::ReadFromStream(kStream);
    kStream.ReadDouble(m_dPeriod);
}

void NiFltAnimationNode::WriteToStream(NiStream& kStream) const {
    NiSwitchNode::WriteToStream(kStream);
    kStream.WriteDouble(m_dPeriod);
}

bool NiFltAnimationNode::IsEqualTo(const NiObject* pkOther) const {
    if (!NiSwitchNode::IsEqualTo(pkOther)) return false;
    const NiFltAnimationNode* pkFlt = NiCastTo<NiFltAnimationNode>(pkOther);
    return pkFlt && m_dPeriod == pkFlt->m_dPeriod && GetBounce() == pkFlt->GetBounce();
}

void NiFltAnimationNode::AppendDebugStrings(NiDebugLines& kLines) const {
    NiSwitchNode::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiFltAnimationNode"));
    NiAppendDebugLine(kLines, NiDebugLineDouble("m_dPeriod", m_dPeriod));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bBounce", GetBounce()));
}
