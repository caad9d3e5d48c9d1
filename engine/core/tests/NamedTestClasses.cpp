// Small concrete classes for the named-object and controller tests.
#include "engine/core/tests/NamedTestClasses.h"

#include "engine/core/NiCoreRegistration.h"

int NetTestObject::s_iLive = 0;
int NetTestController::s_iLive = 0;
int NetTestController::s_iClearCalls = 0;

NI_IMPLEMENT_CLASS(NetTestObject, NiObjectNET)
NI_IMPLEMENT_CONCRETE_LOADER(NetTestObject)
NI_IMPLEMENT_CLASS(NetTestController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NetTestController)
NI_IMPLEMENT_CLASS(NetTestUncopiedController, NetTestController)

bool NetTestUncopiedController::RegisterLoader() { return false; }

void RegisterNamedTestClasses() {
    NiRegisterCoreClasses();
    NetTestObject::RegisterLoader();
    NetTestController::RegisterLoader();
}

NiObject* NetTestObject::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NetTestObject* pkCopy = new NetTestObject;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NetTestObject::CopyMembers(NetTestObject* pkCopy) {
    NiObjectNET::CopyMembers(pkCopy);
    pkCopy->m_iValue = m_iValue;
    if (m_spHeld) pkCopy->m_spHeld = NiCastTo<NetTestObject>(m_spHeld->CopyOnce());
    for (const NiRef<NetTestObject>& rspMember : m_kMembers) {
        pkCopy->m_kMembers.emplace_back(NiCastTo<NetTestObject>(rspMember->CopyOnce()));
    }
}

void NetTestObject::FinishCopy(NiObject* pkCopy) {
    NiObjectNET::FinishCopy(pkCopy);
    NetTestObject* pkObjectCopy = static_cast<NetTestObject*>(pkCopy);
    if (m_spHeld) m_spHeld->FinishCopy(pkObjectCopy->m_spHeld);
    for (std::size_t i = 0; i < m_kMembers.size(); ++i) {
        m_kMembers[i]->FinishCopy(pkObjectCopy->m_kMembers[i]);
    }
}

void NetTestObject::ReleaseCopyMap() {
    NiObjectNET::ReleaseCopyMap();
    if (m_spHeld) m_spHeld->ReleaseCopyMap();
    for (const NiRef<NetTestObject>& rspMember : m_kMembers) rspMember->ReleaseCopyMap();
}

void NetTestObject::ForEachSubtreeMember(const std::function<void(NiObjectNET*)>& kVisit) {
    NiObjectNET::ForEachSubtreeMember(kVisit);
    for (const NiRef<NetTestObject>& rspMember : m_kMembers) kVisit(rspMember);
}

void NetTestObject::ReadFromStream(NiStream& kStream) {
    NiObjectNET::ReadFromStream(kStream);
    kStream.ReadInt32(m_iValue);
    uint32_t uiHeld = 0;
    kStream.ReadLinkId(uiHeld);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(NiObjectNET::LINK_FIELD_COUNT, uiHeld);
    }
}

void NetTestObject::ResolveLinks(NiStream& kStream) {
    NiObjectNET::ResolveLinks(kStream);
    m_spHeld = kStream.LookupLinkField<NetTestObject>(NiObjectNET::LINK_FIELD_COUNT);
}

bool NetTestObject::CollectForWrite(NiStream& kStream) {
    if (!NiObjectNET::CollectForWrite(kStream)) return false;
    if (m_spHeld) m_spHeld->CollectForWrite(kStream);
    return true;
}

void NetTestObject::WriteToStream(NiStream& kStream) const {
    NiObjectNET::WriteToStream(kStream);
    kStream.WriteInt32(m_iValue);
    kStream.WriteLinkId(m_spHeld);
}

bool NetTestObject::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObjectNET::IsEqualTo(pkOther)) return false;
    const NetTestObject* pkObject = static_cast<const NetTestObject*>(pkOther);
    if (m_iValue != pkObject->m_iValue) return false;
    if (!m_spHeld || !pkObject->m_spHeld) return !m_spHeld && !pkObject->m_spHeld;
    return m_spHeld->IsEqualTo(pkObject->m_spHeld);
}

NiObject* NetTestController::CreateCopy() {
    NetTestController* pkCopy = new NetTestController;
    CopyMembers(pkCopy);
    pkCopy->m_uiTag = m_uiTag;
    return pkCopy;
}

void NetTestController::FinishCopy(NiObject* pkCopy) {
    NiTimeController::FinishCopy(pkCopy);
    m_pkFinishedWith = pkCopy;
}

void NetTestController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    kStream.ReadUInt32(m_uiTag);
}

void NetTestController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiTag);
}

bool NetTestController::IsEqualTo(const NiObject* pkOther) const {
    return NiTimeController::IsEqualTo(pkOther) &&
           m_uiTag == static_cast<const NetTestController*>(pkOther)->m_uiTag;
}
