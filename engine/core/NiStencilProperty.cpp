// NiStencilProperty: default, record, copy, equality, debug lines.
#include "engine/core/NiStencilProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDebugLineEnum.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiStencilProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiStencilProperty)

namespace {
const char* const s_apcTestNames[] = {"TEST_NEVER",   "TEST_LESS",         "TEST_EQUAL",
                                      "TEST_LESSEQUAL", "TEST_GREATER",    "TEST_NOTEQUAL",
                                      "TEST_GREATEREQUAL", "TEST_ALWAYS"};
const char* const s_apcActionNames[] = {"ACTION_KEEP",      "ACTION_ZERO",      "ACTION_REPLACE",
                                        "ACTION_INCREMENT", "ACTION_DECREMENT", "ACTION_INVERT"};
}  // namespace

NiStencilProperty::NiStencilProperty() = default;

NiRef<NiStencilProperty> NiStencilProperty::GetDefault() {
    static NiRef<NiStencilProperty> s_spDefault(new NiStencilProperty);
    return s_spDefault;
}

NiProperty* NiStencilProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiStencilProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiStencilProperty* pkCopy = new NiStencilProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiStencilProperty::CopyMembers(NiStencilProperty* pkCopy) {
    NiProperty::CopyMembers(pkCopy);
    pkCopy->m_bEnable = m_bEnable;
    pkCopy->m_eTest = m_eTest;
    pkCopy->m_uiRef = m_uiRef;
    pkCopy->m_uiMask = m_uiMask;
    pkCopy->m_eFailAct = m_eFailAct;
    pkCopy->m_eZFailAct = m_eZFailAct;
    pkCopy->m_ePassAct = m_ePassAct;
}

void NiStencilProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    uint32_t auiValues[6] = {};
    kStream.ReadUInt8(m_bEnable);
    kStream.ReadUInt32Array(auiValues, 6);
    m_eTest = static_cast<TestFunc>(auiValues[0]);
    m_uiRef = auiValues[1];
    m_uiMask = auiValues[2];
    m_eFailAct = static_cast<Action>(auiValues[3]);
    m_eZFailAct = static_cast<Action>(auiValues[4]);
    m_ePassAct = static_cast<Action>(auiValues[5]);
}

void NiStencilProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    kStream.WriteUInt8(m_bEnable);
    kStream.WriteUInt32(m_eTest);
    kStream.WriteUInt32(m_uiRef);
    kStream.WriteUInt32(m_uiMask);
    kStream.WriteUInt32(m_eFailAct);
    kStream.WriteUInt32(m_eZFailAct);
    kStream.WriteUInt32(m_ePassAct);
}

bool NiStencilProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiStencilProperty* pkS = NiCastTo<NiStencilProperty>(pkOther);
    return pkS && pkS->m_bEnable == m_bEnable && pkS->m_eTest == m_eTest &&
           pkS->m_uiRef == m_uiRef && pkS->m_uiMask == m_uiMask &&
           pkS->m_eFailAct == m_eFailAct && pkS->m_eZFailAct == m_eZFailAct &&
           pkS->m_ePassAct == m_ePassAct;
}

void NiStencilProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiStencilProperty"));
    NiAppendDebugLine(kLines, NiDebugLineUChar("m_bEnable", m_bEnable));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiRef", m_uiRef));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiMask", m_uiMask));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_eTest", m_eTest, s_apcTestNames));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_eFailAct", m_eFailAct, s_apcActionNames));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_eZFailAct", m_eZFailAct, s_apcActionNames));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_ePassAct", m_ePassAct, s_apcActionNames));
}
