// NiTextureProperty: the base texture image of a surface, held by counted reference.
#pragma once

#include "engine/core/NiImage.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiTextureProperty : public NiProperty {
    NI_DECLARE_CLASS(NiTextureProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flags 0, no image.
    NiTextureProperty();
    // Flags 0 and the image made from the file with the global mipmap and second-option
    // defaults and TEX_DEFAULT; no image when none can be made (the image error code
    // says why).
    explicit NiTextureProperty(const char* pcFileName);
    ~NiTextureProperty() override;

    NiImage* GetImage() const { return m_spImage; }
    void SetImage(NiImage* pkImage) { m_spImage = pkImage; }

    int GetPropertyType() const override { return TEXTURE; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiTextureProperty> GetDefault();
    static NiProperty* GetDefaultProperty();

    // The copy shares the image.
    NiObject* CreateCopy() override;
    // Record: the property part, the image link id, and two ignored words in files below
    // version "3.04". Writing always takes the current form.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Both with an image or both without (the images themselves are not compared).
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiTextureProperty* pkCopy);

private:
    NiRef<NiImage> m_spImage;
};
