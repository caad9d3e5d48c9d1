// NiTextureProperty: the base texture image: construction from a file, record with the
// older files' ignored words, linking, copy, equality, debug lines.
#include "engine/core/NiTextureProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTextureProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiTextureProperty)

namespace {
// Link-record field of the image id (after NiObjectNET's fields).
constexpr uint32_t IMAGE_FIELD = NiObjectNET::LINK_FIELD_COUNT;
// Files older than this carry two words after the image id.
constexpr const char* CURRENT_FORM_VERSION = "3.04";
}  // namespace

NiTextureProperty::NiTextureProperty() = default;

NiTextureProperty::NiTextureProperty(const char* pcFileName) {
    m_spImage = NiImage::CreateFromFile(pcFileName, NiImage::OPTION_DEFAULT, NiImage::TEX_DEFAULT,
                                        NiImage::OPTION_DEFAULT);
}

NiTextureProperty::~NiTextureProperty() = default;

NiRef<NiTextureProperty> NiTextureProperty::GetDefault() {
    static NiRef<NiTextureProperty> s_spDefault(new NiTextureProperty);
    return s_spDefault;
}

NiProperty* NiTextureProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiTextureProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiTextureProperty* pkCopy = new NiTextureProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiTextureProperty::CopyMembers(NiTextureProperty* pkCopy) {
    NiProperty::CopyMembers(pkCopy);
    pkCopy->m_spImage = m_spImage;
}

void NiTextureProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    uint32_t uiImageId = 0;
    kStream.ReadLinkId(uiImageId);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) pkRecord->SetLinkId(IMAGE_FIELD, uiImageId);
    if (kStream.IsVersionBelow(CURRENT_FORM_VERSION)) {
        uint32_t auiIgnored[2];
        kStream.ReadUInt32Array(auiIgnored, 2);
    }
}

void NiTextureProperty::ResolveLinks(NiStream& kStream) {
    NiProperty::ResolveLinks(kStream);
    m_spImage = kStream.LookupLinkField<NiImage>(IMAGE_FIELD);
}

bool NiTextureProperty::CollectForWrite(NiStream& kStream) {
    if (!NiProperty::CollectForWrite(kStream)) return false;
    if (m_spImage) m_spImage->CollectForWrite(kStream);
    return true;
}

void NiTextureProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    kStream.WriteLinkId(m_spImage);
}

bool NiTextureProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiTextureProperty* pkTexture = NiCastTo<NiTextureProperty>(pkOther);
    return pkTexture && !m_spImage == !pkTexture->m_spImage;
}

void NiTextureProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTextureProperty"));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_spImage", m_spImage.Get()));
}
