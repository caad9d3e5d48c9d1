// NiLODNode: a switch node that picks its child from the camera's distance (level of
// detail), one distance range per child.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/NiSwitchNode.h"
#include "engine/core/NiVec3.h"

// The distances at which child i is shown: near <= distance < far, measured from centre
// (in the node's frame) when the node uses range positions. World values are derived.
struct NiLODRange {
    float near = 0.0f;
    float worldNear = 0.0f;
    float far = 0.0f;
    float worldFar = 0.0f;
    NiVec3 centre;
    NiVec3 worldCentre;
};

class NiLODNode : public NiSwitchNode {
    NI_DECLARE_CLASS(NiLODNode)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Bit 6 of the flags word: distances are measured from each range's centre rather
    // than from child 0's bound.
    static constexpr uint16_t POSITION_IN_RANGE_BIT = 6;

    NiLODNode();
    ~NiLODNode() override;

    bool GetPositionInRange() const { return GetFlagBit(POSITION_IN_RANGE_BIT); }
    void SetPositionInRange(bool bOn) { SetFlagBit(bOn, POSITION_IN_RANGE_BIT); }

    // Range slots (null for an empty slot or an index beyond them).
    uint32_t GetRangeCount() const { return static_cast<uint32_t>(m_kRanges.size()); }
    NiLODRange* GetRange(uint32_t uiIndex) const {
        return uiIndex < m_kRanges.size() ? m_kRanges[uiIndex].get() : nullptr;
    }
    // Sets range i (near, far, centre), adding slots as needed.
    void SetRange(uint32_t uiIndex, float fNear, float fFar, const NiVec3& kCentre);

    // The world transform, then each range's world centre and distances.
    void UpdateWorldTransform() override;
    // Chooses m_iIndex from the camera's distance: -1 when no range matches, or when the
    // distance is taken from child 0 and slot 0 is empty. The last matching range wins.
    void PrepareForDraw(NiCamera* pkCamera) override;
    void AfterDraw(NiCamera* pkCamera) override;
    // With update-only-active, the active child only; otherwise each child with a range,
    // stopping at the first that reports a collision.
    bool TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;
    int FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;

    NiObject* CreateCopy() override;
    // Record: the switch node's, then u32 range count and per range near, far (f32) and
    // centre (3 f32). A count the remaining bytes cannot hold fails the load.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    std::vector<std::unique_ptr<NiLODRange>> m_kRanges;  // lodRanges
};
