// NiAlphaAccumulator: which offered shapes are blended and so collected.
#include "engine/render/NiAlphaAccumulator.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiAlphaAccumulator, NiClusterAccumulator)
NI_IMPLEMENT_CONCRETE_LOADER(NiAlphaAccumulator)

NiObject* NiAlphaAccumulator::CreateCopy() {
    NiAlphaAccumulator* pkCopy = new NiAlphaAccumulator;
    pkCopy->m_bHonourNoSort = m_bHonourNoSort;
    return pkCopy;
}

void NiAlphaAccumulator::AppendDebugStrings(NiDebugLines& kLines) const {
    NiClusterAccumulator::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiAlphaAccumulator"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bHonourNoSort", m_bHonourNoSort));
}

bool NiAlphaAccumulator::TakeObject(NiAVObject* pkObject) {
    if (!m_pkCamera || !pkObject) return false;
    NiRender* pkRender = m_pkCamera->GetRenderer();
    NiPropertyState* pkState = pkRender ? pkRender->GetPropertyState() : nullptr;
    NiProperty* pkAlpha = pkState ? pkState->GetProperty(NiProperty::ALPHA) : nullptr;
    if (!pkAlpha || !pkAlpha->GetFlagBit(NiAlphaProperty::ALPHA_BLEND_BIT)) return false;
    if (m_bHonourNoSort && pkAlpha->GetFlagBit(NiAlphaProperty::NO_SORT_BIT)) return false;
    Collect(pkObject);
    return true;
}
