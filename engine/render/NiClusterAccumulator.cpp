// NiClusterAccumulator and NiClusterSorter: the collection list, the box-node pool, the
// three-axis cluster split, the pairwise box comparison and the overlap sorter.
#include "engine/render/NiClusterAccumulator.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiClusterAccumulator, NiAccumulator)
NI_IMPLEMENT_CONCRETE_LOADER(NiClusterAccumulator)

// ------------------------------------------------------------------------------ box-node pool

namespace {

// Box nodes are handed out from blocks of four; a released node goes to the head of the
// free list (last in, first out). The link is a full pointer.
constexpr int BOX_NODE_BLOCK = 4;

struct BoxNodePool {
    std::vector<std::unique_ptr<NiBoxNode[]>> kBlocks;
    NiBoxNode* pkFree = nullptr;
};

BoxNodePool& GetBoxNodePool() {
    static BoxNodePool s_kPool;
    return s_kPool;
}

float AxisOf(const NiVec3& kV, int iAxis) { return iAxis == 0 ? kV.x : iAxis == 1 ? kV.y : kV.z; }

}  // namespace

NiBoxNode* NiBoxNode::Acquire() {
    BoxNodePool& kPool = GetBoxNodePool();
    if (!kPool.pkFree) {
        kPool.kBlocks.emplace_back(new NiBoxNode[BOX_NODE_BLOCK]);
        NiBoxNode* pkBlock = kPool.kBlocks.back().get();
        for (int i = BOX_NODE_BLOCK - 1; i >= 0; --i) {
            pkBlock[i].m_pkNext = kPool.pkFree;
            kPool.pkFree = &pkBlock[i];
        }
    }
    NiBoxNode* pkBox = kPool.pkFree;
    kPool.pkFree = pkBox->m_pkNext;
    *pkBox = NiBoxNode();
    return pkBox;
}

void NiBoxNode::Release(NiBoxNode* pkBox) {
    if (!pkBox) return;
    BoxNodePool& kPool = GetBoxNodePool();
    pkBox->m_pkNode = nullptr;
    pkBox->m_pkNext = kPool.pkFree;
    kPool.pkFree = pkBox;
}

// ------------------------------------------------------------------------------ overlap sorter

NiClusterSorter::OverlapSorter::OverlapSorter(uint32_t uiCapacity) { Allocate(uiCapacity); }

NiClusterSorter::OverlapSorter::~OverlapSorter() { Free(); }

void NiClusterSorter::OverlapSorter::Allocate(uint32_t uiCapacity) {
    m_uiCapacity = uiCapacity;
    m_pucMatrix = new uint8_t[static_cast<std::size_t>(uiCapacity) * uiCapacity];
    m_piPredecessors = new int32_t[uiCapacity];
    m_piSuccessors = new int32_t[uiCapacity];
    m_ppkItems = new NiBoxNode*[uiCapacity];
}

void NiClusterSorter::OverlapSorter::Free() {
    delete[] m_pucMatrix;
    delete[] m_piPredecessors;
    delete[] m_piSuccessors;
    delete[] m_ppkItems;
    m_pucMatrix = nullptr;
    m_piPredecessors = m_piSuccessors = nullptr;
    m_ppkItems = nullptr;
    m_uiCapacity = 0;
}

bool NiClusterSorter::OverlapSorter::Sort(NiBoxNode** ppkItems, uint32_t uiCount,
                                          Comparator pfnCompare, const NiVec3& kEye) {
    if (uiCount > m_uiCapacity) {
        Free();
        Allocate(uiCount);
    }
    const uint32_t n = uiCount;
    auto Entry = [&](uint32_t x, uint32_t y) -> uint8_t& { return m_pucMatrix[x * n + y]; };

    // Precedence: (x, y) = 1 when x must be placed after y. The predecessor count of x is
    // the number of unplaced items that must come after it; the successor count, the
    // number of items it must come after.
    for (uint32_t i = 0; i < n; ++i) {
        m_piPredecessors[i] = 0;
        m_piSuccessors[i] = 0;
        m_ppkItems[i] = ppkItems[i];
        Entry(i, i) = 0;
    }
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = i + 1; j < n; ++j) {
            int iOrder = pfnCompare(m_ppkItems[i], m_ppkItems[j], kEye);
            Entry(i, j) = iOrder > 0 ? 1 : 0;
            Entry(j, i) = iOrder < 0 ? 1 : 0;
            if (iOrder < 0) {
                ++m_piPredecessors[i];
                ++m_piSuccessors[j];
            } else if (iOrder > 0) {
                ++m_piPredecessors[j];
                ++m_piSuccessors[i];
            }
        }
    }

    // Extraction from the last place to the first: an item nothing unplaced must follow
    // goes next; in a cycle the one the fewest must follow, then the one that must follow
    // the most, then the lowest index.
    bool bCycle = false;
    for (uint32_t uiPlace = n; uiPlace-- > 0;) {
        uint32_t b = n;
        for (uint32_t i = 0; i < n && b == n; ++i) {
            if (m_piPredecessors[i] == 0) b = i;
        }
        if (b == n) {
            bCycle = true;
            for (uint32_t i = 0; i < n; ++i) {
                if (m_piPredecessors[i] <= 0) continue;
                if (b == n || m_piPredecessors[i] < m_piPredecessors[b] ||
                    (m_piPredecessors[i] == m_piPredecessors[b] &&
                     m_piSuccessors[i] > m_piSuccessors[b])) {
                    b = i;
                }
            }
        }
        ppkItems[uiPlace] = m_ppkItems[b];
        for (uint32_t i = 0; i < n; ++i) {
            if (Entry(b, i) && m_piPredecessors[i] > 0) --m_piPredecessors[i];
        }
        m_piSuccessors[b] = 0;
        m_piPredecessors[b] = -1;
    }
    return bCycle;
}

// ------------------------------------------------------------------------------ cluster sorter

NiClusterSorter::NiClusterSorter() = default;

NiClusterSorter::~NiClusterSorter() {
    EndIteration();
    delete[] m_ppkBoxes;
    delete[] m_puiRuns;
}

void NiClusterSorter::SetCamera(NiCamera* pkCamera) { m_spCamera = pkCamera; }

void NiClusterSorter::Sort(NiSortNode* pkList) {
    EndIteration();  // boxes of an earlier sort that was never iterated
    m_bBrokeCycle = false;
    uint32_t uiCount = 0;
    for (NiSortNode* pkNode = pkList; pkNode; pkNode = pkNode->m_pkNext) ++uiCount;
    m_uiCount = uiCount;
    m_uiIteration = 0;
    if (uiCount == 0) return;
    if (m_uiCapacity < uiCount) {
        delete[] m_ppkBoxes;
        delete[] m_puiRuns;
        m_ppkBoxes = new NiBoxNode*[uiCount]();
        m_puiRuns = new uint32_t[uiCount]();
        m_uiCapacity = uiCount;
    }

    uint32_t i = 0;
    for (NiSortNode* pkNode = pkList; pkNode; pkNode = pkNode->m_pkNext, ++i) {
        NiBoxNode* pkBox = NiBoxNode::Acquire();
        pkBox->m_pkNode = pkNode;
        pkBox->m_uiOrder = i;
        if (m_spCamera) m_spCamera->NodeScreenBox(pkNode, pkBox->m_kMin, pkBox->m_kMax);
        m_ppkBoxes[i] = pkBox;
        m_puiRuns[i] = 0;
    }
    m_puiRuns[0] = uiCount;

    // Depth first, so that the runs end up ordered nearest first.
    SortAndSplitRuns(2);
    SortAndSplitRuns(1);
    SortAndSplitRuns(0);

    const NiVec3 kEye = m_spCamera ? m_spCamera->m_wLoc : NiVec3::Zero;
    for (uint32_t uiStart = 0; uiStart < uiCount;) {
        const uint32_t uiLength = m_puiRuns[uiStart] ? m_puiRuns[uiStart] : 1;
        NiBoxNode** ppkRun = m_ppkBoxes + uiStart;
        if (uiLength == 2) {
            if (CompareBoxes(ppkRun[0], ppkRun[1], kEye) == BEHIND) std::swap(ppkRun[0], ppkRun[1]);
        } else if (uiLength > 2) {
            if (m_kOverlap.Sort(ppkRun, uiLength, &CompareBoxes, kEye)) m_bBrokeCycle = true;
        }
        uiStart += uiLength;
    }
}

void NiClusterSorter::SortAndSplitRuns(int iAxis) {
    for (uint32_t uiStart = 0; uiStart < m_uiCount;) {
        const uint32_t uiEnd = uiStart + (m_puiRuns[uiStart] ? m_puiRuns[uiStart] : 1);
        std::sort(m_ppkBoxes + uiStart, m_ppkBoxes + uiEnd,
                  [iAxis](const NiBoxNode* a, const NiBoxNode* b) {
                      float fA = AxisOf(a->m_kMin, iAxis), fB = AxisOf(b->m_kMin, iAxis);
                      return fA < fB || (fA == fB && a->m_uiOrder < b->m_uiOrder);
                  });
        // Clusters: an entry joins while its minimum is not above the running maximum.
        uint32_t uiCluster = uiStart;
        float fMax = AxisOf(m_ppkBoxes[uiStart]->m_kMax, iAxis);
        for (uint32_t j = uiStart + 1; j < uiEnd; ++j) {
            m_puiRuns[j] = 0;
            const NiBoxNode* pkBox = m_ppkBoxes[j];
            if (AxisOf(pkBox->m_kMin, iAxis) <= fMax) {
                fMax = std::max(fMax, AxisOf(pkBox->m_kMax, iAxis));
                continue;
            }
            m_puiRuns[uiCluster] = j - uiCluster;
            uiCluster = j;
            fMax = AxisOf(pkBox->m_kMax, iAxis);
        }
        m_puiRuns[uiCluster] = uiEnd - uiCluster;
        uiStart = uiEnd;
    }
}

int NiClusterSorter::CompareBoxes(const NiBoxNode* pkA, const NiBoxNode* pkB,
                                  const NiVec3& kEye) {
    const NiVec3& kMinA = pkA->m_kMin;
    const NiVec3& kMaxA = pkA->m_kMax;
    const NiVec3& kMinB = pkB->m_kMin;
    const NiVec3& kMaxB = pkB->m_kMax;
    if (kMaxA.x < kMinB.x || kMaxB.x < kMinA.x) return EITHER;
    if (kMaxA.y < kMinB.y || kMaxB.y < kMinA.y) return EITHER;
    if (kMaxA.z < kMinB.z) return IN_FRONT;
    if (kMaxB.z < kMinA.z) return BEHIND;

    // Overlapping boxes: the point between the two spheres decides which side the eye is on.
    NiAVObject* pkObjectA = pkA->m_pkNode ? pkA->m_pkNode->m_pkObject : nullptr;
    NiAVObject* pkObjectB = pkB->m_pkNode ? pkB->m_pkNode->m_pkObject : nullptr;
    if (!pkObjectA || !pkObjectB) return EITHER;
    const NiBoundSphere& kBoundA = *pkObjectA->GetWorldBound();
    const NiBoundSphere& kBoundB = *pkObjectB->GetWorldBound();
    const float fRadii = kBoundA.radius + kBoundB.radius;
    const float f = (kBoundA.radius != 0.0f || kBoundB.radius != 0.0f)
                        ? kBoundB.radius / fRadii
                        : 1.0f;
    const NiVec3 kAB = kBoundA.centre - kBoundB.centre;
    const NiVec3 kBetween = kBoundB.centre + kAB * f;
    return kAB.Dot(kEye - kBetween) > 0.0f ? IN_FRONT : BEHIND;
}

void NiClusterSorter::BeginIteration() { m_uiIteration = m_uiCount; }

NiSortNode* NiClusterSorter::Next() {
    if (m_uiIteration == 0) return nullptr;
    --m_uiIteration;
    return m_ppkBoxes[m_uiIteration]->m_pkNode;
}

void NiClusterSorter::EndIteration() {
    for (uint32_t i = 0; i < m_uiCount; ++i) {
        NiBoxNode::Release(m_ppkBoxes[i]);
        m_ppkBoxes[i] = nullptr;
    }
    m_uiCount = 0;
    m_uiIteration = 0;
}

// ------------------------------------------------------------------------------ accumulator

NiClusterAccumulator::~NiClusterAccumulator() { EmptyCollection(); }

NiObject* NiClusterAccumulator::CreateCopy() { return new NiClusterAccumulator; }

void NiClusterAccumulator::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAccumulator::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiClusterAccumulator"));
}

bool NiClusterAccumulator::BeginCollect(NiCamera* pkCamera) {
    if (!NiAccumulator::BeginCollect(pkCamera)) return false;
    m_kSorter.SetCamera(pkCamera);
    return true;
}

bool NiClusterAccumulator::TakeObject(NiAVObject* pkObject) {
    if (!m_pkCamera || !pkObject) return false;
    Collect(pkObject);
    return true;
}

void NiClusterAccumulator::Collect(NiAVObject* pkObject) {
    NiSortNode* pkNode = m_pkCamera->MakeSortNode(pkObject);
    pkNode->m_pkNext = nullptr;
    if (m_pkTail) {
        m_pkTail->m_pkNext = pkNode;
    } else {
        m_pkHead = pkNode;
    }
    m_pkTail = pkNode;
    ++m_uiCollected;
}

void NiClusterAccumulator::EndCollect() {
    if (!m_pkCamera) return;
    NiRef<NiCamera> spCamera = m_pkCamera;  // held while the collected objects are drawn
    m_kSorter.Sort(m_pkHead);
    m_kSorter.BeginIteration();
    while (NiSortNode* pkNode = m_kSorter.Next()) spCamera->DrawCollected(pkNode);
    m_kSorter.EndIteration();
    EmptyCollection();
    m_kSorter.SetCamera(nullptr);
    NiAccumulator::EndCollect();
}

void NiClusterAccumulator::EmptyCollection() {
    NiSortNode* pkNode = m_pkHead;
    m_pkHead = m_pkTail = nullptr;
    m_uiCollected = 0;
    while (pkNode) {
        NiSortNode* pkNext = pkNode->m_pkNext;
        NiSortNode::Free(pkNode);
        pkNode = pkNext;
    }
}
