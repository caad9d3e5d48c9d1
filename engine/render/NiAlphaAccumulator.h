// NiAlphaAccumulator: the cluster accumulator that takes only alpha-blended shapes, so that
// opaque geometry is drawn at once and the blended geometry after it, back to front.
#pragma once

#include <cstdint>

#include "engine/render/NiClusterAccumulator.h"

class NiAlphaAccumulator : public NiClusterAccumulator {
    NI_DECLARE_CLASS(NiAlphaAccumulator)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiAlphaAccumulator() = default;

    // A new accumulator with the same honour-no-sort setting.
    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // The alpha property of the renderer's current property state (the offering shape's
    // own) decides: no property, blending off, or the no-sort bit while honour-no-sort is
    // on, and the object is declined (drawn at once). Otherwise it is collected.
    bool TakeObject(NiAVObject* pkObject) override;

    bool GetHonourNoSort() const { return m_bHonourNoSort; }
    void SetHonourNoSort(bool bHonour) { m_bHonourNoSort = bHonour; }

private:
    bool m_bHonourNoSort = true;
};
