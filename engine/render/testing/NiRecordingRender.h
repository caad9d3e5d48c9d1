// NiRecordingRender: a renderer for tests that draws nothing and logs every call it
// receives, with its arguments and the draw-time state at the time of the call.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/NiPlaneEq.h"
#include "engine/render/NiRender.h"

// One call: the operation's name, its arguments as text, the main pointer argument (data,
// camera, image, effect, plane array; null when none) and the renderer's accumulator,
// property state and effect state when the call arrived.
struct NiRecordedCall {
    std::string m_kName;
    std::string m_kArgs;
    const void* m_pvObject = nullptr;
    const NiAccumulator* m_pkAccumulator = nullptr;
    const NiPropertyState* m_pkPropertyState = nullptr;
    const NiEffectState* m_pkEffectState = nullptr;

    // "Name" or "Name args".
    std::string ToString() const { return m_kArgs.empty() ? m_kName : m_kName + " " + m_kArgs; }
};

class NiRecordingRender : public NiRender {
    NI_DECLARE_CLASS(NiRecordingRender)

public:
    NiRecordingRender() = default;
    ~NiRecordingRender() override = default;

    // --- The log.
    const std::vector<NiRecordedCall>& GetCalls() const { return m_kCalls; }
    // Names in call order.
    std::vector<std::string> Names() const;
    // Full lines ("Name args") of the calls of one name, in order.
    std::vector<std::string> Lines(const char* pcName) const;
    // Number of calls of one name.
    size_t Count(const char* pcName) const;
    void ClearLog()
    {
        std::lock_guard<std::mutex> kLock(m_kLogLock);
        m_kCalls.clear();
    }
    // The planes of the last SetClipPlanes, copied by value.
    const std::vector<NiPlaneEq>& GetLastClipPlanes() const { return m_kLastClipPlanes; }

    // --- Answers the renderer gives (settable by tests).
    uint32_t m_uiScreenWidth = 640;
    uint32_t m_uiScreenHeight = 480;
    uint32_t m_uiCapabilityFlags = 0;
    bool m_bAnswer = true;  // answer of every bool operation without a base answer
    bool m_bPrepareAnswer = true;  // answer of PrepareImage

    // --- NiRender.
    const char* GetDeviceDescription() const override;
    uint32_t GetCapabilityFlags() const override;
    bool SupportsTextureFormat(uint32_t uiFormat) const override;
    uint32_t ApplyStates(NiPropertyState* pkPropertyState, NiEffectState* pkEffectState) override;
    bool PresentFrame() override;
    bool ClearTargets(const NiViewport* pkRect, uint32_t uiFlags) override;
    uint32_t GetScreenWidth() const override;
    uint32_t GetScreenHeight() const override;
    NiImage* GetBufferImage(uint32_t uiKind) override;
    bool BlitImage(NiImage* pkImage, const NiPixelRect* pkSource, int iX, int iY,
                   bool bColourKeyed) override;
    bool SetClearColour(const NiRgb& kColour) override;
    void SetStencilClearValue(uint32_t uiValue) override;
    float GetFogScale() const override;
    void SetFogScale(float fScale) override;
    bool LoadTexture(NiImage* pkImage, bool bAllowEviction, bool bPin) override;
    bool PurgeAllTextures(bool bIncludePinned) override;
    bool PurgeImageTextures(NiImage* pkImage) override;
    bool QueryTextureMemory(uint32_t& uiTotal, uint32_t& uiFree) override;
    bool GetTextureCounters(uint32_t auiCounters[4]) override;
    uint32_t GetTextureStateFlags() const override;
    bool SetMipSkipLevel(uint32_t uiLevels) override;
    uint32_t GetMipSkipLevel() const override;
    void StartScene(NiCamera* pkCamera) override;
    void FinishScene() override;
    void ForgetEffect(NiDynamicEffect* pkEffect) override;
    void SetViewFrame(const NiVec3& kLoc, const NiVec3& kDir, const NiVec3& kUp,
                      const NiVec3& kRight, const NiFrustum& kFrustum,
                      const NiViewport& kPort) override;
    void SetModelTransform(const NiVec3& kTranslate, const NiMat3& kRotate,
                           float fScale) override;
    void DrawTriShape(NiTriShapeData* pkData, const NiBoundSphere& kBound) override;
    void DrawTriangles(NiTrianglesData* pkData, const NiBoundSphere& kBound) override;
    void DrawTriStrip(NiTriStripData* pkData, const NiBoundSphere& kBound) override;
    void DrawTriStrips(NiTriStripsData* pkData, const NiBoundSphere& kBound) override;
    void DrawParticles(NiParticlesData* pkData, const NiBoundSphere& kBound) override;
    void DrawLines(NiLinesData* pkData, const NiBoundSphere& kBound) override;
    bool DrawScreenPolygon(uint32_t uiCount, const NiVec3* pkPositions,
                           const NiVec2* pkTexCoords, const NiRgba* pkColours) override;
    void SetClipPlanes(NiPlaneEq* const* ppkPlanes, uint32_t uiCount, uint32_t uiFrustumCount,
                       uint32_t uiFrustumMask) override;
    bool PrepareImage(NiImage* pkImage) override;
    void ForgetGeometryData(NiGeometryData* pkData) override;

private:
    // Logs are appended from const getters too.
    void Log(const char* pcName, std::string kArgs = {}, const void* pvObject = nullptr) const;

    mutable std::vector<NiRecordedCall> m_kCalls;
    mutable std::mutex m_kLogLock;
    std::vector<NiPlaneEq> m_kLastClipPlanes;
    uint32_t m_uiMipSkipLevel = 0;
    float m_fFogScale = 1.0f;
};
