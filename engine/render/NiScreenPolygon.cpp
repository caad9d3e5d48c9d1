// NiScreenPolygon: arrays, property state, drawing through the renderer and the record.
#include "engine/render/NiScreenPolygon.h"

#include <algorithm>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiRender.h"

NI_IMPLEMENT_CLASS(NiScreenPolygon, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiScreenPolygon)

namespace {

// The property links follow the own id (field 0) in the link record.
constexpr uint32_t FIRST_PROPERTY_FIELD = 1;

template <class T>
T* CopyOf(const T* pkSource, uint16_t usCount) {
    if (!pkSource || !usCount) return nullptr;
    T* pkCopy = NiAllocArray<T>(usCount);
    std::copy(pkSource, pkSource + usCount, pkCopy);
    return pkCopy;
}

template <class T>
bool SameArrays(const T* pkA, const T* pkB, uint16_t usCount) {
    if (!pkA || !pkB) return !pkA && !pkB;
    return std::equal(pkA, pkA + usCount, pkB);
}

}  // namespace

NiScreenPolygon::NiScreenPolygon() : m_spPropertyState(new NiPropertyState) {}

NiScreenPolygon::NiScreenPolygon(uint16_t usVertices, const NiVec3* pkVertex,
                                 const NiVec2* pkTexture, const NiRgba* pkColor)
    : m_spPropertyState(new NiPropertyState) {
    SetArrays(usVertices, pkVertex, pkTexture, pkColor);
}

NiScreenPolygon::~NiScreenPolygon() { FreeArrays(); }

void NiScreenPolygon::SetArrays(uint16_t usVertices, const NiVec3* pkVertex,
                                const NiVec2* pkTexture, const NiRgba* pkColor) {
    FreeArrays();
    // Without positions there is nothing to hold the other arrays to.
    m_usVertices = pkVertex ? usVertices : 0;
    m_pVertex = CopyOf(pkVertex, m_usVertices);
    m_pTexture = CopyOf(pkTexture, m_usVertices);
    m_pColor = CopyOf(pkColor, m_usVertices);
}

void NiScreenPolygon::FreeArrays() {
    NiFreeArray(m_pVertex);
    NiFreeArray(m_pTexture);
    NiFreeArray(m_pColor);
    m_usVertices = 0;
}

void NiScreenPolygon::Draw(NiRender* pkRender) {
    if (!pkRender) return;
    pkRender->SetPropertyState(m_spPropertyState);
    pkRender->SetEffectState(nullptr);
    if (m_usVertices && m_pVertex)
        pkRender->DrawScreenPolygon(m_usVertices, m_pVertex, m_pTexture, m_pColor);
}

NiObject* NiScreenPolygon::CreateCopy() {
    auto* pkCopy = new NiScreenPolygon(m_usVertices, m_pVertex, m_pTexture, m_pColor);
    NiObject::CopyMembers(pkCopy);
    pkCopy->m_spPropertyState = new NiPropertyState(*m_spPropertyState);
    return pkCopy;
}

void NiScreenPolygon::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    FreeArrays();

    uint16_t usVertices = 0;
    kStream.ReadUInt16(usVertices);
    if (!kStream.CheckCount(usVertices, 3 * sizeof(float), "NiScreenPolygon vertex count"))
        return;
    // Each array is the polygon's as soon as it exists, so a failed read frees it.
    if (usVertices) {
        m_usVertices = usVertices;
        m_pVertex = NiAllocArray<NiVec3>(usVertices);
        for (uint16_t i = 0; i < usVertices; ++i) m_pVertex[i].ReadFromStream(kStream);
    }

    uint32_t uiHasTexture = 0;
    kStream.ReadUInt32(uiHasTexture);
    if (uiHasTexture && usVertices &&
        kStream.CheckCount(usVertices, 2 * sizeof(float), "NiScreenPolygon texture coordinates")) {
        m_pTexture = NiAllocArray<NiVec2>(usVertices);
        for (uint16_t i = 0; i < usVertices; ++i) m_pTexture[i].Read(kStream);
    }

    uint32_t uiHasColor = 0;
    kStream.ReadUInt32(uiHasColor);
    if (uiHasColor && usVertices &&
        kStream.CheckCount(usVertices, 4 * sizeof(float), "NiScreenPolygon colours")) {
        m_pColor = NiAllocArray<NiRgba>(usVertices);
        for (uint16_t i = 0; i < usVertices; ++i) m_pColor[i].ReadFromStream(kStream);
    }

    uint32_t uiLinks = 0;
    kStream.ReadUInt32(uiLinks);
    if (!kStream.CheckCount(uiLinks, sizeof(uint32_t), "NiScreenPolygon property count"))
        return;
    for (uint32_t i = 0; i < uiLinks; ++i) {
        if (!kStream.ReadLinkIdToRecord()) return;
    }
}

void NiScreenPolygon::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    // From the last to the first: an earlier property of the same type overwrites a later.
    for (uint32_t uiField = pkRecord->GetLinkCount(); uiField-- > FIRST_PROPERTY_FIELD;) {
        NiProperty* pkProperty = kStream.LookupLinkAs<NiProperty>(pkRecord->GetLinkId(uiField));
        if (kStream.HasFailed()) return;
        m_spPropertyState->SetProperty(pkProperty);
    }
}

bool NiScreenPolygon::CollectForWrite(NiStream& kStream) {
    if (!NiObject::CollectForWrite(kStream)) return false;
    for (int iType = 0; iType < NiPropertyState::SLOT_COUNT; ++iType) {
        if (NiProperty* pkProperty = m_spPropertyState->GetProperty(iType))
            pkProperty->CollectForWrite(kStream);
    }
    return true;
}

void NiScreenPolygon::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteUInt16(m_usVertices);
    for (uint16_t i = 0; i < m_usVertices; ++i) m_pVertex[i].WriteToStream(kStream);
    kStream.WritePresence(m_pTexture != nullptr);
    for (uint16_t i = 0; m_pTexture && i < m_usVertices; ++i) m_pTexture[i].Write(kStream);
    kStream.WritePresence(m_pColor != nullptr);
    for (uint16_t i = 0; m_pColor && i < m_usVertices; ++i) m_pColor[i].WriteToStream(kStream);
    kStream.WriteUInt32(NiPropertyState::SLOT_COUNT);
    for (int iType = 0; iType < NiPropertyState::SLOT_COUNT; ++iType)
        kStream.WriteLinkId(m_spPropertyState->GetProperty(iType));
}

bool NiScreenPolygon::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const auto* pkPolygon = static_cast<const NiScreenPolygon*>(pkOther);
    if (m_usVertices != pkPolygon->m_usVertices ||
        !SameArrays(m_pVertex, pkPolygon->m_pVertex, m_usVertices) ||
        !SameArrays(m_pTexture, pkPolygon->m_pTexture, m_usVertices) ||
        !SameArrays(m_pColor, pkPolygon->m_pColor, m_usVertices))
        return false;
    for (int iType = 0; iType < NiPropertyState::SLOT_COUNT; ++iType) {
        const NiProperty* pkA = m_spPropertyState->GetProperty(iType);
        const NiProperty* pkB = pkPolygon->m_spPropertyState->GetProperty(iType);
        // Equal, not only the same object: a polygon read back from its own record holds
        // new property objects, and must still equal the polygon that was written.
        if (pkA == pkB) continue;
        if (!pkA || !pkA->IsEqualTo(pkB)) return false;
    }
    return true;
}

void NiScreenPolygon::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiScreenPolygon"));
    NiAppendDebugLine(kLines, NiDebugLineUShort("m_usVertices", m_usVertices));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pVertex", m_pVertex));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pTexture", m_pTexture));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pColor", m_pColor));
    for (int iType = 0; iType < NiPropertyState::SLOT_COUNT; ++iType) {
        if (const NiProperty* pkProperty = m_spPropertyState->GetProperty(iType))
            NiAppendDebugLine(kLines, NiDebugLinePointer(pkProperty->GetClassName(), pkProperty));
    }
}
