// NiPairwiseSorter: orders a small group of items when only a pairwise comparison is known
// (answers may leave a pair in either order and need not be consistent).
#pragma once

#include <cstdint>
#include <memory>

class NiPairwiseSorter {
public:
    // (first, second, context): negative when first must come before second in the
    // output, positive when after, 0 when either order will do.
    using Comparator = int (*)(void* pFirst, void* pSecond, void* pContext);

    explicit NiPairwiseSorter(int iCapacity);
    ~NiPairwiseSorter();
    NiPairwiseSorter(const NiPairwiseSorter&) = delete;
    NiPairwiseSorter& operator=(const NiPairwiseSorter&) = delete;

    // Orders ppItems[0 .. iCount-1] in place, calling the comparator once per unordered
    // pair. True when a cycle of comparisons had to be broken. The buffers grow to iCount
    // when it exceeds the capacity.
    bool Sort(void** ppItems, int iCount, Comparator pfnCompare, void* pContext);

    int GetCapacity() const { return m_iCapacity; }

private:
    void Allocate(int iCapacity);
    void BuildPrecedence(void* const* ppItems, int iCount, Comparator pfnCompare, void* pContext);
    bool ExtractOrder(void** ppItems, int iCount);
    uint8_t& Entry(int x, int y) { return m_pucMatrix[x * m_iCapacity + y]; }

    int m_iCapacity = 0;
    int m_iMatrixSize = 0;
    // Entry (x, y) = 1: item x must be placed after item y.
    std::unique_ptr<uint8_t[]> m_pucMatrix;
    // Per item: unplaced items that must come after it; -1 once placed.
    std::unique_ptr<int[]> m_piPredecessors;
    // Per item: items it must come after; 0 once placed.
    std::unique_ptr<int[]> m_piSuccessors;
    std::unique_ptr<void*[]> m_ppItems;
};
