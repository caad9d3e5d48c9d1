// NiClusterAccumulator: collects every shape offered during a camera's scene walk and, at
// its end, draws them back to front as ordered by its NiClusterSorter: screen boxes are
// split into clusters that overlap on depth, y and x, and each cluster is ordered by
// pairwise comparisons.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/NiRef.h"
#include "engine/core/NiVec3.h"
#include "engine/geometry/NiPairwiseSorter.h"
#include "engine/render/NiAccumulator.h"

class NiCamera;

// One collected object while the cluster sorter orders it: its screen box (x and y in
// -1..1, depth 0 at the near plane to 1 at the far one).
struct NiBoxNode {
    NiSortNode* m_pkNode = nullptr;
    NiVec3 m_kMin;
    NiVec3 m_kMax;
    uint32_t m_uiOrder = 0;  // place in the collection list: ties keep offer order

    // Box nodes are records of the process-wide NiSortRecordPool (blocks of 4 that never
    // shrink until exit). Acquire answers null only when memory runs out.
    static NiBoxNode* Acquire();
    static void Release(NiBoxNode* pkBox);
};

class NiClusterSorter {
public:
    // Comparison result of CompareBoxes.
    enum : int { IN_FRONT = -1, EITHER = 0, BEHIND = 1 };
    // Capacity of the pairwise sorter at construction (it grows for larger clusters).
    static constexpr int OVERLAP_CAPACITY = 16;

    NiClusterSorter();
    virtual ~NiClusterSorter();
    NiClusterSorter(const NiClusterSorter&) = delete;
    NiClusterSorter& operator=(const NiClusterSorter&) = delete;

    // Orders the collected nodes of a list linked through m_pkNext, front to back.
    virtual void Sort(NiSortNode* pkList);
    // Hands out the sorted nodes from the last entry to the first (back to front), then
    // null.
    virtual void BeginIteration();
    virtual NiSortNode* Next();
    // Returns every box node to its pool.
    virtual void EndIteration();

    // IN_FRONT when A lies in front of B as seen from the eye, BEHIND when behind, EITHER
    // when their screen boxes do not overlap in x or y.
    static int CompareBoxes(const NiBoxNode* pkA, const NiBoxNode* pkB, const NiVec3& kEye);

    NiCamera* GetCamera() const { return m_spCamera; }
    void SetCamera(NiCamera* pkCamera);
    uint32_t GetCount() const { return m_uiCount; }
    uint32_t GetCapacity() const { return m_uiCapacity; }
    // Whether the last Sort had to break a cycle of pairwise orders.
    bool BrokeCycle() const { return m_bBrokeCycle; }

private:
    // CompareBoxes in the pairwise sorter's form; the context is the eye.
    static int CompareForSorter(void* pvFirst, void* pvSecond, void* pvEye);

    // Sorts every current run by the minimum on the axis (0 x, 1 y, 2 depth), then
    // splits each run into clusters that overlap on it.
    void SortAndSplitRuns(int iAxis);

    NiRef<NiCamera> m_spCamera;
    uint32_t m_uiCount = 0;
    uint32_t m_uiCapacity = 0;
    NiBoxNode** m_ppkBoxes = nullptr;
    uint32_t* m_puiRuns = nullptr;  // length of the run starting at each entry, else 0
    uint32_t m_uiIteration = 0;     // next entry to hand out, plus 1
    bool m_bBrokeCycle = false;
    NiPairwiseSorter m_kOverlap{OVERLAP_CAPACITY};
    std::vector<void*> m_kRunItems;  // one run handed to the pairwise sorter
};

class NiClusterAccumulator : public NiAccumulator {
    NI_DECLARE_CLASS(NiClusterAccumulator)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiClusterAccumulator() = default;
    // Releases whatever is still collected.
    ~NiClusterAccumulator() override;

    // A new default accumulator (nothing collected, no camera).
    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // The base test; then the sorter takes the camera.
    bool BeginCollect(NiCamera* pkCamera) override;
    // Keeps the object (with the camera's inactive-plane mask) at the tail of the
    // collection; false only outside a collection, where there is no camera to draw with.
    bool TakeObject(NiAVObject* pkObject) override;
    // Sorts the collection, draws it back to front through the camera, empties it and
    // forgets the camera. Nothing outside a collection.
    void EndCollect() override;

    // Objects collected so far.
    uint32_t GetCollectedCount() const { return m_uiCollected; }
    const NiClusterSorter& GetSorter() const { return m_kSorter; }

protected:
    // Appends a node for the object to the collection list.
    void Collect(NiAVObject* pkObject);
    // Releases every collected node.
    void EmptyCollection();

    NiSortNode* m_pkHead = nullptr;  // collection list in offer order, linked by m_pkNext
    NiSortNode* m_pkTail = nullptr;
    uint32_t m_uiCollected = 0;
    NiClusterSorter m_kSorter;
};
