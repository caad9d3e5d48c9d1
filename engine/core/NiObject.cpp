// NiObject: type record, copy protocol, stream hooks, equality and debug lines of the root.
#include "engine/core/NiObject.h"

#include <cstring>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiLoadArena.h"
#include "engine/core/NiStream.h"

constinit const NiTypeRecord NiObject::ms_kTypeRecord("NiObject", nullptr);

NI_IMPLEMENT_ABSTRACT_LOADER(NiObject)

const NiTypeRecord* NiObject::GetTypeRecord() const { return &ms_kTypeRecord; }

void* NiObject::operator new(std::size_t uiBytes) { return ::operator new(uiBytes); }

void* NiObject::operator new(std::size_t uiBytes, const std::nothrow_t& kTag) noexcept {
    return ::operator new(uiBytes, kTag);
}

void* NiObject::operator new(std::size_t uiBytes, NiLoadArena* pkArena) {
    if (pkArena) {
        if (void* pvObject = pkArena->Allocate(uiBytes, ARENA_ALIGN)) return pvObject;
    }
    return ::operator new(uiBytes);
}

void NiObject::operator delete(void* pvObject, std::size_t) noexcept {
    if (!NiLoadArena::Free(pvObject)) ::operator delete(pvObject);
}

void NiObject::operator delete(void* pvObject, NiLoadArena*) noexcept {
    if (!NiLoadArena::Free(pvObject)) ::operator delete(pvObject);
}

NiObject* NiObject::MakeCopy() {
    NiObject* pkCopy = CreateCopy();
    if (pkCopy) FinishCopy(pkCopy);
    ReleaseCopyMap();
    return pkCopy;
}

NiObject* NiObject::CreateCopy() { return this; }

void NiObject::FinishCopy(NiObject*) {}

void NiObject::ReleaseCopyMap() {}

NiObject* NiObject::LookupCopy() const { return nullptr; }

NiObject* NiObject::CopyOnce() {
    if (NiObject* pkCopy = LookupCopy()) return pkCopy;
    return CreateCopy();
}

void NiObject::CopyMembers(NiObject*) const {}

void NiObject::ReadFromStream(NiStream& kStream) {
    uint32_t uiLinkId = 0;
    if (!kStream.ReadLinkId(uiLinkId)) return;
    if (!kStream.InsertLink(uiLinkId, this)) return;
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) pkRecord->SetLinkId(0, uiLinkId);
}

void NiObject::ResolveLinks(NiStream&) {}

void NiObject::AfterLinks(NiStream&) {}

bool NiObject::CollectForWrite(NiStream& kStream) { return kStream.RegisterObjectForWrite(this); }

void NiObject::WriteToStream(NiStream& kStream) const {
    kStream.WriteString(GetClassName());
    kStream.WriteLinkId(this);
}

bool NiObject::IsEqualTo(const NiObject* pkOther) const {
    return pkOther && std::strcmp(GetClassName(), pkOther->GetClassName()) == 0;
}

void NiObject::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiObject"));
    NiAppendDebugLine(kLines, NiDebugLinePointer("this", this));
    NiAppendDebugLine(kLines, NiDebugLineInt("m_iRefCount", m_iRefCount));
}
