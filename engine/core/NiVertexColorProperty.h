// NiVertexColorProperty: how vertex colours take part in lighting: which material colours
// they replace and which lighting terms apply. Uses no bits of the flags word.
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"

class NiVertexColorProperty : public NiProperty {
    NI_DECLARE_CLASS(NiVertexColorProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Material colours the vertex colours replace.
    enum SourceVertexMode : uint32_t {
        SOURCE_IGNORE = 0,    // vertex colours not used in lighting
        SOURCE_EMISSIVE = 1,
        SOURCE_AMB_DIFF = 2
    };
    // Lighting terms that apply.
    enum LightingMode : uint32_t {
        LIGHTING_E = 0,      // emissive only
        LIGHTING_E_A_D = 1   // emissive, ambient and diffuse
    };

    // SOURCE_IGNORE, LIGHTING_E_A_D.
    NiVertexColorProperty();

    // Values read from a file are kept as read, named or not.
    SourceVertexMode GetSourceMode() const { return m_eSource; }
    void SetSourceMode(SourceVertexMode eSource) { m_eSource = eSource; }
    LightingMode GetLightingMode() const { return m_eLighting; }
    void SetLightingMode(LightingMode eLighting) { m_eLighting = eLighting; }

    int GetPropertyType() const override { return VERTEX_COLOR; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiVertexColorProperty> GetDefault();
    // The same, as the property state's default table takes it.
    static NiProperty* GetDefaultProperty();

    NiObject* CreateCopy() override;
    // Record: the property part, then m_eSource and m_eLighting as u32.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The two modes; the flags word is not compared.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiVertexColorProperty* pkCopy);

private:
    SourceVertexMode m_eSource = SOURCE_IGNORE;
    LightingMode m_eLighting = LIGHTING_E_A_D;
};
