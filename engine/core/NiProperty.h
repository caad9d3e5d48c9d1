// NiProperty: base of the fifteen rendering property classes: a 16-bit word of bit-field
// settings, the type number, the per-frame animation of its controllers, and the table of
// the one shared default object of each type.
#pragma once

#include <cstdint>

#include "engine/core/NiObjectNET.h"

class NiProperty : public NiObjectNET {
    NI_DECLARE_CLASS(NiProperty)
public:
    // The type numbers: what GetPropertyType answers and the slot index in
    // NiPropertyState.
    enum PropertyType : int {
        ALPHA = 0,
        CORRECTION = 1,
        FOG = 2,
        MATERIAL = 3,
        SHADE = 4,
        TEXTURE_MODE = 5,
        TEXTURE = 6,
        TRANSPARENT = 7,
        WIREFRAME = 8,
        ZBUFFER = 9,
        DITHER = 10,
        VERTEX_COLOR = 11,
        SPECULAR = 12,
        MULTI_TEXTURE = 13,
        STENCIL = 14,
        MAX_TYPES = 15
    };

    NiProperty();

    // --- The flags word. Each class packs its settings as bit fields of it.
    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t usFlags) { m_usFlags = usFlags; }
    // flags = (flags without the bits uiMask << uiShift) | (uiValue << uiShift), kept to
    // 16 bits. The value is not masked: callers pass values that fit the mask.
    void SetFlagField(uint32_t uiValue, uint32_t uiMask, uint32_t uiShift) {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~(uiMask << uiShift)) | (uiValue << uiShift));
    }
    uint16_t GetFlagField(uint32_t uiMask, uint32_t uiShift) const {
        return static_cast<uint16_t>((m_usFlags >> uiShift) & uiMask);
    }
    void SetFlagBit(bool bOn, uint32_t uiBit) {
        if (bOn) m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << uiBit));
        else m_usFlags = static_cast<uint16_t>(m_usFlags & ~(1u << uiBit));
    }
    bool GetFlagBit(uint32_t uiBit) const { return (m_usFlags >> uiBit) & 1u; }

    // The type number, 0 to 14.
    virtual int GetPropertyType() const = 0;
    // AdvanceTo(fTime) on every controller of the property, in list order.
    virtual void AnimateControllers(float fTime);

    // --- Default objects. Each concrete class has exactly one default object, shared by
    // every property state that has nothing better for its type. A class files a function
    // answering its default object (kept alive by the class until exit) when it is
    // registered; GetDefaultOfType answers that object, or null while no class of the type
    // is registered. Types outside 0..14 are ignored / answer null.
    using DefaultFunction = NiProperty* (*)();
    static void RegisterDefault(int iType, DefaultFunction pfnDefault);
    static NiProperty* GetDefaultOfType(int iType);

    // Abstract: no copy of its own. Concrete classes make one and call CopyMembers.
    NiObject* CreateCopy() override;
    // Record part: the NiObjectNET part, then u16 flags.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // NiObjectNET's comparison; each class compares the flag bits it defines.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiObjectNET's lines, then the header line "--- NiProperty ---".
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    // NiObjectNET's members, then the whole flags word.
    void CopyMembers(NiProperty* pkCopy);

    uint16_t m_usFlags = 0;
};
