// NiRecordingRender: every operation appends one entry to the log and answers a fixed or
// settable value.
#include "engine/render/testing/NiRecordingRender.h"

#include <cstdio>
#include <cstdarg>
#include <cstring>

#include "engine/core/NiClassLoaderMap.h"

NI_IMPLEMENT_CLASS(NiRecordingRender, NiRender)
NI_IMPLEMENT_ABSTRACT_LOADER(NiRecordingRender)

namespace {

std::string Format(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pcFormat, ...) {
    char acBuffer[512];
    va_list kArgs;
    va_start(kArgs, pcFormat);
    std::vsnprintf(acBuffer, sizeof(acBuffer), pcFormat, kArgs);
    va_end(kArgs);
    return acBuffer;
}

std::string Vec(const NiVec3& kV) { return Format("(%g,%g,%g)", kV.x, kV.y, kV.z); }

std::string Bound(const NiBoundSphere& kBound) {
    return Format("centre=%s radius=%g", Vec(kBound.centre).c_str(), kBound.radius);
}

}  // namespace

void NiRecordingRender::Log(const char* pcName, std::string kArgs, const void* pvObject) const {
    NiRecordedCall kCall;
    kCall.m_kName = pcName;
    kCall.m_kArgs = std::move(kArgs);
    kCall.m_pvObject = pvObject;
    kCall.m_pkAccumulator = GetAccumulator();
    kCall.m_pkPropertyState = GetPropertyState();
    kCall.m_pkEffectState = GetEffectState();
    // A loading screen draws from a thread of its own while the menus read the screen size.
    std::lock_guard<std::mutex> kLock(m_kLogLock);
    m_kCalls.push_back(std::move(kCall));
}

std::vector<std::string> NiRecordingRender::Names() const {
    std::vector<std::string> kNames;
    for (const NiRecordedCall& kCall : m_kCalls) kNames.push_back(kCall.m_kName);
    return kNames;
}

std::vector<std::string> NiRecordingRender::Lines(const char* pcName) const {
    std::vector<std::string> kLines;
    for (const NiRecordedCall& kCall : m_kCalls) {
        if (kCall.m_kName == pcName) kLines.push_back(kCall.ToString());
    }
    return kLines;
}

size_t NiRecordingRender::Count(const char* pcName) const {
    size_t uiCount = 0;
    for (const NiRecordedCall& kCall : m_kCalls) uiCount += kCall.m_kName == pcName;
    return uiCount;
}

const char* NiRecordingRender::GetDeviceDescription() const {
    Log("GetDeviceDescription");
    return "Recording renderer";
}

uint32_t NiRecordingRender::GetCapabilityFlags() const {
    Log("GetCapabilityFlags");
    return m_uiCapabilityFlags;
}

bool NiRecordingRender::SupportsTextureFormat(uint32_t uiFormat) const {
    Log("SupportsTextureFormat", Format("%u", uiFormat));
    return m_bAnswer;
}

uint32_t NiRecordingRender::ApplyStates(NiPropertyState* pkPropertyState,
                                        NiEffectState* pkEffectState) {
    Log("ApplyStates", {}, pkPropertyState);
    return NiRender::ApplyStates(pkPropertyState, pkEffectState);
}

bool NiRecordingRender::PresentFrame() {
    Log("PresentFrame");
    return m_bAnswer;
}

bool NiRecordingRender::ClearTargets(const NiViewport* pkRect, uint32_t uiFlags) {
    if (pkRect) {
        Log("ClearTargets", Format("rect=(%g,%g,%g,%g) flags=%u", pkRect->m_fLeft,
                                   pkRect->m_fRight, pkRect->m_fTop, pkRect->m_fBottom, uiFlags));
    } else {
        Log("ClearTargets", Format("rect=none flags=%u", uiFlags));
    }
    return m_bAnswer;
}

uint32_t NiRecordingRender::GetScreenWidth() const {
    Log("GetScreenWidth");
    return m_uiScreenWidth;
}

uint32_t NiRecordingRender::GetScreenHeight() const {
    Log("GetScreenHeight");
    return m_uiScreenHeight;
}

NiImage* NiRecordingRender::GetBufferImage(uint32_t uiKind) {
    Log("GetBufferImage", Format("%u", uiKind));
    return nullptr;
}

bool NiRecordingRender::BlitImage(NiImage* pkImage, const NiPixelRect* pkSource, int iX, int iY,
                                  bool bColourKeyed) {
    std::string kSource = pkSource ? Format("(%d,%d,%d,%d)", pkSource->m_iLeft, pkSource->m_iRight,
                                            pkSource->m_iTop, pkSource->m_iBottom)
                                   : std::string("none");
    Log("BlitImage", Format("source=%s at=(%d,%d) keyed=%d", kSource.c_str(), iX, iY,
                            bColourKeyed ? 1 : 0),
        pkImage);
    return m_bAnswer;
}

bool NiRecordingRender::SetClearColour(const NiRgb& kColour) {
    Log("SetClearColour", Format("(%g,%g,%g)", kColour.r, kColour.g, kColour.b));
    return m_bAnswer;
}

void NiRecordingRender::SetStencilClearValue(uint32_t uiValue) {
    Log("SetStencilClearValue", Format("%u", uiValue));
}

float NiRecordingRender::GetFogScale() const {
    Log("GetFogScale");
    return m_fFogScale;
}

void NiRecordingRender::SetFogScale(float fScale) {
    Log("SetFogScale", Format("%g", fScale));
    m_fFogScale = fScale;
}

bool NiRecordingRender::LoadTexture(NiImage* pkImage, bool bAllowEviction, bool bPin) {
    Log("LoadTexture", Format("evict=%d pin=%d", bAllowEviction ? 1 : 0, bPin ? 1 : 0), pkImage);
    return m_bAnswer;
}

bool NiRecordingRender::PurgeAllTextures(bool bIncludePinned) {
    Log("PurgeAllTextures", Format("pinned=%d", bIncludePinned ? 1 : 0));
    return m_bAnswer;
}

bool NiRecordingRender::PurgeImageTextures(NiImage* pkImage) {
    Log("PurgeImageTextures", {}, pkImage);
    return m_bAnswer;
}

bool NiRecordingRender::QueryTextureMemory(uint32_t& uiTotal, uint32_t& uiFree) {
    Log("QueryTextureMemory");
    return NiRender::QueryTextureMemory(uiTotal, uiFree);
}

bool NiRecordingRender::GetTextureCounters(uint32_t auiCounters[4]) {
    Log("GetTextureCounters");
    return NiRender::GetTextureCounters(auiCounters);
}

uint32_t NiRecordingRender::GetTextureStateFlags() const {
    Log("GetTextureStateFlags");
    return NiRender::GetTextureStateFlags();
}

bool NiRecordingRender::SetMipSkipLevel(uint32_t uiLevels) {
    Log("SetMipSkipLevel", Format("%u", uiLevels));
    m_uiMipSkipLevel = uiLevels;
    return m_bAnswer;
}

uint32_t NiRecordingRender::GetMipSkipLevel() const {
    Log("GetMipSkipLevel");
    return m_uiMipSkipLevel;
}

void NiRecordingRender::StartScene(NiCamera* pkCamera) { Log("StartScene", {}, pkCamera); }

void NiRecordingRender::FinishScene() { Log("FinishScene"); }

void NiRecordingRender::ForgetEffect(NiDynamicEffect* pkEffect) {
    Log("ForgetEffect", {}, pkEffect);
}

void NiRecordingRender::SetViewFrame(const NiVec3& kLoc, const NiVec3& kDir, const NiVec3& kUp,
                                     const NiVec3& kRight, const NiFrustum& kFrustum,
                                     const NiViewport& kPort) {
    Log("SetViewFrame",
        Format("loc=%s dir=%s up=%s right=%s frustum=(%g,%g,%g,%g,%g,%g) port=(%g,%g,%g,%g)",
               Vec(kLoc).c_str(), Vec(kDir).c_str(), Vec(kUp).c_str(), Vec(kRight).c_str(),
               kFrustum.m_fLeft, kFrustum.m_fRight, kFrustum.m_fTop, kFrustum.m_fBottom,
               kFrustum.m_fNear, kFrustum.m_fFar, kPort.m_fLeft, kPort.m_fRight, kPort.m_fTop,
               kPort.m_fBottom));
}

void NiRecordingRender::SetModelTransform(const NiVec3& kTranslate, const NiMat3& kRotate,
                                          float fScale) {
    Log("SetModelTransform",
        Format("translate=%s rotate=(%g,%g,%g;%g,%g,%g;%g,%g,%g) scale=%g",
               Vec(kTranslate).c_str(), kRotate.GetEntry(0, 0), kRotate.GetEntry(0, 1),
               kRotate.GetEntry(0, 2), kRotate.GetEntry(1, 0), kRotate.GetEntry(1, 1),
               kRotate.GetEntry(1, 2), kRotate.GetEntry(2, 0), kRotate.GetEntry(2, 1),
               kRotate.GetEntry(2, 2), fScale));
}

void NiRecordingRender::DrawTriShape(NiTriShapeData* pkData, const NiBoundSphere& kBound) {
    Log("DrawTriShape", Bound(kBound), pkData);
}

void NiRecordingRender::DrawTriangles(NiTrianglesData* pkData, const NiBoundSphere& kBound) {
    Log("DrawTriangles", Bound(kBound), pkData);
}

void NiRecordingRender::DrawTriStrip(NiTriStripData* pkData, const NiBoundSphere& kBound) {
    Log("DrawTriStrip", Bound(kBound), pkData);
}

void NiRecordingRender::DrawTriStrips(NiTriStripsData* pkData, const NiBoundSphere& kBound) {
    Log("DrawTriStrips", Bound(kBound), pkData);
}

void NiRecordingRender::DrawParticles(NiParticlesData* pkData, const NiBoundSphere& kBound) {
    Log("DrawParticles", Bound(kBound), pkData);
}

void NiRecordingRender::DrawLines(NiLinesData* pkData, const NiBoundSphere& kBound) {
    Log("DrawLines", Bound(kBound), pkData);
}

bool NiRecordingRender::DrawScreenPolygon(uint32_t uiCount, const NiVec3* pkPositions,
                                          const NiVec2* pkTexCoords, const NiRgba* pkColours) {
    Log("DrawScreenPolygon", Format("count=%u uv=%d colours=%d", uiCount, pkTexCoords ? 1 : 0,
                                    pkColours ? 1 : 0),
        pkPositions);
    return m_bAnswer;
}

void NiRecordingRender::SetClipPlanes(NiPlaneEq* const* ppkPlanes, uint32_t uiCount,
                                      uint32_t uiFrustumCount, uint32_t uiFrustumMask) {
    m_kLastClipPlanes.clear();
    for (uint32_t i = 0; i < uiCount; ++i) m_kLastClipPlanes.push_back(*ppkPlanes[i]);
    Log("SetClipPlanes",
        Format("count=%u frustum=%u mask=0x%x", uiCount, uiFrustumCount, uiFrustumMask),
        ppkPlanes);
}

bool NiRecordingRender::PrepareImage(NiImage* pkImage) {
    Log("PrepareImage", {}, pkImage);
    return m_bPrepareAnswer;
}

void NiRecordingRender::ForgetGeometryData(NiGeometryData* pkData) {
    Log("ForgetGeometryData", {}, pkData);
}
