// NiSortAdjustNode: a node that chooses how its subtree is depth-sorted when drawn: like
// its parent, not at all, or through an accumulator of its own.
#pragma once

#include <cstdint>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"

class NiAccumulator;

class NiSortAdjustNode : public NiNode {
    NI_DECLARE_CLASS(NiSortAdjustNode)
    NI_DECLARE_CREATE_FUNCTION
public:
    enum SortingMode : int32_t { SORT_AS_PARENT = 0, SORT_NONE = 1, SORT_OWN = 2 };

    // SORT_AS_PARENT, no accumulator.
    NiSortAdjustNode();
    // Releases the accumulator.
    ~NiSortAdjustNode() override;

    NiAccumulator* GetAccumulator() const { return m_spAccumulator; }
    void SetAccumulator(NiAccumulator* pkAccumulator);

    // Draws the children with the renderer's accumulator set as the mode asks, and puts
    // the renderer's previous accumulator back afterwards.
    void DrawSelf(NiCamera* pkCamera) override;

    // The node's copy, the mode and a copy of the accumulator.
    NiObject* CreateCopy() override;
    // Record: the node's, then sortingMode (i32) and, for files at or above "3.01", the
    // accumulator's link id.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The node's equality, the same mode and equal accumulators (or both none).
    bool IsEqualTo(const NiObject* pkOther) const override;

    int32_t sortingMode = SORT_AS_PARENT;

private:
    NiRef<NiAccumulator> m_spAccumulator;  // accumulator
};
