// CTextureModeSwitcher: walks a scene subtree and re-creates texture images in another
// preferred format, sets the filter of texture-mode properties, or replaces a property
// throughout the subtree. Made on the spot for one subtree.
#pragma once

#include "engine/core/NiImage.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTextureModeProperty.h"

class NiMultiTextureProperty;
class NiProperty;
class NiTextureProperty;

class CTextureModeSwitcher {
public:
    explicit CTextureModeSwitcher(NiNode* pkRoot) : m_pkRoot(pkRoot) {}
    virtual ~CTextureModeSwitcher() = default;

    // Every object below the node (not the node itself): its texture and multi-texture
    // properties are switched, then its own subtree.
    virtual void SwitchSubtree(NiNode* pkNode, NiImage::TexFormat eFrom, NiImage::TexFormat eTo);
    // The object's own texture and multi-texture properties, then everything below it.
    void SwitchObject(NiAVObject* pkObject, NiImage::TexFormat eFrom, NiImage::TexFormat eTo);
    // Re-creates the property's image when it matches. A target of TEX_DEFAULT rebuilds
    // every image not already in the from format in that format.
    virtual void SwitchTexture(NiTextureProperty* pkProperty, NiImage::TexFormat eFrom,
                               NiImage::TexFormat eTo);
    // The same for each decal map (maps 4 and above), by preferred format alone.
    virtual void SwitchMultiTexture(NiMultiTextureProperty* pkProperty, NiImage::TexFormat eFrom,
                                    NiImage::TexFormat eTo);
    // Every texture-mode property of the subtree, the node's own included.
    virtual void SetFilterMode(NiAVObject* pkObject, NiTextureModeProperty::FilterMode eFilter);
    // Every object of the subtree carrying a property of this one's type gets this one.
    virtual void ReplaceProperty(NiAVObject* pkObject, NiProperty* pkProperty);
    virtual void ReplacePropertyAll(NiProperty* pkProperty);
    virtual void SetFormatAll(NiImage::TexFormat eFormat);
    virtual void Switch(NiImage::TexFormat eFrom, NiImage::TexFormat eTo);
    virtual void SetFilterModeAll(NiTextureModeProperty::FilterMode eFilter);

private:
    void SwitchProperties(NiAVObject* pkObject, NiImage::TexFormat eFrom, NiImage::TexFormat eTo);
    // The image again in the format: from its file, or from its raw pixels; null when it
    // cannot be made.
    static NiImage* Recreate(NiImage* pkImage, NiImage::TexFormat eFormat);

    NiNode* m_pkRoot;
};
