// NiFogProperty: fog on/off (bit 1 of the flags word), fog function (bits 3-4), depth and
// colour.
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRgb.h"

class NiFogProperty : public NiProperty {
    NI_DECLARE_CLASS(NiFogProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Fog functions (2 bits; 3 has no name).
    enum FogFunction : uint32_t {
        FOG_Z_LINEAR = 0,
        FOG_RANGE_SQ = 1,
        FOG_VERTEX_ALPHA = 2
    };

    // Bit fields of the flags word. Bits 0 and 2 are unused: kept, but not compared.
    static constexpr uint32_t FOG_BIT = 1;  // m_bFog
    static constexpr uint32_t FOG_FUNC_SHIFT = 3;
    static constexpr uint32_t FOG_FUNC_MASK = 0x3;  // m_uiFunc

    // Off, FOG_Z_LINEAR, depth 1.0, black.
    NiFogProperty();

    bool GetFog() const { return GetFlagBit(FOG_BIT); }
    void SetFog(bool bOn) { SetFlagBit(bOn, FOG_BIT); }
    FogFunction GetFogFunction() const {
        return static_cast<FogFunction>(GetFlagField(FOG_FUNC_MASK, FOG_FUNC_SHIFT));
    }
    void SetFogFunction(FogFunction eFunc) { SetFlagField(eFunc, FOG_FUNC_MASK, FOG_FUNC_SHIFT); }
    float GetDepth() const { return m_fDepth; }
    void SetDepth(float fDepth) { m_fDepth = fDepth; }
    const NiRgb& GetFogColor() const { return m_color; }
    void SetFogColor(const NiRgb& kColor) { m_color = kColor; }

    int GetPropertyType() const override { return FOG; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiFogProperty> GetDefault();
    // The same, as the property state's default table takes it.
    static NiProperty* GetDefaultProperty();

    NiObject* CreateCopy() override;
    // Record: the property part, then m_fDepth (f32) and m_color (three f32 r, g, b).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Bit 1, the depth, bits 3-4 and the colour (floats compared exactly).
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiFogProperty* pkCopy);

private:
    float m_fDepth = 1.0f;
    NiRgb m_color;
};
