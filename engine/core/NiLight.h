// NiLight: abstract base of the four light classes: dimmer and three colours.
#pragma once

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiRgb.h"

class NiLight : public NiDynamicEffect {
    NI_DECLARE_CLASS(NiLight)
public:
    // Dimmer 1, white ambient, diffuse and specular.
    NiLight();
    ~NiLight() override;

    NiObject* CreateCopy() override;
    // Record after the effect's: f32 dimmer, then ambient, diffuse and specular (3 f32
    // each). Values are taken as they are.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The effect's equality, then the dimmer and the nine colour components exactly.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // Whoever changes a colour or the dimmer raises revision.
    float m_fDimmer = 1.0f;
    NiRgb m_amb{1.0f, 1.0f, 1.0f};
    NiRgb m_diff{1.0f, 1.0f, 1.0f};
    NiRgb m_spec{1.0f, 1.0f, 1.0f};

protected:
    // The effect's members (AV part and revision), the dimmer and the colours.
    void CopyMembers(NiLight* pkCopy);
    // For concrete lights: a copy made once per copy operation (LookupCopy first).
    template <class T>
    NiObject* MakeLightCopy() {
        if (NiObject* pkDone = LookupCopy()) return pkDone;
        T* pkCopy = new T;
        static_cast<T*>(this)->CopyMembers(pkCopy);
        return pkCopy;
    }
};
