// NiWireframeProperty: one switch, wireframe drawing: bit 0 of the flags word, off by default.
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiWireframeProperty : public NiProperty {
    NI_DECLARE_CLASS(NiWireframeProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    // The switch (m_bWireframe) is bit 0 of the flags word; the other bits are kept as read
    // or set, and not compared.
    static constexpr uint32_t SWITCH_BIT = 0;

    NiWireframeProperty();

    bool GetWireframe() const { return GetFlagBit(SWITCH_BIT); }
    void SetWireframe(bool bOn) { SetFlagBit(bOn, SWITCH_BIT); }

    int GetPropertyType() const override { return WIREFRAME; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiWireframeProperty> GetDefault();
    // The same, as the property state's default table takes it.
    static NiProperty* GetDefaultProperty();

    NiObject* CreateCopy() override;
    // The record is the property part alone (NiProperty's). Equality compares bit 0.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
};
