// NiAlphaAccumulator: the cluster accumulator that takes only alpha-blended shapes, so that
// opaque geometry is drawn at once and the blended geometry after it, back to front.
//
// Two options serve a scene that is drawn whole every frame:
// - opaque front to back: opaque shapes that test and write depth are kept too and drawn
//   nearest first once the walk ends, so that hidden pixels fail the depth test before they
//   are shaded. Their order among themselves only decides depth ties; anything else drawn at
//   once (a blended shape outside the sort, a shape that does not test or write depth) first
//   draws the opaque shapes offered before it, so it keeps its place relative to them.
// - a background pass: drawn once per collection after those opaque shapes and before
//   anything else, for what lies behind the whole scene (a sky drawn only where no shape
//   wrote depth).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/NiClusterAccumulator.h"

class NiPropertyState;

class NiAlphaAccumulator : public NiClusterAccumulator {
    NI_DECLARE_CLASS(NiAlphaAccumulator)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiAlphaAccumulator() = default;
    ~NiAlphaAccumulator() override;

    // A new accumulator with the same honour-no-sort setting.
    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    bool BeginCollect(NiCamera* pkCamera) override;
    // The alpha property of the renderer's current property state (the offering shape's
    // own) decides: no property, blending off, or the no-sort bit while honour-no-sort is
    // on, and the object is declined (drawn at once). Otherwise it is collected. With
    // opaque front to back on, declined opaque shapes that test and write depth are kept
    // as well (and the answer is true).
    bool TakeObject(NiAVObject* pkObject) override;
    // The kept opaque shapes, the background pass, then the blended shapes back to front.
    void EndCollect() override;

    bool GetHonourNoSort() const { return m_bHonourNoSort; }
    void SetHonourNoSort(bool bHonour) { m_bHonourNoSort = bHonour; }
    bool GetOpaqueFrontToBack() const { return m_bOpaqueFrontToBack; }
    void SetOpaqueFrontToBack(bool bOn) { m_bOpaqueFrontToBack = bOn; }
    // The pass runs with no accumulator and the renderer's property and effect states
    // kept; the collecting camera's view frame is given back to the renderer afterwards.
    // An empty function: none.
    void SetBackgroundPass(std::function<void()> kPass) { m_kBackground = std::move(kPass); }
    bool HasBackgroundPass() const { return static_cast<bool>(m_kBackground); }

    // Opaque shapes kept and not yet drawn.
    uint32_t GetKeptOpaqueCount() const { return static_cast<uint32_t>(m_kOpaque.size()); }

private:
    // Whether the renderer's current property state draws an opaque shape that tests and
    // writes depth (one that may be drawn in any order).
    static bool IsReorderable(NiPropertyState* pkState);
    // Draws the kept opaque shapes, nearest first, and forgets them.
    void DrawKeptOpaque();
    // Runs the background pass unless it has run in this collection.
    void DrawBackground();
    void ForgetKeptOpaque();

    struct KeptOpaque {
        float fNear;  // distance of the bound's nearest point along the view
        uint32_t uiOrder;
        NiSortNode* pkNode;
    };

    bool m_bHonourNoSort = true;
    bool m_bOpaqueFrontToBack = false;
    bool m_bBackgroundDrawn = false;
    uint32_t m_uiOffered = 0;
    std::vector<KeptOpaque> m_kOpaque;
    std::function<void()> m_kBackground;
};
