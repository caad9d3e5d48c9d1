// NiMorphData: morph targets (vertex sets, each with a float-key weight curve), shared by
// every controller that morphs with them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/NiFloatKey.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiVec3.h"

// One target: V vertices and the weight keys (a cursor kept between evaluations).
struct NiMorphTarget {
    std::vector<NiVec3> m_kVertices;
    NiFloatKeySequence m_kKeys;
    uint32_t m_uiLastIndex = 0;
};

class NiMorphData : public NiObject {
    NI_DECLARE_CLASS(NiMorphData)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiMorphData() = default;

    uint32_t GetNumTargets() const { return m_uiNumTargets; }
    uint32_t GetNumVertsPerTarget() const { return m_uiNumVertsPerTarget; }
    bool IsRelative() const { return m_bRelative; }
    void SetRelative(bool bRelative) { m_bRelative = bRelative; }
    NiMorphTarget* GetTarget(uint32_t i) const {
        return i < m_uiNumTargets ? &m_spTargets[i] : nullptr;
    }
    // Frees the old targets and makes uiTargets empty ones of uiVerts vertices each.
    void ReplaceTargets(uint32_t uiTargets, uint32_t uiVerts);

    // Shared by copies.
    NiObject* CreateCopy() override { return this; }
    // Record: T, V, relative (u8, true only for 1); per target the key count, the key
    // type, the keys and V vertices. Counts beyond the data fail the load before anything
    // is allocated.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    uint32_t m_uiNumTargets = 0;
    uint32_t m_uiNumVertsPerTarget = 0;
    std::unique_ptr<NiMorphTarget[]> m_spTargets;
    bool m_bRelative = false;
};
