// NiMaterialColorController: drives one colour of a material property (flag bits 4 to 6: ambient, diffuse, specular, emissive) from position keys read as (r, g, b).
#pragma once

#include <cstdint>

#include "engine/animation/NiPosData.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"

class NiMaterialColorController : public NiTimeController {
    NI_DECLARE_CLASS(NiMaterialColorController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bits 4 to 6: the colour driven; values 4 to 7 drive nothing.
    enum Field : uint16_t { AMB = 0, DIFF = 1, SPECULAR = 2, SELF_ILLUM = 3 };
    static constexpr uint16_t FIELD_MASK = 0x7;
    static constexpr uint16_t FIELD_POS = 4;

    NiMaterialColorController();
    ~NiMaterialColorController() override;

    NiPosData* GetPosData() const { return m_spPosData; }
    // Shares the data; the cursor restarts at key 0.
    void SetPosData(NiPosData* pkData);
    uint16_t GetField() const { return (GetFlags() >> FIELD_POS) & FIELD_MASK; }
    void SetField(uint16_t usField) { SetFlagField(usField & FIELD_MASK, FIELD_MASK, FIELD_POS); }

    // The key colour at the local time, each component clamped to [0, 1], written into
    // the chosen colour(s) of the target. Nothing when inactive, for the time handled last,
    // or without keys.
    void AdvanceTo(float fTime) override;
    // Targets derived from NiMaterialProperty.
    bool AcceptsTarget(NiObjectNET* pkObject) override;

    // A new controller (flags and so the colour choice copied) sharing the data.
    NiObject* CreateCopy() override;
    // Record: the controller part, then the data's link id.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The controller part, the colour choice and equal data (or both without).
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    uint32_t m_uiLastIdx = 0;
    NiRef<NiPosData> m_spPosData;
};
