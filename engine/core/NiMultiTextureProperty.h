// NiMultiTextureProperty: the extra texture maps of a surface (dark, detail, gloss, glow
// and any number of decals), each with its own image and sampling settings.
#pragma once

#include <cstdint>

#include "engine/core/NiImage.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiPtrArray.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureModeProperty.h"

// One map, owned by its property. Clamp and filter take the texture mode's values.
struct NiMultiTextureMap {
    NiRef<NiImage> m_spImage;
    uint32_t m_eClamp = NiTextureModeProperty::WRAP_S_WRAP_T;
    uint32_t m_eFilter = NiTextureModeProperty::FILTER_NEAREST;
    uint32_t m_uiTexCoord = 0;  // texture-coordinate set of the geometry
    int16_t m_sL = NiTextureModeProperty::DEFAULT_L;
    int16_t m_sK = NiTextureModeProperty::DEFAULT_K;
    uint8_t extra0 = 0;
    uint8_t extra1 = 0;

    // Same fields and both with or both without an image (images are not compared).
    bool IsEqualTo(const NiMultiTextureMap& kOther) const;
};

class NiMultiTextureProperty : public NiProperty {
    NI_DECLARE_CLASS(NiMultiTextureProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    // The role of a map is its index; decals take index 4 and above.
    enum MapIndex : uint32_t {
        DARK_INDEX = 0,
        DETAIL_INDEX = 1,
        GLOSS_INDEX = 2,
        GLOW_INDEX = 3,
        DECAL_BASE_INDEX = 4,
        // A new property has this many (empty) entries.
        INITIAL_MAP_COUNT = 5
    };

    // Five empty entries.
    NiMultiTextureProperty();
    // Frees every map (releasing its image).
    ~NiMultiTextureProperty() override;

    // Entries: null for an absent map and for an index at or beyond GetMapCount().
    uint32_t GetMapCount() const { return m_kMaps.GetSize(); }
    NiMultiTextureMap* GetMap(uint32_t uiIndex) const { return m_kMaps.GetAt(uiIndex); }
    // Takes over the map (null empties the entry), freeing any map it replaces; the
    // entries grow to reach the index.
    void SetMap(uint32_t uiIndex, NiMultiTextureMap* pkMap);

    int GetPropertyType() const override { return MULTI_TEXTURE; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiMultiTextureProperty> GetDefault();
    static NiProperty* GetDefaultProperty();

    // Each map copied with the same field values and the same image, at the same index.
    NiObject* CreateCopy() override;
    // Record: the property part, u32 map count n, then per index a presence word and,
    // when non-zero, the image id, clamp, filter, texture set (u32 each) and, for files
    // at or above "3.04", m_sL, m_sK (i16) and extra0, extra1 (u8). A count that the
    // remaining bytes cannot hold fails the load. Writing takes the current form.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The same entry count and equal maps at every index.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiMultiTextureProperty* pkCopy);

private:
    NiPtrArray<NiMultiTextureMap> m_kMaps{1, 1};  // maps
};
