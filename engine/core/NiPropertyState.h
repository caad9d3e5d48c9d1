// NiPropertyState: the reference-counted record of the fifteen properties in force for one
// scene-graph object, one slot per property type.
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiMaterialProperty;

// Not an NiObject: a record of its own, held through NiRef<NiPropertyState> (AddRef and
// DecRefCount below). States share their properties by reference and never copy them.
class NiPropertyState {
public:
    static constexpr int SLOT_COUNT = NiProperty::MAX_TYPES;

    // Every slot holds the default object of its type (SetDefaults); count 0.
    NiPropertyState();
    // Every slot takes the property of the same slot of the other state (one more
    // reference each); count 0.
    NiPropertyState(const NiPropertyState& kOther);
    // Releases the fifteen slots, the last first.
    ~NiPropertyState();
    NiPropertyState& operator=(const NiPropertyState&) = delete;

    // --- Holders. The creator takes the first reference; the state is destroyed when the
    // last one is released.
    void AddRef() { ++m_uiRefCount; }
    void DecRefCount() {
        if (--m_uiRefCount == 0) Delete();
    }
    uint32_t GetRefCount() const { return m_uiRefCount; }
    // The deleting form of the destructor (the state is destroyed and freed).
    void Delete() { delete this; }

    // Every slot is assigned the default object of its type (NiProperty::GetDefaultOfType;
    // empty while no class of that type is registered).
    void SetDefaults();
    // Stores the property in the slot of its type; null, or the property already in its
    // slot, changes nothing.
    void SetProperty(NiProperty* pkProperty);
    // The property in slot iType; null for an empty slot or a type outside 0..14.
    NiProperty* GetProperty(int iType) const {
        return iType >= 0 && iType < SLOT_COUNT ? m_aspSlots[iType].Get() : nullptr;
    }
    // The material in slot 3. When its changed bit (bit 0 of its flags) is set, the bit is
    // cleared and its revision raised by one first. Defined with the material class.
    NiMaterialProperty* GetMaterial();

    // Number of states in existence.
    static int32_t LiveCount;

private:
    uint32_t m_uiRefCount = 0;
    NiRef<NiProperty> m_aspSlots[SLOT_COUNT];
};
