// NiRender: the live-renderer list, the draw-time state and the base bodies of the
// renderer's operations.
#include "engine/render/NiRender.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTimeController.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiRender, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiRender)

NiRender::NiRender() {
    m_pkPrevLive = ms_pkLast;
    if (ms_pkLast) ms_pkLast->m_pkNextLive = this;
    else ms_pkFirst = this;
    ms_pkLast = this;
}

NiRender::~NiRender() {
    NiImage::RemoveRenderer(this);
    if (m_pkPrevLive) m_pkPrevLive->m_pkNextLive = m_pkNextLive;
    else ms_pkFirst = m_pkNextLive;
    if (m_pkNextLive) m_pkNextLive->m_pkPrevLive = m_pkPrevLive;
    else ms_pkLast = m_pkPrevLive;
    m_pkNextLive = m_pkPrevLive = nullptr;

    SetEffectState(nullptr);
    SetPropertyState(nullptr);
    m_spAccumulator = nullptr;
}

NiObject* NiRender::CreateCopy() { return this; }

void NiRender::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiRender"));
}

uint32_t NiRender::ApplyStates(NiPropertyState*, NiEffectState*) { return STATES_NOT_CHECKED; }
void NiRender::SetStencilClearValue(uint32_t) {}
float NiRender::GetFogScale() const { return 1.0f; }
void NiRender::SetFogScale(float) {}
bool NiRender::QueryTextureMemory(uint32_t&, uint32_t&) { return false; }
bool NiRender::GetTextureCounters(uint32_t[4]) { return false; }
uint32_t NiRender::GetTextureStateFlags() const { return 0; }
void NiRender::StartScene(NiCamera*) {}
void NiRender::FinishScene() {}
void NiRender::ForgetEffect(NiDynamicEffect*) {}
bool NiRender::PrepareImage(NiImage*) { return true; }
void NiRender::ForgetGeometryData(NiGeometryData*) {}

void NiRender::DrawCollected(NiCamera* pkCamera, NiSortNode* pkNode, bool bApplyResults) {
    if (!pkNode || !pkNode->m_pkObject) return;
    NiAVObject* pkObject = pkNode->m_pkObject;

    // The accumulator is detached so that the object is drawn now, not collected again.
    NiRef<NiAccumulator> spAccumulator = m_spAccumulator;
    m_spAccumulator = nullptr;

    // The kept states hold a reference each until they are put back.
    NiRef<NiEffectState> spEffectState = m_pkEffectState;
    SetEffectState(pkObject->GetEffectState());
    NiRef<NiPropertyState> spPropertyState = m_pkPropertyState;
    SetPropertyState(pkObject->GetPropertyState());

    if (NiTimeController* pkController = bApplyResults ? pkObject->FirstController() : nullptr)
        pkController->ApplyResult();
    pkObject->DrawSelf(pkCamera);

    SetPropertyState(spPropertyState);
    SetEffectState(spEffectState);
    m_spAccumulator = spAccumulator;
}
