// Re-creating a subtree's texture images in another preferred format.
#include "game/scene/CTextureModeSwitcher.h"

#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiTextureProperty.h"

#include <vector>

namespace {

// The children of a node in order, skipping empty entries.
template <class Visit>
void ForEachChild(NiNode* pkNode, Visit kVisit)
{
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
        if (NiAVObject* pkChild = pkNode->GetChildAt(i))
            kVisit(pkChild);
}

} // namespace

NiImage* CTextureModeSwitcher::Recreate(NiImage* pkImage, NiImage::TexFormat eFormat)
{
    if (pkImage->GetFileName())
        return NiImage::CreateFromFile(pkImage->GetFileName(), NiImage::OPTION_DEFAULT, eFormat,
                                       NiImage::OPTION_DEFAULT);
    if (pkImage->GetRawData())
        return NiImage::CreateFromRawData(pkImage->GetRawData(), NiImage::OPTION_DEFAULT, eFormat,
                                          NiImage::OPTION_DEFAULT);
    return nullptr;
}

void CTextureModeSwitcher::SwitchTexture(NiTextureProperty* pkProperty, NiImage::TexFormat eFrom,
                                         NiImage::TexFormat eTo)
{
    NiImage* pkImage = pkProperty ? pkProperty->GetImage() : nullptr;
    if (!pkImage)
        return;
    const NiImage::TexFormat ePref = pkImage->GetPrefTexFormat();
    bool bMatch;
    NiImage::TexFormat eNew;
    if (eTo != NiImage::TEX_DEFAULT) {
        const NiRawImageData* pkRaw = pkImage->GetRawData();
        bMatch = ePref == eFrom || (ePref == NiImage::TEX_DEFAULT && pkRaw &&
                                    pkRaw->GetFormat() == NiRawImageData::FORMAT_RGBA);
        eNew = eTo;
    } else {
        bMatch = ePref != eFrom;
        eNew = eFrom;
    }
    if (!bMatch)
        return;
    // An image that cannot be made again keeps the old one rather than losing the texture.
    NiRef<NiImage> spNew = Recreate(pkImage, eNew);
    if (spNew)
        pkProperty->SetImage(spNew);
}

void CTextureModeSwitcher::SwitchMultiTexture(NiMultiTextureProperty* pkProperty,
                                              NiImage::TexFormat eFrom, NiImage::TexFormat eTo)
{
    if (!pkProperty)
        return;
    for (uint32_t i = NiMultiTextureProperty::DECAL_BASE_INDEX; i < pkProperty->GetMapCount(); ++i) {
        NiMultiTextureMap* pkMap = pkProperty->GetMap(i);
        if (!pkMap || !pkMap->m_spImage)
            continue;
        const NiImage::TexFormat ePref = pkMap->m_spImage->GetPrefTexFormat();
        const bool bMatch = eTo != NiImage::TEX_DEFAULT ? ePref == eFrom : ePref != eFrom;
        if (!bMatch)
            continue;
        NiRef<NiImage> spNew = Recreate(pkMap->m_spImage, eTo != NiImage::TEX_DEFAULT ? eTo : eFrom);
        if (spNew)
            pkMap->m_spImage = spNew;
    }
}

void CTextureModeSwitcher::SwitchSubtree(NiNode* pkNode, NiImage::TexFormat eFrom,
                                         NiImage::TexFormat eTo)
{
    if (!pkNode)
        return;
    ForEachChild(pkNode, [&](NiAVObject* pkChild) {
        SwitchProperties(pkChild, eFrom, eTo);
        SwitchSubtree(NiCastTo<NiNode>(pkChild), eFrom, eTo);
    });
}

void CTextureModeSwitcher::SwitchObject(NiAVObject* pkObject, NiImage::TexFormat eFrom, NiImage::TexFormat eTo)
{
    if (!pkObject)
        return;
    SwitchProperties(pkObject, eFrom, eTo);
    SwitchSubtree(NiCastTo<NiNode>(pkObject), eFrom, eTo);
}

void CTextureModeSwitcher::SwitchProperties(NiAVObject* pkObject, NiImage::TexFormat eFrom, NiImage::TexFormat eTo)
{
    for (const NiRefListNode<NiProperty>* p = &pkObject->GetPropertyList(); p; p = p->GetNext()) {
        NiProperty* pkProperty = p->GetItem();
        if (!pkProperty)
            continue;
        if (pkProperty->GetPropertyType() == NiProperty::TEXTURE)
            SwitchTexture(static_cast<NiTextureProperty*>(pkProperty), eFrom, eTo);
        else if (pkProperty->GetPropertyType() == NiProperty::MULTI_TEXTURE)
            SwitchMultiTexture(static_cast<NiMultiTextureProperty*>(pkProperty), eFrom, eTo);
    }
}

void CTextureModeSwitcher::SetFilterMode(NiAVObject* pkObject, NiTextureModeProperty::FilterMode eFilter)
{
    if (!pkObject)
        return;
    for (const NiRefListNode<NiProperty>* p = &pkObject->GetPropertyList(); p; p = p->GetNext())
        if (NiProperty* pkProperty = p->GetItem())
            if (pkProperty->GetPropertyType() == NiProperty::TEXTURE_MODE)
                static_cast<NiTextureModeProperty*>(pkProperty)->SetFilterMode(eFilter);
    if (NiNode* pkNode = NiCastTo<NiNode>(pkObject))
        ForEachChild(pkNode, [&](NiAVObject* pkChild) { SetFilterMode(pkChild, eFilter); });
}

void CTextureModeSwitcher::ReplaceProperty(NiAVObject* pkObject, NiProperty* pkProperty)
{
    if (!pkObject || !pkProperty)
        return;
    NiRef<NiProperty> spKeep = pkProperty;
    if (NiProperty* pkOld = pkObject->FindPropertyOfType(pkProperty->GetPropertyType())) {
        if (pkOld != pkProperty) {
            pkObject->DetachProperty(pkOld);
            pkObject->AttachProperty(pkProperty);
        }
    }
    if (NiNode* pkNode = NiCastTo<NiNode>(pkObject))
        ForEachChild(pkNode, [&](NiAVObject* pkChild) { ReplaceProperty(pkChild, pkProperty); });
}

void CTextureModeSwitcher::ReplacePropertyAll(NiProperty* pkProperty)
{
    ReplaceProperty(m_pkRoot, pkProperty);
    if (m_pkRoot)
        m_pkRoot->UpdateSubtree(0.0f);
}

void CTextureModeSwitcher::SetFormatAll(NiImage::TexFormat eFormat)
{
    SwitchSubtree(m_pkRoot, eFormat, NiImage::TEX_DEFAULT);
    if (m_pkRoot)
        m_pkRoot->UpdateSubtree(0.0f);
}

void CTextureModeSwitcher::Switch(NiImage::TexFormat eFrom, NiImage::TexFormat eTo)
{
    SwitchSubtree(m_pkRoot, eFrom, eTo);
    if (m_pkRoot)
        m_pkRoot->UpdateSubtree(0.0f);
}

void CTextureModeSwitcher::SetFilterModeAll(NiTextureModeProperty::FilterMode eFilter)
{
    SetFilterMode(m_pkRoot, eFilter);
    if (m_pkRoot)
        m_pkRoot->UpdateSubtree(0.0f);
}
