// NiDirectionalLight: world direction, copy, debug lines, renderer release on destruction.
#include "engine/core/NiDirectionalLight.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiDirectionalLight, NiLight)
NI_IMPLEMENT_CONCRETE_LOADER(NiDirectionalLight)

NiDirectionalLight::NiDirectionalLight() = default;

NiDirectionalLight::~NiDirectionalLight() { ForgetInRenderers(this); }

void NiDirectionalLight::UpdateWorldTransform() {
    NiLight::UpdateWorldTransform();
    worldDir = m_worldRotate.GetColumn(0);
    ++revision;
}

NiObject* NiDirectionalLight::CreateCopy() { return MakeLightCopy<NiDirectionalLight>(); }

void NiDirectionalLight::CopyMembers(NiDirectionalLight* pkCopy) {
    NiLight::CopyMembers(pkCopy);
    pkCopy->worldDir = worldDir;
}

void NiDirectionalLight::AppendDebugStrings(NiDebugLines& kLines) const {
    NiLight::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiDirectionalLight"));
}
