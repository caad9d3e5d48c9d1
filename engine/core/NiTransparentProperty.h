// NiTransparentProperty: colour-key transparency: a switch (bit 0 of the flags word) and
// the key colour, a 32-bit value whose meaning is the renderer's.
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiTransparentProperty : public NiProperty {
    NI_DECLARE_CLASS(NiTransparentProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    static constexpr uint32_t TRANSPARENT_BIT = 0;  // m_bTransparent

    // Off, colour 0.
    NiTransparentProperty();

    bool GetTransparent() const { return GetFlagBit(TRANSPARENT_BIT); }
    void SetTransparent(bool bOn) { SetFlagBit(bOn, TRANSPARENT_BIT); }
    uint32_t GetColor() const { return m_uiColor; }
    void SetColor(uint32_t uiColor) { m_uiColor = uiColor; }

    int GetPropertyType() const override { return TRANSPARENT; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiTransparentProperty> GetDefault();
    // The same, as the property state's default table takes it.
    static NiProperty* GetDefaultProperty();

    NiObject* CreateCopy() override;
    // Record: the property part, then m_uiColor as u32.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Bit 0 of the flags word and the colour.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiTransparentProperty* pkCopy);

private:
    uint32_t m_uiColor = 0;
};
