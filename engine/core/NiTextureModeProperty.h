// NiTextureModeProperty: how the base texture is applied, filtered and wrapped (bit fields
// of the flags word), with the two renderer values m_sL and m_sK. Its filter and clamp
// enumerations are shared by the multi-texture maps and the texture effect.
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiTextureModeProperty : public NiProperty {
    NI_DECLARE_CLASS(NiTextureModeProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    enum ApplyMode : uint32_t {
        APPLY_REPLACE = 0,
        APPLY_DECAL = 1,
        APPLY_MODULATE = 2,
        APPLY_HILIGHT = 3,
        APPLY_HILIGHT2 = 4
    };
    enum FilterMode : uint32_t {
        FILTER_NEAREST = 0,
        FILTER_BILERP = 1,
        FILTER_TRILERP = 2,
        FILTER_NEAREST_MIPNEAREST = 3,
        FILTER_NEAREST_MIPLERP = 4,
        FILTER_BILERP_MIPNEAREST = 5
    };
    enum ClampMode : uint32_t {
        CLAMP_S_CLAMP_T = 0,
        CLAMP_S_WRAP_T = 1,
        WRAP_S_CLAMP_T = 2,
        WRAP_S_WRAP_T = 3
    };

    // Bit fields of the flags word, as SetFlagField takes them.
    static constexpr uint32_t APPLY_MASK = 0x7;
    static constexpr uint32_t APPLY_POS = 0;
    static constexpr uint32_t FILTER_MASK = 0x7;
    static constexpr uint32_t FILTER_POS = 3;
    static constexpr uint32_t CLAMP_MASK = 0x3;
    static constexpr uint32_t CLAMP_POS = 6;
    // Equality compares the low byte (apply, filter, clamp).
    static constexpr uint16_t COMPARED_BITS = 0x00FF;
    // APPLY_MODULATE, FILTER_NEAREST, WRAP_S_WRAP_T.
    static constexpr uint16_t DEFAULT_FLAGS = 0x00C2;
    static constexpr int16_t DEFAULT_L = 0;
    static constexpr int16_t DEFAULT_K = -75;

    NiTextureModeProperty();

    ApplyMode GetApplyMode() const { return static_cast<ApplyMode>(GetFlagField(APPLY_MASK, APPLY_POS)); }
    void SetApplyMode(ApplyMode eMode) { SetFlagField(eMode, APPLY_MASK, APPLY_POS); }
    FilterMode GetFilterMode() const { return static_cast<FilterMode>(GetFlagField(FILTER_MASK, FILTER_POS)); }
    void SetFilterMode(FilterMode eMode) { SetFlagField(eMode, FILTER_MASK, FILTER_POS); }
    ClampMode GetClampMode() const { return static_cast<ClampMode>(GetFlagField(CLAMP_MASK, CLAMP_POS)); }
    void SetClampMode(ClampMode eMode) { SetFlagField(eMode, CLAMP_MASK, CLAMP_POS); }

    int16_t GetL() const { return m_sL; }
    void SetL(int16_t sL) { m_sL = sL; }
    int16_t GetK() const { return m_sK; }
    void SetK(int16_t sK) { m_sK = sK; }

    // The apply value of files older than "3.02" in today's numbering (0, 1, 2, 2, 2, 3,
    // 4, 7 for stored 0 to 7).
    static uint32_t TranslateOldApplyMode(uint32_t uiStored);

    // Name lines of the shared enumerations ("<name> = FILTER_BILERP"); a value without a
    // name prints as "<name> = UNKNOWN(<value>)".
    static char* FilterDebugLine(const char* pcName, uint32_t uiFilter);
    static char* ClampDebugLine(const char* pcName, uint32_t uiClamp);

    int GetPropertyType() const override { return TEXTURE_MODE; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiTextureModeProperty> GetDefault();
    static NiProperty* GetDefaultProperty();

    NiObject* CreateCopy() override;
    // Record: the property part (apply renumbered for files below "3.02"), then m_sL and
    // m_sK as i16 for files at or above "3.04".
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The low byte of the flags word, m_sL and m_sK.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiTextureModeProperty* pkCopy);

private:
    int16_t m_sL = DEFAULT_L;
    int16_t m_sK = DEFAULT_K;
};
