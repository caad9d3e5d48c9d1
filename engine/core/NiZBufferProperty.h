// NiZBufferProperty: depth testing (bit 0 of the flags word) and depth writing (bit 1).
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiZBufferProperty : public NiProperty {
    NI_DECLARE_CLASS(NiZBufferProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    static constexpr uint32_t ZTEST_BIT = 0;   // m_bZTest
    static constexpr uint32_t ZWRITE_BIT = 1;  // m_bZWrite
    // The bits that equality compares.
    static constexpr uint16_t COMPARED_BITS = 0x0003;

    // Test off, write off (flags 0).
    NiZBufferProperty();

    bool GetZBufferTest() const { return GetFlagBit(ZTEST_BIT); }
    void SetZBufferTest(bool bOn) { SetFlagBit(bOn, ZTEST_BIT); }
    bool GetZBufferWrite() const { return GetFlagBit(ZWRITE_BIT); }
    void SetZBufferWrite(bool bOn) { SetFlagBit(bOn, ZWRITE_BIT); }

    int GetPropertyType() const override { return ZBUFFER; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiZBufferProperty> GetDefault();
    // The same, as the property state's default table takes it.
    static NiProperty* GetDefaultProperty();

    NiObject* CreateCopy() override;
    // The record is the property part alone (NiProperty's). Equality compares bits 0-1.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
};
