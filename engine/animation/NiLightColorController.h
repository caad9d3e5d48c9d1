// NiLightColorController: drives the colours of a light from position keys read as (r, g, b): diffuse and specular, or ambient (flag bit 4).
#pragma once

#include <cstdint>

#include "engine/animation/NiPosData.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"

class NiLightColorController : public NiTimeController {
    NI_DECLARE_CLASS(NiLightColorController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bit 4: clear, the colour drives diffuse and specular (ambient black); set, it
    // drives ambient (diffuse and specular black).
    static constexpr uint16_t AMBIENT_BIT = 4;

    NiLightColorController();
    ~NiLightColorController() override;

    NiPosData* GetPosData() const { return m_spPosData; }
    // Shares the data; the cursor restarts at key 0.
    void SetPosData(NiPosData* pkData);
    bool GetAmbient() const { return (GetFlags() >> AMBIENT_BIT) & 1u; }
    void SetAmbient(bool bAmbient) { SetFlagBit(bAmbient, AMBIENT_BIT); }

    // The key colour at the local time, each component clamped to [0, 1], written into
    // the chosen colour(s) of the target. Nothing when inactive, for the time handled last,
    // or without keys.
    void AdvanceTo(float fTime) override;
    // Targets derived from NiLight.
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
