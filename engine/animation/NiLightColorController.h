// NiLightColorController: drives the colours of a light from position keys read as (r, g, b): diffuse and specular, or ambient (flag bit 4).
#pragma once

#include <cstdint>

#include "engine/animation/NiColorKeyController.h"

class NiLightColorController : public NiColorKeyController<NiLightColorController> {
    NI_DECLARE_CLASS(NiLightColorController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bit 4: clear, the colour drives diffuse and specular (ambient black); set, it
    // drives ambient (diffuse and specular black).
    static constexpr uint16_t AMBIENT_BIT = 4;
    // The flag bits compared by equality.
    static constexpr uint16_t CHOICE_BITS = 1u << AMBIENT_BIT;

    NiLightColorController();
    ~NiLightColorController() override;

    bool GetAmbient() const { return (GetFlags() >> AMBIENT_BIT) & 1u; }
    void SetAmbient(bool bAmbient) { SetFlagBit(bAmbient, AMBIENT_BIT); }

    // Targets derived from NiLight.
    bool AcceptsTarget(NiObjectNET* pkObject) override;

private:
    void WriteColor(const NiRgb& kColor) override;
};
