// Small engine classes for the object-model and stream tests.
#include "engine/core/tests/CoreTestClasses.h"

#include <cstring>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiDebugLine.h"

int CoreTestItem::s_iLive = 0;
int CoreTestData::s_iLive = 0;

NI_IMPLEMENT_CLASS(CoreTestItem, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(CoreTestItem)
NI_IMPLEMENT_CLASS(CoreTestData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(CoreTestData)
NI_IMPLEMENT_CLASS(CoreTestAbstract, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(CoreTestAbstract)

void RegisterCoreTestClasses() {
    NiRegisterCoreClasses();
    CoreTestItem::RegisterLoader();
    CoreTestData::RegisterLoader();
    CoreTestAbstract::RegisterLoader();
}

CoreTestItem::~CoreTestItem() {
    delete[] m_pcText;
    --s_iLive;
}

void CoreTestItem::SetText(const char* pcText) {
    delete[] m_pcText;
    m_pcText = nullptr;
    if (pcText) {
        m_pcText = new char[std::strlen(pcText) + 1];
        std::strcpy(m_pcText, pcText);
    }
}

NiObject* CoreTestItem::CreateCopy() {
    CoreTestItem* pkCopy = new CoreTestItem;
    m_pkCopy = pkCopy;
    CopyMembers(pkCopy);
    return pkCopy;
}

void CoreTestItem::CopyMembers(CoreTestItem* pkCopy) const {
    NiObject::CopyMembers(pkCopy);
    pkCopy->m_iValue = m_iValue;
    pkCopy->m_fValue = m_fValue;
    pkCopy->SetText(m_pcText);
    if (m_spChild) pkCopy->m_spChild = m_spChild->CopyOnce();
}

void CoreTestItem::FinishCopy(NiObject* pkCopy) {
    CoreTestItem* pkItemCopy = static_cast<CoreTestItem*>(pkCopy);
    if (m_pkTarget) {
        NiObject* pkTargetCopy = m_pkTarget->LookupCopy();
        pkItemCopy->m_pkTarget = pkTargetCopy ? static_cast<CoreTestItem*>(pkTargetCopy) : m_pkTarget;
    }
    if (m_spChild && pkItemCopy->m_spChild) m_spChild->FinishCopy(pkItemCopy->m_spChild);
}

void CoreTestItem::ReleaseCopyMap() {
    m_pkCopy = nullptr;
    if (m_spChild) m_spChild->ReleaseCopyMap();
}

void CoreTestItem::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    kStream.ReadInt32(m_iValue);
    kStream.ReadFloat(m_fValue);
    kStream.ReadString(m_pcText);
    kStream.ReadLinkIdToRecord();
    kStream.ReadLinkIdToRecord();
}

void CoreTestItem::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    m_spChild = kStream.LookupLinkField<NiObject>(1);
    m_pkTarget = kStream.LookupLinkField<CoreTestItem>(2);
}

void CoreTestItem::AfterLinks(NiStream& kStream) {
    NiObject::AfterLinks(kStream);
    ++m_iAfterLinksCalls;
}

bool CoreTestItem::CollectForWrite(NiStream& kStream) {
    if (!NiObject::CollectForWrite(kStream)) return false;
    if (m_spChild) m_spChild->CollectForWrite(kStream);
    return true;
}

void CoreTestItem::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteInt32(m_iValue);
    kStream.WriteFloat(m_fValue);
    kStream.WriteString(m_pcText);
    kStream.WriteLinkId(m_spChild);
    kStream.WriteLinkId(m_pkTarget);
}

bool CoreTestItem::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const CoreTestItem* pkItem = static_cast<const CoreTestItem*>(pkOther);
    if (m_iValue != pkItem->m_iValue || m_fValue != pkItem->m_fValue) return false;
    if ((m_pcText == nullptr) != (pkItem->m_pcText == nullptr)) return false;
    if (m_pcText && std::strcmp(m_pcText, pkItem->m_pcText) != 0) return false;
    if ((m_spChild.Get() == nullptr) != (pkItem->m_spChild.Get() == nullptr)) return false;
    if (m_spChild && !m_spChild->IsEqualTo(pkItem->m_spChild)) return false;
    return (m_pkTarget == nullptr) == (pkItem->m_pkTarget == nullptr);
}

void CoreTestItem::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("CoreTestItem"));
    NiAppendDebugLine(kLines, NiDebugLineInt("m_iValue", m_iValue));
    NiAppendDebugLine(kLines, NiDebugLineString("m_pcText", m_pcText));
}

void CoreTestData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    uint32_t uiCount = 0;
    kStream.ReadUInt32(uiCount);
    if (!kStream.CheckCount(uiCount, 1, "byte count")) return;
    m_kBytes.resize(uiCount);
    kStream.ReadBytes(m_kBytes.data(), uiCount);
}

void CoreTestData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteUInt32(static_cast<uint32_t>(m_kBytes.size()));
    kStream.WriteBytes(m_kBytes.data(), static_cast<uint32_t>(m_kBytes.size()));
}

bool CoreTestData::IsEqualTo(const NiObject* pkOther) const {
    return NiObject::IsEqualTo(pkOther) &&
           m_kBytes == static_cast<const CoreTestData*>(pkOther)->m_kBytes;
}
