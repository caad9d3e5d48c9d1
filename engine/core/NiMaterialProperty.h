// NiMaterialProperty: lighting colours, shininess and overall alpha of a surface, with the
// serial number and change counter through which the renderer caches materials.
#pragma once

#include <cstdint>

#include "engine/core/NiProperty.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRgb.h"

class NiMaterialProperty : public NiProperty {
    NI_DECLARE_CLASS(NiMaterialProperty)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Bit 0 of the flags word: set whenever a colour or the alpha changed since the
    // renderer last took the material (NiPropertyState::GetMaterial clears it and raises
    // the revision).
    static constexpr uint32_t CHANGED_BIT = 0;
    // A shininess read from a file that is not above this (NaN included) becomes the
    // default.
    static constexpr float MIN_SHINE = 1.0f;
    static constexpr float DEFAULT_SHINE = 4.0f;

    // Ambient and diffuse (0.5, 0.5, 0.5), specular and emissive black, shine 4, alpha 1,
    // revision 1, the next serial number, changed bit set.
    NiMaterialProperty();

    const NiRgb& GetAmbientColor() const { return m_amb; }
    void SetAmbientColor(const NiRgb& kColor) { m_amb = kColor; }
    const NiRgb& GetDiffuseColor() const { return m_diff; }
    void SetDiffuseColor(const NiRgb& kColor) { m_diff = kColor; }
    const NiRgb& GetSpecularColor() const { return m_spec; }
    void SetSpecularColor(const NiRgb& kColor) { m_spec = kColor; }
    const NiRgb& GetEmittance() const { return m_emit; }
    void SetEmittance(const NiRgb& kColor) { m_emit = kColor; }
    float GetShineness() const { return m_fShine; }
    void SetShineness(float fShine) { m_fShine = fShine; }
    float GetAlpha() const { return m_fAlpha; }
    void SetAlpha(float fAlpha) { m_fAlpha = fAlpha; }

    // The changed bit (bit 0 of the flags word).
    bool IsChanged() const { return GetFlagBit(CHANGED_BIT); }
    void SetChanged(bool bChanged) { SetFlagBit(bChanged, CHANGED_BIT); }

    uint32_t GetMaterialIndex() const { return m_uiMaterialIndex; }
    uint32_t GetRevision() const { return m_uiRevision; }
    void IncrementRevision() { ++m_uiRevision; }

    // The serial number the next material constructed takes (starts at 1).
    static uint32_t NextIndex;

    int GetPropertyType() const override { return MATERIAL; }

    // The class's one shared default object (a new counted reference to it).
    static NiRef<NiMaterialProperty> GetDefault();
    static NiProperty* GetDefaultProperty();

    // The copy keeps its own serial number and revision 1; the flags word is the source's.
    NiObject* CreateCopy() override;
    // Record: the property part, then ambient, diffuse, specular, emissive (3 floats
    // each), shine, alpha. A shine not above 1 is replaced by 4 after reading.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The fourteen floats, exactly; flags, serial number and revision are not compared.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    void CopyMembers(NiMaterialProperty* pkCopy);

private:
    uint32_t m_uiMaterialIndex;  // materialIndex
    NiRgb m_amb{0.5f, 0.5f, 0.5f};
    NiRgb m_diff{0.5f, 0.5f, 0.5f};
    NiRgb m_spec{0.0f, 0.0f, 0.0f};
    NiRgb m_emit{0.0f, 0.0f, 0.0f};
    float m_fShine = DEFAULT_SHINE;
    float m_fAlpha = 1.0f;
    uint32_t m_uiRevision = 1;  // revision
};
