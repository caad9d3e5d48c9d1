// NiPairwiseSorter: precedence matrix from pairwise comparisons, then the order is taken
// from the back, breaking cycles at the least constrained item.
#include "engine/geometry/NiPairwiseSorter.h"

NiPairwiseSorter::NiPairwiseSorter(int iCapacity) { Allocate(iCapacity > 0 ? iCapacity : 0); }

NiPairwiseSorter::~NiPairwiseSorter() = default;

void NiPairwiseSorter::Allocate(int iCapacity) {
    m_iCapacity = iCapacity;
    m_iMatrixSize = iCapacity * iCapacity;
    // Contents are written by each sort before they are read.
    m_pucMatrix.reset(new uint8_t[static_cast<size_t>(m_iMatrixSize)]);
    m_piPredecessors.reset(new int[static_cast<size_t>(iCapacity)]);
    m_piSuccessors.reset(new int[static_cast<size_t>(iCapacity)]);
    m_ppItems.reset(new void*[static_cast<size_t>(iCapacity)]);
}

bool NiPairwiseSorter::Sort(void** ppItems, int iCount, Comparator pfnCompare, void* pContext) {
    if (!ppItems || iCount <= 0 || !pfnCompare) return false;
    if (iCount > m_iCapacity) Allocate(iCount);
    BuildPrecedence(ppItems, iCount, pfnCompare, pContext);
    return ExtractOrder(ppItems, iCount);
}

void NiPairwiseSorter::BuildPrecedence(void* const* ppItems, int iCount, Comparator pfnCompare,
                                       void* pContext) {
    for (int i = 0; i < iCount; ++i) {
        m_piPredecessors[i] = 0;
        m_piSuccessors[i] = 0;
        m_ppItems[i] = ppItems[i];
        Entry(i, i) = 0;
    }
    for (int i = 0; i < iCount; ++i) {
        for (int j = i + 1; j < iCount; ++j) {
            const int iOrder = pfnCompare(m_ppItems[i], m_ppItems[j], pContext);
            if (iOrder < 0) {  // i before j: j is placed after i
                Entry(j, i) = 1;
                Entry(i, j) = 0;
                ++m_piPredecessors[i];
                ++m_piSuccessors[j];
            } else if (iOrder > 0) {
                Entry(i, j) = 1;
                Entry(j, i) = 0;
                ++m_piPredecessors[j];
                ++m_piSuccessors[i];
            } else {
                Entry(i, j) = 0;
                Entry(j, i) = 0;
            }
        }
    }
}

bool NiPairwiseSorter::ExtractOrder(void** ppItems, int iCount) {
    bool bCycle = false;
    for (int iPlace = iCount - 1; iPlace >= 0; --iPlace) {
        int b = -1;
        for (int i = 0; i < iCount && b < 0; ++i) {
            if (m_piPredecessors[i] == 0) b = i;
        }
        if (b < 0) {
            // Every remaining item has something that must follow it: take the one with
            // the fewest, then the most constrained the other way, then the first.
            for (int i = 0; i < iCount; ++i) {
                if (m_piPredecessors[i] <= 0) continue;
                if (b < 0 || m_piPredecessors[i] < m_piPredecessors[b] ||
                    (m_piPredecessors[i] == m_piPredecessors[b] &&
                     m_piSuccessors[i] > m_piSuccessors[b])) {
                    b = i;
                }
            }
            bCycle = true;
        }
        ppItems[iPlace] = m_ppItems[b];
        for (int i = 0; i < iCount; ++i) {
            // Items already placed (by a broken cycle) keep their mark.
            if (Entry(b, i) == 1 && m_piPredecessors[i] > 0) --m_piPredecessors[i];
        }
        m_piSuccessors[b] = 0;
        m_piPredecessors[b] = -1;
    }
    return bCycle;
}
