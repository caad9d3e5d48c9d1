// NiMultiTextureProperty: owned map records, record with the checked map count, linking,
// copy, equality, debug lines.
#include "engine/core/NiMultiTextureProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiMultiTextureProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiMultiTextureProperty)

namespace {
// Link-record field of the image id of map 0; map i uses the field after it by i.
constexpr uint32_t FIRST_IMAGE_FIELD = NiObjectNET::LINK_FIELD_COUNT;
// Files from this version on carry m_sL, m_sK, extra0 and extra1 per map.
constexpr const char* LK_VERSION = "3.04";
// A map entry is at least its presence word.
constexpr uint32_t MIN_ENTRY_BYTES = 4;
}  // namespace

bool NiMultiTextureMap::IsEqualTo(const NiMultiTextureMap& kOther) const {
    return !m_spImage == !kOther.m_spImage && m_eClamp == kOther.m_eClamp &&
           m_eFilter == kOther.m_eFilter && m_uiTexCoord == kOther.m_uiTexCoord &&
           m_sL == kOther.m_sL && m_sK == kOther.m_sK && extra0 == kOther.extra0 &&
           extra1 == kOther.extra1;
}

NiMultiTextureProperty::NiMultiTextureProperty() {
    for (uint32_t i = 0; i < INITIAL_MAP_COUNT; ++i) m_kMaps.PutAtGrowing(i, nullptr);
}

NiMultiTextureProperty::~NiMultiTextureProperty() {
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i) delete m_kMaps.GetAt(i);
}

void NiMultiTextureProperty::SetMap(uint32_t uiIndex, NiMultiTextureMap* pkMap) {
    NiMultiTextureMap* pkOld = m_kMaps.GetAt(uiIndex);
    // Stored even when the entry stays empty: an index beyond the entries raises their
    // count.
    m_kMaps.PutAtGrowing(uiIndex, pkMap);
    if (pkOld != pkMap) delete pkOld;
}

NiRef<NiMultiTextureProperty> NiMultiTextureProperty::GetDefault() {
    static NiRef<NiMultiTextureProperty> s_spDefault(new NiMultiTextureProperty);
    return s_spDefault;
}

NiProperty* NiMultiTextureProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiMultiTextureProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiMultiTextureProperty* pkCopy = new NiMultiTextureProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiMultiTextureProperty::CopyMembers(NiMultiTextureProperty* pkCopy) {
    NiProperty::CopyMembers(pkCopy);
    // Every entry, empty ones too: the copy has as many entries as the source.
    const uint32_t uiCount = m_kMaps.GetSize();
    if (uiCount > pkCopy->m_kMaps.GetCapacity()) pkCopy->m_kMaps.Resize(uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) {
        const NiMultiTextureMap* pkMap = m_kMaps.GetAt(i);
        pkCopy->SetMap(i, pkMap ? new NiMultiTextureMap(*pkMap) : nullptr);
    }
}

void NiMultiTextureProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (pkRecord) {
        for (uint32_t i = 0; i < INITIAL_MAP_COUNT; ++i) pkRecord->SetLinkId(FIRST_IMAGE_FIELD + i, 0);
    }
    uint32_t uiCount = 0;
    kStream.ReadUInt32(uiCount);
    if (!kStream.CheckCount(uiCount, MIN_ENTRY_BYTES, "NiMultiTextureProperty map count")) return;
    // Room for every entry at once rather than one step per entry.
    if (uiCount > m_kMaps.GetCapacity()) m_kMaps.Resize(uiCount);
    bool bLK = !kStream.IsVersionBelow(LK_VERSION);
    for (uint32_t i = 0; i < uiCount && !kStream.HasFailed(); ++i) {
        uint32_t uiPresent = 0;
        kStream.ReadUInt32(uiPresent);
        NiMultiTextureMap* pkMap = nullptr;
        if (uiPresent != 0) {
            pkMap = new NiMultiTextureMap;
            uint32_t uiImageId = 0;
            kStream.ReadLinkId(uiImageId);
            if (pkRecord) pkRecord->SetLinkId(FIRST_IMAGE_FIELD + i, uiImageId);
            kStream.ReadUInt32(pkMap->m_eClamp);
            kStream.ReadUInt32(pkMap->m_eFilter);
            kStream.ReadUInt32(pkMap->m_uiTexCoord);
            if (bLK) {
                kStream.ReadInt16(pkMap->m_sL);
                kStream.ReadInt16(pkMap->m_sK);
                kStream.ReadUInt8(pkMap->extra0);
                kStream.ReadUInt8(pkMap->extra1);
            }
        }
        SetMap(i, pkMap);
    }
}

void NiMultiTextureProperty::ResolveLinks(NiStream& kStream) {
    NiProperty::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i) {
        NiMultiTextureMap* pkMap = m_kMaps.GetAt(i);
        uint32_t uiId = pkRecord->GetLinkId(FIRST_IMAGE_FIELD + i);
        if (pkMap && uiId != 0) pkMap->m_spImage = kStream.LookupLinkAs<NiImage>(uiId);
    }
}

bool NiMultiTextureProperty::CollectForWrite(NiStream& kStream) {
    if (!NiProperty::CollectForWrite(kStream)) return false;
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i) {
        NiMultiTextureMap* pkMap = m_kMaps.GetAt(i);
        if (pkMap && pkMap->m_spImage) pkMap->m_spImage->CollectForWrite(kStream);
    }
    return true;
}

void NiMultiTextureProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    kStream.WriteUInt32(m_kMaps.GetSize());
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i) {
        const NiMultiTextureMap* pkMap = m_kMaps.GetAt(i);
        kStream.WritePresence(pkMap != nullptr);
        if (!pkMap) continue;
        kStream.WriteLinkId(pkMap->m_spImage);
        kStream.WriteUInt32(pkMap->m_eClamp);
        kStream.WriteUInt32(pkMap->m_eFilter);
        kStream.WriteUInt32(pkMap->m_uiTexCoord);
        kStream.WriteInt16(pkMap->m_sL);
        kStream.WriteInt16(pkMap->m_sK);
        kStream.WriteUInt8(pkMap->extra0);
        kStream.WriteUInt8(pkMap->extra1);
    }
}

bool NiMultiTextureProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiMultiTextureProperty* pkMulti = NiCastTo<NiMultiTextureProperty>(pkOther);
    if (!pkMulti || m_kMaps.GetSize() != pkMulti->m_kMaps.GetSize()) return false;
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i) {
        const NiMultiTextureMap* pkA = m_kMaps.GetAt(i);
        const NiMultiTextureMap* pkB = pkMulti->m_kMaps.GetAt(i);
        if (!pkA || !pkB) {
            if (pkA || pkB) return false;
            continue;
        }
        if (!pkA->IsEqualTo(*pkB)) return false;
    }
    return true;
}

void NiMultiTextureProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiMultiTextureProperty"));
    static const char* const s_apcCaptions[DECAL_BASE_INDEX] = {
        "MultiTexture Dark Map %d", "MultiTexture Detail Map %d", "MultiTexture Gloss Map %d",
        "MultiTexture Glow Map %d"};
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i) {
        const NiMultiTextureMap* pkMap = m_kMaps.GetAt(i);
        if (!pkMap) continue;
        const char* pcCaption = i < DECAL_BASE_INDEX ? s_apcCaptions[i] : "MultiTexture Decal Map %d";
        NiAppendDebugLine(kLines, NiDebugLineFormat(pcCaption, static_cast<int>(i)));
        NiAppendDebugLine(kLines, NiDebugLinePointer("m_spImage ", pkMap->m_spImage.Get()));
        NiAppendDebugLine(kLines, NiTextureModeProperty::ClampDebugLine("m_eClamp ", pkMap->m_eClamp));
        NiAppendDebugLine(kLines, NiTextureModeProperty::FilterDebugLine("m_eFilter ", pkMap->m_eFilter));
        NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiTexCoord ", pkMap->m_uiTexCoord));
        NiAppendDebugLine(kLines, NiDebugLineShort("m_sL", pkMap->m_sL));
        NiAppendDebugLine(kLines, NiDebugLineShort("m_sK", pkMap->m_sK));
    }
}
