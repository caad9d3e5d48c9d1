// NiClusterAccumulator and NiClusterSorter: the collection list, box nodes from the
// sort-record pool, the three-axis cluster split, the pairwise box comparison and the
// hand-over of larger clusters to the pairwise sorter.
#include "engine/render/NiClusterAccumulator.h"

#include <algorithm>
#include <new>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiSortRecordPool.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiClusterAccumulator, NiAccumulator)
NI_IMPLEMENT_CONCRETE_LOADER(NiClusterAccumulator)

// ------------------------------------------------------------------------------ box nodes

namespace {
float AxisOf(const NiVec3& kV, int iAxis) { return iAxis == 0 ? kV.x : iAxis == 1 ? kV.y : kV.z; }
}  // namespace

NiBoxNode* NiBoxNode::Acquire() {
    void* pvRecord = NiSortRecordPool::Allocate(sizeof(NiBoxNode));
    return pvRecord ? new (pvRecord) NiBoxNode : nullptr;
}

void NiBoxNode::Release(NiBoxNode* pkBox) {
    if (!pkBox) return;
    pkBox->~NiBoxNode();
    NiSortRecordPool::Free(pkBox, sizeof(NiBoxNode));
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
        if (!pkBox) {
            // Out of memory: only the objects boxed so far are sorted and drawn.
            uiCount = m_uiCount = i;
            break;
        }
        pkBox->m_pkNode = pkNode;
        pkBox->m_uiOrder = i;
        if (m_spCamera) m_spCamera->NodeScreenBox(pkNode, pkBox->m_kMin, pkBox->m_kMax);
        m_ppkBoxes[i] = pkBox;
        m_puiRuns[i] = 0;
    }
    if (uiCount == 0) return;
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
            // The pairwise sorter writes the run back with the frontmost entry first.
            m_kRunItems.assign(ppkRun, ppkRun + uiLength);
            NiVec3 kContextEye = kEye;
            if (m_kOverlap.Sort(m_kRunItems.data(), static_cast<int>(uiLength), &CompareForSorter,
                                &kContextEye)) {
                m_bBrokeCycle = true;
            }
            for (uint32_t j = 0; j < uiLength; ++j)
                ppkRun[j] = static_cast<NiBoxNode*>(m_kRunItems[j]);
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

int NiClusterSorter::CompareForSorter(void* pvFirst, void* pvSecond, void* pvEye) {
    return CompareBoxes(static_cast<const NiBoxNode*>(pvFirst),
                        static_cast<const NiBoxNode*>(pvSecond), *static_cast<NiVec3*>(pvEye));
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
