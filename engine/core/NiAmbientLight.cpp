// NiAmbientLight: copy, debug lines, renderer release on destruction.
#include "engine/core/NiAmbientLight.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiAmbientLight, NiLight)
NI_IMPLEMENT_CONCRETE_LOADER(NiAmbientLight)

NiAmbientLight::NiAmbientLight() = default;

NiAmbientLight::~NiAmbientLight() { ForgetInRenderers(this); }

NiObject* NiAmbientLight::CreateCopy() { return MakeLightCopy<NiAmbientLight>(); }

void NiAmbientLight::AppendDebugStrings(NiDebugLines& kLines) const {
    NiLight::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiAmbientLight"));
}
