// NiRender: the abstract renderer every engine object draws through, with the process-wide
// list of live renderers and the draw-time state (property state, effect state,
// accumulator) that travels with each draw.
#pragma once

#include <cstdint>

#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRgb.h"
#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"
#include "engine/render/NiAccumulator.h"
#include "engine/render/NiFrustum.h"

// Marks the inline functions that engine_core code calls on renderers and cameras.
// engine_core links without this library, so its code must not call members through a
// NiRender or NiCamera pointer: the sanitizer's dynamic type check at such a call needs
// the class's type information, which only this library's objects define. These
// functions are static and skip that check on their own pointer uses.
#define NI_CORE_ACCESS __attribute__((no_sanitize("vptr")))

class NiAVObject;
class NiCamera;
class NiDynamicEffect;
class NiEffectState;
class NiGeometryData;
class NiImage;
class NiLinesData;
class NiParticlesData;
class NiPlaneEq;
class NiPropertyState;
class NiRgba;
class NiTriShapeData;
class NiTrianglesData;
class NiTriStripData;
class NiTriStripsData;

class NiRender : public NiObject {
    NI_DECLARE_CLASS(NiRender)

public:
    // Flags of ClearTargets.
    enum : uint32_t {
        CLEAR_COLOUR = 1,
        CLEAR_STENCIL = 2,
        CLEAR_DEPTH = 4,
    };
    // Kinds of GetBufferImage.
    enum : uint32_t {
        BUFFER_BACK = 1,
        BUFFER_FRONT = 2,
    };
    // What the base ApplyStates answers: the states were not checked.
    static constexpr uint32_t STATES_NOT_CHECKED = 0x800000;

    // No accumulator, no states; the renderer joins the tail of the live-renderer list.
    NiRender();
    // Leaves the image system's renderer list and the live-renderer list, then releases
    // the effect state, the property state and the accumulator, in that order.
    ~NiRender() override;

    // A renderer is not duplicated: a copy is the renderer itself.
    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // --- The renderer's own operations.
    virtual const char* GetDeviceDescription() const = 0;
    virtual uint32_t GetCapabilityFlags() const = 0;
    virtual bool SupportsTextureFormat(uint32_t uiFormat) const = 0;
    // Problem flags of drawing with these states; the base answers STATES_NOT_CHECKED.
    virtual uint32_t ApplyStates(NiPropertyState* pkPropertyState,
                                 NiEffectState* pkEffectState);
    virtual bool PresentFrame() = 0;
    // Clears within the rectangle (the whole target for null); CLEAR_* flags.
    virtual bool ClearTargets(const NiViewport* pkRect, uint32_t uiFlags) = 0;
    virtual uint32_t GetScreenWidth() const = 0;
    virtual uint32_t GetScreenHeight() const = 0;
    // BUFFER_BACK or BUFFER_FRONT; null for anything else.
    virtual NiImage* GetBufferImage(uint32_t uiKind) = 0;
    // Copies an image (or the rectangle of it) to (iX, iY) of the back buffer; with
    // bColourKeyed black pixels are not copied.
    virtual bool BlitImage(NiImage* pkImage, const NiPixelRect* pkSource, int iX, int iY,
                           bool bColourKeyed) = 0;
    virtual bool SetClearColour(const NiRgb& kColour) = 0;
    virtual void SetStencilClearValue(uint32_t uiValue);
    virtual float GetFogScale() const;
    virtual void SetFogScale(float fScale);
    virtual bool LoadTexture(NiImage* pkImage, bool bAllowEviction, bool bPin) = 0;
    virtual bool PurgeAllTextures(bool bIncludePinned) = 0;
    virtual bool PurgeImageTextures(NiImage* pkImage) = 0;
    // Base: false, outputs untouched.
    virtual bool QueryTextureMemory(uint32_t& uiTotal, uint32_t& uiFree);
    virtual bool GetTextureCounters(uint32_t auiCounters[4]);
    virtual uint32_t GetTextureStateFlags() const;
    virtual bool SetMipSkipLevel(uint32_t uiLevels) = 0;
    virtual uint32_t GetMipSkipLevel() const = 0;
    virtual void StartScene(NiCamera* pkCamera);
    virtual void FinishScene();
    // Drops whatever the renderer keeps for the effect (it is being destroyed).
    virtual void ForgetEffect(NiDynamicEffect* pkEffect);
    virtual void SetViewFrame(const NiVec3& kLoc, const NiVec3& kDir, const NiVec3& kUp,
                              const NiVec3& kRight, const NiFrustum& kFrustum,
                              const NiViewport& kPort) = 0;
    // Model-to-world transform of the next draw call.
    virtual void SetModelTransform(const NiVec3& kTranslate, const NiMat3& kRotate,
                                   float fScale) = 0;
    virtual void DrawTriShape(NiTriShapeData* pkData, const NiBoundSphere& kBound) = 0;
    virtual void DrawTriangles(NiTrianglesData* pkData, const NiBoundSphere& kBound) = 0;
    virtual void DrawTriStrip(NiTriStripData* pkData, const NiBoundSphere& kBound) = 0;
    virtual void DrawTriStrips(NiTriStripsData* pkData, const NiBoundSphere& kBound) = 0;
    virtual void DrawParticles(NiParticlesData* pkData, const NiBoundSphere& kBound) = 0;
    virtual void DrawLines(NiLinesData* pkData, const NiBoundSphere& kBound) = 0;
    // Screen-space vertices (x, y in 0..1 of the viewport, y up); the texture coordinates
    // and colours may be null.
    virtual bool DrawScreenPolygon(uint32_t uiCount, const NiVec3* pkPositions,
                                   const NiVec2* pkTexCoords, const NiRgba* pkColours) = 0;
    // The culling planes active for the next draw: uiCount planes, uiFrustumCount of them
    // frustum planes (indices 0 to 5) whose bits are in uiFrustumMask.
    virtual void SetClipPlanes(NiPlaneEq* const* ppkPlanes, uint32_t uiCount,
                               uint32_t uiFrustumCount, uint32_t uiFrustumMask) = 0;
    // Readies an image for use; the base answers true.
    virtual bool PrepareImage(NiImage* pkImage);
    // Drops whatever the renderer keeps for the data (it is being destroyed).
    virtual void ForgetGeometryData(NiGeometryData* pkData);

    // --- Draw-time state, set directly by its users.
    // NI_CORE_ACCESS: a sorting node in engine_core swaps the renderer's accumulator.
    NI_CORE_ACCESS NiAccumulator* GetAccumulator() const { return m_spAccumulator; }
    NI_CORE_ACCESS void SetAccumulator(NiAccumulator* pkAccumulator) {
        m_spAccumulator = pkAccumulator;
    }
    NiPropertyState* GetPropertyState() const { return m_pkPropertyState; }
    NiEffectState* GetEffectState() const { return m_pkEffectState; }
    // Each holds one reference to the state it is given and releases the one before.
    // Inline (and NI_CORE_ACCESS) because shapes in the libraries below this one set them.
    NI_CORE_ACCESS void SetPropertyState(NiPropertyState* pkState) {
        if (pkState == m_pkPropertyState) return;
        if (pkState) pkState->AddRef();
        NiPropertyState* pkOld = m_pkPropertyState;
        m_pkPropertyState = pkState;
        if (pkOld) pkOld->DecRefCount();
    }
    NI_CORE_ACCESS void SetEffectState(NiEffectState* pkState) {
        if (pkState == m_pkEffectState) return;
        if (pkState) pkState->AddRef();
        NiEffectState* pkOld = m_pkEffectState;
        m_pkEffectState = pkState;
        if (pkOld) pkOld->DecRefCount();
    }

    // False without an accumulator; otherwise the accumulator's TakeObject. True means
    // the object was taken for drawing later and must not be drawn now.
    bool OfferToAccumulator(NiAVObject* pkObject) {
        NiAccumulator* pkAccumulator = m_spAccumulator;
        return pkAccumulator && pkAccumulator->TakeObject(pkObject);
    }

    // Draws one collected object at once, with its own property and effect states, and
    // with no accumulator so that it is not collected again; the renderer's accumulator
    // and states are as before afterwards. Its controllers' results are applied first,
    // unless the caller knows they were applied when the object was offered in this very
    // scene walk (bApplyResults false: applying them again would only repeat the work).
    void DrawCollected(NiCamera* pkCamera, NiSortNode* pkNode, bool bApplyResults = true);

    // --- The live renderers, in creation order.
    static NiRender* GetFirstRender() { return ms_pkFirst; }
    NiRender* GetNextRender() const { return m_pkNextLive; }

    // ForgetEffect / ForgetGeometryData on every live renderer, in list order. Destructors
    // of effects and geometry data call these; with no renderer they do nothing.
    NI_CORE_ACCESS static void ForgetEffectEverywhere(NiDynamicEffect* pkEffect) {
        for (NiRender* pkRender = ms_pkFirst; pkRender; pkRender = pkRender->m_pkNextLive)
            pkRender->ForgetEffect(pkEffect);
    }
    NI_CORE_ACCESS static void ForgetGeometryDataEverywhere(NiGeometryData* pkData) {
        for (NiRender* pkRender = ms_pkFirst; pkRender; pkRender = pkRender->m_pkNextLive)
            pkRender->ForgetGeometryData(pkData);
    }

private:
    NiRef<NiAccumulator> m_spAccumulator;
    NiPropertyState* m_pkPropertyState = nullptr;  // counted
    NiEffectState* m_pkEffectState = nullptr;      // counted

    // Links of the live-renderer list (intrusive, so joining it cannot fail).
    NiRender* m_pkNextLive = nullptr;
    NiRender* m_pkPrevLive = nullptr;
    static inline NiRender* ms_pkFirst = nullptr;
    static inline NiRender* ms_pkLast = nullptr;
};
