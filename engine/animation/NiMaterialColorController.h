// NiMaterialColorController: drives one colour of a material property (flag bits 4 to 6: ambient, diffuse, specular, emissive) from position keys read as (r, g, b).
#pragma once

#include <cstdint>

#include "engine/animation/NiColorKeyController.h"

class NiMaterialColorController : public NiColorKeyController<NiMaterialColorController> {
    NI_DECLARE_CLASS(NiMaterialColorController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bits 4 to 6: the colour driven; values 4 to 7 drive nothing.
    enum Field : uint16_t { AMB = 0, DIFF = 1, SPECULAR = 2, SELF_ILLUM = 3 };
    static constexpr uint16_t FIELD_MASK = 0x7;
    static constexpr uint16_t FIELD_POS = 4;
    // The flag bits compared by equality.
    static constexpr uint16_t CHOICE_BITS = FIELD_MASK << FIELD_POS;

    NiMaterialColorController();
    ~NiMaterialColorController() override;

    uint16_t GetField() const { return (GetFlags() >> FIELD_POS) & FIELD_MASK; }
    void SetField(uint16_t usField) { SetFlagField(usField & FIELD_MASK, FIELD_MASK, FIELD_POS); }

    // Targets derived from NiMaterialProperty.
    bool AcceptsTarget(NiObjectNET* pkObject) override;

private:
    void WriteColor(const NiRgb& kColor) override;
};
