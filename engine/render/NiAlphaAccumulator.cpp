// NiAlphaAccumulator: which offered shapes are blended and so collected; opaque shapes kept
// for drawing front to back, and the background pass.
#include "engine/render/NiAlphaAccumulator.h"

#include <algorithm>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiAlphaAccumulator, NiClusterAccumulator)
NI_IMPLEMENT_CONCRETE_LOADER(NiAlphaAccumulator)

NiAlphaAccumulator::~NiAlphaAccumulator() { ForgetKeptOpaque(); }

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

bool NiAlphaAccumulator::BeginCollect(NiCamera* pkCamera) {
    if (!NiClusterAccumulator::BeginCollect(pkCamera)) return false;
    m_bBackgroundDrawn = false;
    m_uiOffered = 0;
    return true;
}

bool NiAlphaAccumulator::IsReorderable(NiPropertyState* pkState) {
    auto* pkDepth = pkState ? static_cast<NiZBufferProperty*>(pkState->GetProperty(NiProperty::ZBUFFER)) : nullptr;
    return pkDepth && pkDepth->GetZBufferTest() && pkDepth->GetZBufferWrite();
}

bool NiAlphaAccumulator::TakeObject(NiAVObject* pkObject) {
    if (!m_pkCamera || !pkObject) return false;
    NiRender* pkRender = m_pkCamera->GetRenderer();
    NiPropertyState* pkState = pkRender ? pkRender->GetPropertyState() : nullptr;
    NiProperty* pkAlpha = pkState ? pkState->GetProperty(NiProperty::ALPHA) : nullptr;
    const uint32_t uiOrder = m_uiOffered++;
    const bool bBlended = pkAlpha && pkAlpha->GetFlagBit(NiAlphaProperty::ALPHA_BLEND_BIT);
    if (bBlended && !(m_bHonourNoSort && pkAlpha->GetFlagBit(NiAlphaProperty::NO_SORT_BIT))) {
        Collect(pkObject);
        return true;
    }
    const bool bReorderable = !bBlended && IsReorderable(pkState);
    if (bReorderable && m_bOpaqueFrontToBack) {
        const NiBoundSphere* pkBound = pkObject->GetWorldBound();
        const NiVec3& kEye = NiCamera::LocationOf(m_pkCamera);
        const NiVec3& kDir = NiCamera::DirectionOf(m_pkCamera);
        const float fNear = pkBound ? kDir.Dot(pkBound->centre - kEye) - pkBound->radius : 0.0f;
        m_kOpaque.push_back({fNear, uiOrder, m_pkCamera->MakeSortNode(pkObject)});
        return true;
    }
    if (!bReorderable) {
        // Drawn now, in its place among the shapes offered before it.
        DrawKeptOpaque();
        DrawBackground();
    }
    return false;
}

void NiAlphaAccumulator::DrawKeptOpaque() {
    if (m_kOpaque.empty() || !m_pkCamera) return;
    std::sort(m_kOpaque.begin(), m_kOpaque.end(), [](const KeptOpaque& a, const KeptOpaque& b) {
        return a.fNear < b.fNear || (a.fNear == b.fNear && a.uiOrder < b.uiOrder);
    });
    NiRef<NiCamera> spCamera = m_pkCamera;
    // The results of the shapes' controllers were applied when they were offered.
    for (const KeptOpaque& k : m_kOpaque) spCamera->DrawCollected(k.pkNode, false);
    ForgetKeptOpaque();
}

void NiAlphaAccumulator::ForgetKeptOpaque() {
    for (const KeptOpaque& k : m_kOpaque) NiSortNode::Free(k.pkNode);
    m_kOpaque.clear();
}

void NiAlphaAccumulator::DrawBackground() {
    if (m_bBackgroundDrawn || !m_kBackground || !m_pkCamera) return;
    m_bBackgroundDrawn = true;
    NiRef<NiCamera> spCamera = m_pkCamera;
    NiRef<NiRender> spRender = spCamera->GetRenderer();
    if (!spRender) return;
    NiRef<NiAccumulator> spAccumulator = spRender->GetAccumulator();
    NiRef<NiPropertyState> spProperties = spRender->GetPropertyState();
    NiRef<NiEffectState> spEffects = spRender->GetEffectState();
    spRender->SetAccumulator(nullptr);
    m_kBackground();
    spCamera->ApplyViewFrame();
    spRender->SetPropertyState(spProperties);
    spRender->SetEffectState(spEffects);
    spRender->SetAccumulator(spAccumulator);
}

void NiAlphaAccumulator::EndCollect() {
    if (!m_pkCamera) return;
    DrawKeptOpaque();
    DrawBackground();
    NiClusterAccumulator::EndCollect();
}
