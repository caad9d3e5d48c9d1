// NiClodData: record, preparation of the full-detail state by applying every split, and
// the level moves (refine, coarsen, SetLevel) shared by every mesh state of the data.
#include "engine/geometry/NiClodData.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiClodData, NiTriBasedGeomData)
NI_IMPLEMENT_CONCRETE_LOADER(NiClodData)

namespace {

constexpr uint16_t NONE = NiClodMesh::NONE;

// Cyclic corner order 0 -> 1 -> 2 -> 0.
inline uint8_t After(int c) { return static_cast<uint8_t>((c + 1) % 3); }
inline uint8_t Before(int c) { return static_cast<uint8_t>((c + 2) % 3); }

// Wedge-word bits: which corners of the new triangles reuse an existing wedge.
constexpr uint16_t T1C0_FROM_N0 = 0x001;
constexpr uint16_t T1C0_FROM_N1 = 0x002;
constexpr uint16_t T1C2_FROM_N0 = 0x004;
constexpr uint16_t T2C1_FROM_T1 = 0x008;
constexpr uint16_t T2C1_FROM_N2 = 0x010;
constexpr uint16_t T1C1_FROM_N1 = 0x020;
constexpr uint16_t T2C2_FROM_T1 = 0x040;
constexpr uint16_t T2C2_FROM_N3 = 0x080;
constexpr uint16_t T2C0_FROM_N2 = 0x100;
constexpr uint16_t T2C0_FROM_N3 = 0x200;

// Gives the fan triangles of one side their new wedges run by run: runs that carry the
// wedge of the side's first triangle share the side's first new wedge, every other run
// takes the next new wedge number.
struct RunState {
    uint16_t firstWedge = NONE;
    uint16_t firstNew = NONE;
    uint16_t runWedge = NONE;
    uint16_t runNew = NONE;

    uint16_t Next(uint16_t usWedge, uint32_t& ruiNextNumber) {
        if (firstWedge == NONE) {
            firstWedge = runWedge = usWedge;
            firstNew = runNew = static_cast<uint16_t>(ruiNextNumber++);
        } else if (usWedge != runWedge) {
            runWedge = usWedge;
            runNew = usWedge == firstWedge ? firstNew : static_cast<uint16_t>(ruiNextNumber++);
        }
        return runNew;
    }
};

void PushOnce(std::vector<uint16_t>& rkList, uint16_t usValue) {
    if (std::find(rkList.begin(), rkList.end(), usValue) == rkList.end()) rkList.push_back(usValue);
}

}  // namespace

NiClodData::~NiClodData() {
    NiFreeArray(m_pWedges);
    NiFreeArray(m_pSplits);
}

// ------------------------------------------------------------------------------ mesh states

NiRef<NiClodMesh> NiClodData::GetInstanceMesh() {
    if (!m_spTemplate) return nullptr;
    // The data's own reference and a first shape's: later shapes get copies.
    if (m_spTemplate->GetRefCount() >= 2) return NiRef<NiClodMesh>(new NiClodMesh(*m_spTemplate));
    return m_spTemplate;
}

uint16_t NiClodData::ActiveSlotCount(const NiClodMesh& kMesh) const {
    if (kMesh.m_usActiveWedges == 0 || kMesh.m_usActiveWedges > m_usWedges) return 0;
    uint32_t uiCount = m_pWedges[kMesh.m_usActiveWedges - 1].slot + 1u;
    return static_cast<uint16_t>(std::min<uint32_t>(uiCount, kMesh.GetSlotCapacity()));
}

int NiClodData::CornerWithId(const NiClodMesh& kMesh, uint16_t usTriangle, uint16_t usId) const {
    if (usTriangle >= kMesh.GetTriangleCapacity()) return -1;
    const uint16_t usSlots = kMesh.GetSlotCapacity();
    for (int c = 0; c < 3; ++c) {
        uint16_t usSlot = kMesh.m_pTriList[3u * usTriangle + c];
        if (usSlot >= usSlots) continue;
        uint16_t usOwner = kMesh.m_pSlotOwners[usSlot];
        if (usOwner < m_usWedges && m_pWedges[usOwner].id == usId) return c;
    }
    return -1;
}

bool NiClodData::WalkFan(const NiClodMesh& kMesh, uint16_t usStart, uint16_t usEnd, uint16_t usId,
                         bool bBeforeStep, FanVisit pfnVisit, void* pvContext) const {
    const uint32_t uiLimit = kMesh.m_usActiveTriangles;
    uint32_t uiSteps = 0;
    // One direction from usFirst until usStop (visited too) or an open edge.
    auto Run = [&](uint16_t usFirst, bool bBefore, uint16_t usStop, bool& rbReached) {
        rbReached = false;
        for (uint16_t t = usFirst; t != NONE;) {
            if (t >= kMesh.m_usActiveTriangles || ++uiSteps > uiLimit) return false;
            int k = CornerWithId(kMesh, t, usId);
            if (k < 0) return false;
            uint16_t usNext = kMesh.m_pNeighbours[3u * t + (bBefore ? Before(k) : After(k))];
            if (!pfnVisit(pvContext, t, static_cast<uint8_t>(k))) return false;
            if (t == usStop) {
                rbReached = true;
                return true;
            }
            t = usNext;
        }
        return true;
    };
    bool bReached = false;
    if (usStart != NONE) {
        if (!Run(usStart, bBeforeStep, usEnd, bReached)) return false;
        if (bReached || usEnd == NONE) return true;
    }
    if (usEnd == NONE) return true;
    // An open edge before the end (or no start): from the end in the other direction.
    return Run(usEnd, !bBeforeStep, NONE, bReached);
}

void NiClodData::CopyWedgeToSlot(NiClodMesh& kMesh, uint16_t usWedge, uint16_t usSlot) const {
    NiTriShapeDynamicData* pkOut = kMesh.GetOutput();
    if (!pkOut || usWedge >= m_usVertices || usSlot >= pkOut->m_usVertices) return;
    if (m_pVertex && pkOut->m_pVertex) pkOut->m_pVertex[usSlot] = m_pVertex[usWedge];
    if (m_pNormal && pkOut->m_pNormal) pkOut->m_pNormal[usSlot] = m_pNormal[usWedge];
    if (m_pColor && pkOut->m_pColor) pkOut->m_pColor[usSlot] = m_pColor[usWedge];
    if (m_pTexture && pkOut->m_pTexture) {
        uint32_t uiSets = std::min(m_usTextureSets, pkOut->m_usTextureSets);
        for (uint32_t s = 0; s < uiSets; ++s) {
            pkOut->m_pTexture[s * pkOut->m_usVertices + usSlot] =
                m_pTexture[s * m_usVertices + usWedge];
        }
    }
    if (kMesh.m_pSlotOwners) kMesh.m_pSlotOwners[usSlot] = usWedge;
}

// ------------------------------------------------------------------------------ refine

namespace {
struct RefineContext {
    const NiClodData* pkData;
    NiClodMesh* pkMesh;
    const NiClodWedge* pkWedges;
    uint16_t usWedges;
    uint32_t uiNextNumber;
    RunState kRun;
    std::vector<uint16_t> kUsed;
    void* pkTouched;  // std::vector<FanCorner>* or null
};
}  // namespace

bool NiClodData::Refine(NiClodMesh& kMesh, std::vector<FanCorner>* pkTouched) const {
    if (kMesh.m_usAppliedSplits >= m_usSplits) return false;
    const NiClodSplit& kSplit = m_pSplits[kMesh.m_usAppliedSplits];
    const uint16_t usActive = kMesh.m_usActiveTriangles;
    const uint32_t uiT1 = usActive;
    const uint32_t uiNewCount = uiT1 + kSplit.AddedTriangles();
    if (uiNewCount > kMesh.GetTriangleCapacity()) return false;
    const uint16_t usT1 = static_cast<uint16_t>(uiT1);
    const uint16_t usT2 = kSplit.HasSecondTriangle() ? static_cast<uint16_t>(uiT1 + 1) : NONE;
    int aiKey[4];
    for (int i = 0; i < 4; ++i) {
        aiKey[i] = -1;
        if (kSplit.n[i] == NONE) continue;
        if (kSplit.n[i] >= usActive) return false;
        aiKey[i] = CornerWithId(kMesh, kSplit.n[i], kSplit.key);
        if (aiKey[i] < 0) return false;
    }
    // The triangles around the new ones now border them.
    if (aiKey[0] >= 0) kMesh.SetNeighbour(kSplit.n[0], After(aiKey[0]), usT1);
    if (aiKey[1] >= 0) kMesh.SetNeighbour(kSplit.n[1], Before(aiKey[1]), usT1);
    if (aiKey[2] >= 0) kMesh.SetNeighbour(kSplit.n[2], Before(aiKey[2]), usT2);
    if (aiKey[3] >= 0) kMesh.SetNeighbour(kSplit.n[3], After(aiKey[3]), usT2);
    kMesh.m_usActiveTriangles = static_cast<uint16_t>(uiNewCount);

    RefineContext kContext{this, &kMesh, m_pWedges, m_usWedges, kMesh.m_usActiveWedges,
                           {},   {},     pkTouched};
    auto Visit = [](void* pv, uint16_t t, uint8_t k) {
        RefineContext& c = *static_cast<RefineContext*>(pv);
        NiClodMesh& m = *c.pkMesh;
        uint16_t& rusCorner = m.m_pTriList[3u * t + k];
        uint16_t usNew = c.kRun.Next(m.m_pSlotOwners[rusCorner], c.uiNextNumber);
        if (usNew >= c.usWedges || c.pkWedges[usNew].slot >= m.GetSlotCapacity()) return false;
        rusCorner = c.pkWedges[usNew].slot;
        PushOnce(c.kUsed, usNew);
        if (c.pkTouched) static_cast<std::vector<FanCorner>*>(c.pkTouched)->push_back({t, k});
        return true;
    };
    if (!WalkFan(kMesh, kSplit.n[0], kSplit.n[2], kSplit.key, true, Visit, &kContext)) return false;
    kContext.kRun = RunState{};
    if (!WalkFan(kMesh, kSplit.n[1], kSplit.n[3], kSplit.key, false, Visit, &kContext))
        return false;
    for (uint16_t usWedge : kContext.kUsed)
        CopyWedgeToSlot(kMesh, usWedge, m_pWedges[usWedge].slot);
    return true;
}

// ------------------------------------------------------------------------------ coarsen

namespace {
struct CoarsenContext {
    NiClodMesh* pkMesh;
    const NiClodWedge* pkWedges;
    uint16_t usWedges;
    std::vector<uint16_t>* pkParents;
    size_t uiLimit;

    bool Collect(uint16_t usParent) {
        std::vector<uint16_t>& kList = *pkParents;
        if (std::find(kList.begin(), kList.end(), usParent) != kList.end()) return true;
        if (kList.size() >= uiLimit) return false;  // never beyond its size
        kList.push_back(usParent);
        return true;
    }
};
}  // namespace

bool NiClodData::Coarsen(NiClodMesh& kMesh) const {
    if (kMesh.m_usAppliedSplits == 0 || kMesh.m_usAppliedSplits > m_usSplits) return false;
    const NiClodSplit& kSplit = m_pSplits[kMesh.m_usAppliedSplits - 1];
    const uint16_t usRemoved = kSplit.AddedTriangles();
    const uint16_t usAddedWedges = kSplit.AddedWedges();
    if (kMesh.m_usActiveTriangles < usRemoved || kMesh.m_usIdCounter < 2 ||
        kMesh.m_usActiveWedges < usAddedWedges) {
        return false;
    }
    const uint16_t usActive = static_cast<uint16_t>(kMesh.m_usActiveTriangles - usRemoved);
    const uint16_t usA = static_cast<uint16_t>(kMesh.m_usIdCounter - 2);
    const uint16_t usB = static_cast<uint16_t>(usA + 1);
    const uint16_t aus[4] = {usA, usB, usA, usB};
    int aiCorner[4];
    for (int i = 0; i < 4; ++i) {
        aiCorner[i] = -1;
        if (kSplit.n[i] == NONE) continue;
        if (kSplit.n[i] >= usActive) return false;
        aiCorner[i] = CornerWithId(kMesh, kSplit.n[i], aus[i]);
        if (aiCorner[i] < 0) return false;
    }
    m_kParentScratch.clear();
    CoarsenContext kContext{&kMesh, m_pWedges, m_usWedges, &m_kParentScratch,
                            std::max<size_t>(m_usLargestIdShare, 1)};
    auto Parent = [&](uint16_t usTriangle, int c) -> uint16_t {
        uint16_t usOwner = kMesh.m_pSlotOwners[kMesh.m_pTriList[3u * usTriangle + c]];
        return m_pWedges[usOwner].parent;
    };
    // Close the gap the removed triangles leave.
    const uint16_t* n = kSplit.n;
    if (aiCorner[0] >= 0) kMesh.SetNeighbour(n[0], After(aiCorner[0]), n[1]);
    if (aiCorner[1] >= 0) kMesh.SetNeighbour(n[1], Before(aiCorner[1]), n[0]);
    if (kSplit.HasSecondTriangle()) {
        if (aiCorner[2] >= 0) kMesh.SetNeighbour(n[2], Before(aiCorner[2]), n[3]);
        if (aiCorner[3] >= 0) kMesh.SetNeighbour(n[3], After(aiCorner[3]), n[2]);
    }
    for (int i = 0; i < 4; ++i) {
        if (aiCorner[i] < 0) continue;
        uint16_t usParent = Parent(n[i], aiCorner[i]);
        if (usParent >= m_usWedges || !kContext.Collect(usParent)) return false;
    }
    kMesh.m_usAppliedSplits--;
    kMesh.m_usActiveTriangles = usActive;

    auto Visit = [](void* pv, uint16_t t, uint8_t k) {
        CoarsenContext& c = *static_cast<CoarsenContext*>(pv);
        NiClodMesh& m = *c.pkMesh;
        uint16_t& rusCorner = m.m_pTriList[3u * t + k];
        uint16_t usParent = c.pkWedges[m.m_pSlotOwners[rusCorner]].parent;
        if (usParent >= c.usWedges || c.pkWedges[usParent].slot >= m.GetSlotCapacity())
            return false;
        if (!c.Collect(usParent)) return false;
        rusCorner = c.pkWedges[usParent].slot;
        return true;
    };
    bool bOk = WalkFan(kMesh, n[0], n[2], usA, true, Visit, &kContext) &&
               WalkFan(kMesh, n[1], n[3], usB, false, Visit, &kContext);
    for (uint16_t usParent : m_kParentScratch)
        CopyWedgeToSlot(kMesh, usParent, m_pWedges[usParent].slot);
    kMesh.m_usIdCounter = static_cast<uint16_t>(kMesh.m_usIdCounter - 2);
    kMesh.m_usActiveWedges = static_cast<uint16_t>(kMesh.m_usActiveWedges - usAddedWedges);
    return bOk;
}

// ------------------------------------------------------------------------------ levels

namespace {
// The counters a refinement moves on after the mesh changed.
void AdvanceCounters(NiClodMesh& kMesh, const NiClodSplit& kSplit) {
    kMesh.m_usIdCounter = static_cast<uint16_t>(kMesh.m_usIdCounter + 2);
    kMesh.m_usActiveWedges = static_cast<uint16_t>(kMesh.m_usActiveWedges + kSplit.AddedWedges());
    kMesh.m_usAppliedSplits++;
}
}  // namespace

void NiClodData::SetLevel(NiClodMesh& kMesh, uint16_t usTarget) const {
    MoveToLevel(kMesh, usTarget);
}

bool NiClodData::MoveToLevel(NiClodMesh& kMesh, uint16_t usTarget) const {
    int iTarget = usTarget;
    auto RefineOnce = [&]() {
        const NiClodSplit& kSplit = m_pSplits[kMesh.m_usAppliedSplits];
        if (!Refine(kMesh, nullptr)) return false;
        AdvanceCounters(kMesh, kSplit);
        return true;
    };
    if (kMesh.m_usActiveTriangles < iTarget) {
        // Refining stops at or below the target.
        iTarget = std::min<int>(iTarget, m_usTriangles);
        while (kMesh.m_usActiveTriangles < iTarget - 1 && kMesh.m_usAppliedSplits < m_usSplits) {
            if (!RefineOnce()) return false;
        }
        if (kMesh.m_usActiveTriangles < iTarget && kMesh.m_usAppliedSplits < m_usSplits &&
            kMesh.m_usActiveTriangles + m_pSplits[kMesh.m_usAppliedSplits].AddedTriangles() <=
                iTarget) {
            return RefineOnce();
        }
    } else if (kMesh.m_usActiveTriangles > iTarget) {
        // Coarsening stops at or above it.
        iTarget = std::max<int>(iTarget, m_usMinTriangles);
        while (iTarget + 1 < kMesh.m_usActiveTriangles && kMesh.m_usAppliedSplits > 0) {
            if (!Coarsen(kMesh)) return false;
        }
        if (kMesh.m_usActiveTriangles > iTarget && kMesh.m_usAppliedSplits > 0 &&
            kMesh.m_usActiveTriangles - m_pSplits[kMesh.m_usAppliedSplits - 1].AddedTriangles() >=
                iTarget) {
            return Coarsen(kMesh);
        }
    }
    return true;
}

// ------------------------------------------------------------------------------ preparation

bool NiClodData::NewWedge(NiClodMesh& kMesh, uint16_t usId, uint16_t usParent, uint16_t usSlot,
                          uint16_t& rusNextWedge) {
    if (rusNextWedge >= m_usWedges || usSlot >= kMesh.GetSlotCapacity()) return false;
    m_pWedges[rusNextWedge] = NiClodWedge{usId, usParent, usSlot};
    CopyWedgeToSlot(kMesh, rusNextWedge, usSlot);
    rusNextWedge++;
    return true;
}

bool NiClodData::AssignFanWedges(NiClodMesh& kMesh, const NiClodSplit& kSplit, uint16_t usA,
                                 uint16_t usB, std::vector<uint16_t>& rkQueue,
                                 uint32_t& ruiQueueFront, uint16_t& rusNextWedge) {
    struct Context {
        NiClodData* pkData;
        NiClodMesh* pkMesh;
        RunState kRun;
        uint32_t uiNextNumber;
        uint16_t usId;
        std::vector<uint16_t> kMetSlots;
        bool bFull;
    } kContext{this, &kMesh, {}, kMesh.m_usActiveWedges, usA, {}, false};
    const uint32_t uiFirst = kMesh.m_usActiveWedges;
    auto Visit = [](void* pv, uint16_t t, uint8_t k) {
        Context& c = *static_cast<Context*>(pv);
        NiClodMesh& m = *c.pkMesh;
        uint16_t usSlot = m.m_pTriList[3u * t + k];
        uint16_t usWedge = m.m_pSlotOwners[usSlot];
        uint32_t uiBefore = c.uiNextNumber;
        uint16_t usNew = c.kRun.Next(usWedge, c.uiNextNumber);
        if (c.uiNextNumber != uiBefore) {
            if (usNew >= c.pkData->m_usWedges) return false;
            c.pkData->m_pWedges[usNew] = NiClodWedge{c.usId, usWedge, NONE};
        }
        PushOnce(c.kMetSlots, usSlot);
        return true;
    };
    if (!WalkFan(kMesh, kSplit.n[0], kSplit.n[2], kSplit.key, true, Visit, &kContext)) return false;
    kContext.kRun = RunState{};
    kContext.usId = usB;
    if (!WalkFan(kMesh, kSplit.n[1], kSplit.n[3], kSplit.key, false, Visit, &kContext))
        return false;
    for (uint16_t usSlot : kContext.kMetSlots) rkQueue.push_back(usSlot);
    // Every new fan wedge takes the oldest free slot, or a new one.
    for (uint32_t w = uiFirst; w < kContext.uiNextNumber; ++w) {
        uint16_t usSlot;
        if (ruiQueueFront < rkQueue.size()) {
            usSlot = rkQueue[ruiQueueFront++];
        } else {
            if (m_usSlots >= kMesh.GetSlotCapacity()) return false;
            usSlot = m_usSlots++;
        }
        m_pWedges[w].slot = usSlot;
    }
    rusNextWedge = static_cast<uint16_t>(kContext.uiNextNumber);
    return true;
}

bool NiClodData::BuildSplitTriangles(NiClodMesh& kMesh, const NiClodSplit& kSplit, uint16_t usT1,
                                     uint16_t usT2, uint16_t usA, uint16_t usB,
                                     uint16_t& rusNextWedge, std::vector<FanCorner>& rkTouched) {
    const uint16_t* n = kSplit.n;
    const uint16_t w = kSplit.wedgeWord;
    auto Slot = [&](uint16_t t, int c) { return kMesh.m_pTriList[3u * t + c]; };
    auto IdOf = [&](uint16_t usSlot) { return m_pWedges[kMesh.m_pSlotOwners[usSlot]].id; };
    // The corner of id usId in triangle t, or -1 (also for an absent triangle).
    auto Corner = [&](uint16_t t, uint16_t usId) {
        return t == NONE ? -1 : CornerWithId(kMesh, t, usId);
    };
    auto New = [&](uint16_t usId, uint16_t& rusSlot) {
        if (m_usSlots >= kMesh.GetSlotCapacity()) return false;
        rusSlot = m_usSlots;
        if (!NewWedge(kMesh, usId, NONE, rusSlot, rusNextWedge)) return false;
        m_usSlots++;
        return true;
    };
    const int kA0 = Corner(n[0], usA), kB1 = Corner(n[1], usB);
    const int kA2 = Corner(n[2], usA), kB3 = Corner(n[3], usB);

    uint16_t c[3] = {0, 0, 0};
    // T1 corner 0: the third vertex.
    if (w & T1C0_FROM_N0) {
        if (kA0 < 0) return false;
        c[0] = Slot(n[0], Before(kA0));
    } else if (w & T1C0_FROM_N1) {
        if (kB1 < 0) return false;
        c[0] = Slot(n[1], After(kB1));
    } else {
        uint16_t usId;
        if (kA0 >= 0)
            usId = IdOf(Slot(n[0], Before(kA0)));
        else if (kB1 >= 0)
            usId = IdOf(Slot(n[1], After(kB1)));
        else
            return false;
        if (!New(usId, c[0])) return false;
    }
    // T1 corner 1: id B.
    if (w & T1C1_FROM_N1) {
        if (kB1 < 0) return false;
        c[1] = Slot(n[1], kB1);
    } else if ((w & T2C2_FROM_T1) && (w & T2C2_FROM_N3)) {
        if (kB3 < 0) return false;
        c[1] = Slot(n[3], kB3);
    } else if (!New(usB, c[1])) {
        return false;
    }
    // T1 corner 2: id A.
    if (w & T1C2_FROM_N0) {
        if (kA0 < 0) return false;
        c[2] = Slot(n[0], kA0);
    } else if ((w & T2C1_FROM_T1) && (w & T2C1_FROM_N2)) {
        if (kA2 < 0) return false;
        c[2] = Slot(n[2], kA2);
    } else if (!New(usA, c[2])) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        kMesh.m_pTriList[3u * usT1 + i] = c[i];
        rkTouched.push_back({usT1, static_cast<uint8_t>(i)});
    }
    kMesh.SetNeighbour(usT1, 0, usT2);
    kMesh.SetNeighbour(usT1, 1, n[0]);
    kMesh.SetNeighbour(usT1, 2, n[1]);
    if (usT2 == NONE) return true;

    uint16_t d[3] = {0, 0, 0};
    // T2 corner 0: its third vertex.
    if (w & T2C0_FROM_N2) {
        if (kA2 < 0) return false;
        d[0] = Slot(n[2], After(kA2));
    } else if (w & T2C0_FROM_N3) {
        if (kB3 < 0) return false;
        d[0] = Slot(n[3], Before(kB3));
    } else {
        uint16_t usId;
        if (kA2 >= 0)
            usId = IdOf(Slot(n[2], After(kA2)));
        else if (kB3 >= 0)
            usId = IdOf(Slot(n[3], Before(kB3)));
        else
            return false;
        if (!New(usId, d[0])) return false;
    }
    // T2 corner 1: id A.
    if (w & T2C1_FROM_T1) {
        d[1] = c[2];
    } else if (w & T2C1_FROM_N2) {
        if (kA2 < 0) return false;
        d[1] = Slot(n[2], kA2);
    } else if (!New(usA, d[1])) {
        return false;
    }
    // T2 corner 2: id B.
    if (w & T2C2_FROM_T1) {
        d[2] = c[1];
    } else if (w & T2C2_FROM_N3) {
        if (kB3 < 0) return false;
        d[2] = Slot(n[3], kB3);
    } else if (!New(usB, d[2])) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        kMesh.m_pTriList[3u * usT2 + i] = d[i];
        rkTouched.push_back({usT2, static_cast<uint8_t>(i)});
    }
    kMesh.SetNeighbour(usT2, 0, usT1);
    kMesh.SetNeighbour(usT2, 1, n[3]);
    kMesh.SetNeighbour(usT2, 2, n[2]);
    return true;
}

bool NiClodData::ApplySplitInitially(NiClodMesh& kMesh, std::vector<uint16_t>& rkQueue,
                                     uint32_t& ruiQueueFront, std::string& rkError) {
    const uint16_t s = kMesh.m_usAppliedSplits;
    const NiClodSplit& kSplit = m_pSplits[s];
    char acText[160];
    auto Fail = [&](const char* pcWhat) {
        std::snprintf(acText, sizeof(acText), "NiClodData split %u: %s", s, pcWhat);
        rkError = acText;
        return false;
    };
    if (kMesh.m_usIdCounter > 0xFFFD) return Fail("vertex ids run out");
    if (kMesh.m_usActiveWedges == 0) return Fail("no wedges to split");
    const uint16_t usA = kMesh.m_usIdCounter;
    const uint16_t usB = static_cast<uint16_t>(usA + 1);
    const uint16_t usWedgesBefore = kMesh.m_usActiveWedges;
    const uint16_t usLastSlotBefore = m_pWedges[usWedgesBefore - 1].slot;

    uint16_t usNextWedge = usWedgesBefore;
    if (!AssignFanWedges(kMesh, kSplit, usA, usB, rkQueue, ruiQueueFront, usNextWedge)) {
        return Fail("its fans do not walk around the split vertex");
    }
    std::vector<FanCorner> kTouched;
    if (!Refine(kMesh, &kTouched)) return Fail("its triangles or fans are out of range");
    const uint16_t usT1 =
        static_cast<uint16_t>(kMesh.m_usActiveTriangles - kSplit.AddedTriangles());
    const uint16_t usT2 = kSplit.HasSecondTriangle() ? static_cast<uint16_t>(usT1 + 1) : NONE;
    if (!BuildSplitTriangles(kMesh, kSplit, usT1, usT2, usA, usB, usNextWedge, kTouched)) {
        return Fail("its new triangles name corners that do not exist");
    }
    if (usNextWedge - usWedgesBefore != kSplit.AddedWedges()) {
        return Fail("its wedge count does not match the wedges it makes");
    }
    // The last active wedge keeps the highest slot in use.
    const uint16_t usLast = static_cast<uint16_t>(usNextWedge - 1);
    const uint16_t usOld = m_pWedges[usLast].slot;
    if (usOld < usLastSlotBefore) {
        if (m_usSlots >= kMesh.GetSlotCapacity()) return Fail("more slots than wedges");
        const uint16_t usNew = m_usSlots++;
        rkQueue.push_back(usOld);
        m_pWedges[usLast].slot = usNew;
        CopyWedgeToSlot(kMesh, usLast, usNew);
        for (const FanCorner& k : kTouched) {
            uint16_t& rusCorner = kMesh.m_pTriList[3u * k.triangle + k.corner];
            if (rusCorner == usOld) rusCorner = usNew;
        }
    }
    kMesh.m_usActiveWedges = usNextWedge;
    kMesh.m_usIdCounter = static_cast<uint16_t>(kMesh.m_usIdCounter + 2);
    kMesh.m_usAppliedSplits++;
    return true;
}

bool NiClodData::Init(std::string& rkError) {
    NiClodMesh* pkMesh = m_spTemplate;
    if (!pkMesh) {
        rkError = "NiClodData without a mesh";
        return false;
    }
    NiClodMesh& kMesh = *pkMesh;
    const uint16_t usBaseWedges = kMesh.m_usActiveWedges;
    const uint16_t usBaseTriangles = kMesh.m_usActiveTriangles;
    const uint16_t usFirstId = kMesh.m_usIdCounter;
    std::vector<uint16_t> kBaseList(kMesh.m_pTriList, kMesh.m_pTriList + 3u * usBaseTriangles);
    std::vector<uint16_t> kBaseNeighbours(kMesh.m_pNeighbours,
                                          kMesh.m_pNeighbours + 3u * usBaseTriangles);

    for (uint16_t i = 0; i < usBaseWedges; ++i) {
        m_pWedges[i].parent = NONE;
        m_pWedges[i].slot = i;
        CopyWedgeToSlot(kMesh, i, i);
    }
    m_usSlots = usBaseWedges;
    std::vector<uint16_t> kQueue;
    uint32_t uiQueueFront = 0;
    while (kMesh.m_usActiveTriangles < m_usTriangles) {
        if (kMesh.m_usAppliedSplits >= m_usSplits) {
            rkError = "NiClodData: the splits end before the full-detail triangle count";
            return false;
        }
        if (!ApplySplitInitially(kMesh, kQueue, uiQueueFront, rkError)) return false;
    }
    if (kMesh.m_usActiveTriangles != m_usTriangles || kMesh.m_usAppliedSplits != m_usSplits) {
        rkError = "NiClodData: the splits do not end at the full-detail triangle count";
        return false;
    }

    // The greatest number of wedges sharing one vertex id sizes the coarsening scratch.
    std::vector<uint16_t> kShare(65536, 0);
    m_usLargestIdShare = 0;
    for (uint16_t w = 0; w < kMesh.m_usActiveWedges; ++w) {
        m_usLargestIdShare = std::max(m_usLargestIdShare, ++kShare[m_pWedges[w].id]);
    }
    m_kParentScratch.clear();
    m_kParentScratch.reserve(std::max<uint16_t>(m_usLargestIdShare, 1));

    kMesh.FinishOutput(m_usSlots, m_usTextureSets);
    if (m_bound.unset) m_bound.ComputeFromPoints(m_pVertex ? m_usVertices : 0, m_pVertex);
    NiTriShapeDynamicData* pkOut = kMesh.GetOutput();
    pkOut->m_bound = m_bound;
    pkOut->ChangeActiveVertexCount(ActiveSlotCount(kMesh));
    pkOut->ChangeActiveTriangleCount(kMesh.m_usActiveTriangles);

    // The splits must undo back to the base mesh and redo to this state, so that no level
    // change can ever meet an inconsistency.
    const uint32_t uiEntries = 3u * kMesh.m_usActiveTriangles;
    std::vector<uint16_t> kFullList(kMesh.m_pTriList, kMesh.m_pTriList + uiEntries);
    std::vector<uint16_t> kFullNeighbours(kMesh.m_pNeighbours, kMesh.m_pNeighbours + uiEntries);
    NiRef<NiClodMesh> spScratch = new NiClodMesh(kMesh);
    bool bMoved = MoveToLevel(*spScratch, 0);
    bool bDown =
        bMoved && spScratch->m_usAppliedSplits == 0 && spScratch->m_usIdCounter == usFirstId &&
        spScratch->m_usActiveWedges == usBaseWedges &&
        std::equal(kBaseList.begin(), kBaseList.end(), spScratch->m_pTriList) &&
        std::equal(kBaseNeighbours.begin(), kBaseNeighbours.end(), spScratch->m_pNeighbours);
    bool bUp = bDown && MoveToLevel(*spScratch, m_usTriangles) &&
               spScratch->m_usAppliedSplits == m_usSplits &&
               std::equal(kFullList.begin(), kFullList.end(), spScratch->m_pTriList) &&
               std::equal(kFullNeighbours.begin(), kFullNeighbours.end(), spScratch->m_pNeighbours);
    if (!bUp) {
        rkError = "NiClodData: the splits do not undo back to the base mesh";
        return false;
    }
    return true;
}

NiClodMesh* NiClodData::BaseLevelCopy() const {
    if (!m_spTemplate) return nullptr;
    NiClodMesh* pkCopy = new NiClodMesh(*m_spTemplate);
    SetLevel(*pkCopy, 0);
    return pkCopy;
}

// ------------------------------------------------------------------------------ wedge arrays

void NiClodData::SetWedgeCount(uint16_t usCount) {
    if (usCount > m_usWedgeRecords) {
        NiClodWedge* pkRecords = NiAllocArray<NiClodWedge>(usCount);
        std::copy(m_pWedges, m_pWedges + m_usWedgeRecords, pkRecords);
        NiFreeArray(m_pWedges);
        m_pWedges = pkRecords;
        m_usWedgeRecords = usCount;
    }
    m_usWedges = usCount;
}

void NiClodData::AllocateArrays(uint32_t uiFlags) {
    FreeArrays();
    m_usVertices = m_usWedges;
    m_pVertex = NiAllocArray<NiVec3>(m_usWedges);
    if (m_usTextureSets) m_pTexture = NiAllocArray<NiVec2>(TexCoordCount());
    if (uiFlags & ALLOCATE_NORMALS) m_pNormal = NiAllocArray<NiVec3>(m_usWedges);
    if (uiFlags & ALLOCATE_COLORS) m_pColor = NiAllocArray<NiRgba>(m_usWedges);
    MarkChanged();
}

bool NiClodData::ReadWedgeAttributes(NiStream& kStream) {
    const uint16_t usWedge = m_usWedges;
    if (kStream.HasFailed()) return false;
    if (usWedge >= m_usVertices || usWedge >= m_usWedgeRecords ||
        (m_usTextureSets && !m_pTexture)) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "NiClodData: wedge attributes beyond the wedge arrays");
        return false;
    }
    // Read into locals first: a short record stores nothing.
    std::vector<NiVec2> kTexture(m_usTextureSets);
    for (NiVec2& kCoord : kTexture) kCoord.Read(kStream);
    NiVec3 kNormal;
    if (m_pNormal && kNormal.ReadFromStream(kStream)) kNormal.NormalizeInPlace();
    NiRgba kColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (m_pColor) {
        kStream.ReadFloat(kColor.r);
        kStream.ReadFloat(kColor.g);
        kStream.ReadFloat(kColor.b);
    }
    if (kStream.HasFailed()) return false;

    for (uint16_t s = 0; s < m_usTextureSets; ++s) {
        m_pTexture[static_cast<uint32_t>(s) * m_usVertices + usWedge] = kTexture[s];
    }
    if (m_pNormal) m_pNormal[usWedge] = kNormal;
    if (m_pColor) m_pColor[usWedge] = kColor;
    m_pWedges[usWedge].parent = NONE;
    MarkChanged();
    return true;
}

// ------------------------------------------------------------------------------ stream

void NiClodData::ReadFromStream(NiStream& kStream) {
    NiTriBasedGeomData::ReadFromStream(kStream);
    uint16_t usFirstId = 0, usBaseTriangles = 0, usBaseWedges = 0, usSplits = 0, usSlots = 0;
    kStream.ReadUInt16(usFirstId);
    kStream.ReadUInt16(usBaseTriangles);
    kStream.ReadUInt16(usBaseWedges);
    kStream.ReadUInt16(usSplits);
    kStream.ReadFloat(m_fDensity);
    if (!kStream.ReadUInt16(usSlots)) return;
    if (usBaseWedges > m_usVertices || usBaseTriangles > m_usTriangles ||
        (m_usVertices && !m_pVertex)) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "NiClodData: base mesh larger than the full mesh");
        return;
    }
    if (!kStream.CheckCount(usBaseWedges, 2, "NiClodData base wedges") ||
        !kStream.CheckCount(usBaseTriangles, 12, "NiClodData base triangles") ||
        !kStream.CheckCount(usSplits, 12, "NiClodData splits")) {
        return;
    }
    m_usWedges = m_usVertices;
    m_pWedges = NiAllocArray<NiClodWedge>(m_usWedges);
    m_usWedgeRecords = m_usWedges;
    for (uint16_t i = 0; i < usBaseWedges; ++i) kStream.ReadUInt16(m_pWedges[i].id);

    m_spTemplate = new NiClodMesh;
    NiClodMesh& kMesh = *m_spTemplate;
    kMesh.Allocate(m_usTriangles, m_usWedges, m_usTextureSets, m_pColor != nullptr,
                   m_pNormal != nullptr);
    for (uint16_t t = 0; t < usBaseTriangles; ++t) {
        kStream.ReadUInt16Array(kMesh.m_pTriList + 3u * t, 3);
        kStream.ReadUInt16Array(kMesh.m_pNeighbours + 3u * t, 3);
        for (int c = 0; c < 3; ++c) {
            uint16_t usNeighbour = kMesh.m_pNeighbours[3u * t + c];
            if (kMesh.m_pTriList[3u * t + c] >= usBaseWedges ||
                (usNeighbour != NONE && usNeighbour >= usBaseTriangles)) {
                kStream.Fail(NI_STREAM_BAD_VALUE, "NiClodData: base triangle out of range");
                return;
            }
        }
    }
    m_usSplits = usSplits;
    m_pSplits = NiAllocArray<NiClodSplit>(usSplits);
    for (uint16_t s = 0; s < usSplits; ++s) {
        NiClodSplit& kSplit = m_pSplits[s];
        kStream.ReadUInt16(kSplit.key);
        kStream.ReadUInt16Array(kSplit.n, 4);
        kStream.ReadUInt16(kSplit.wedgeWord);
    }
    if (kStream.HasFailed()) return;
    kMesh.m_usActiveTriangles = usBaseTriangles;
    kMesh.m_usIdCounter = usFirstId;
    kMesh.m_usActiveWedges = usBaseWedges;
    kMesh.m_usAppliedSplits = 0;
    m_usMinTriangles = usBaseTriangles;
    std::string kError;
    if (!Init(kError)) kStream.Fail(NI_STREAM_BAD_VALUE, kError.c_str());
}

void NiClodData::WriteToStream(NiStream& kStream) const {
    NiTriBasedGeomData::WriteToStream(kStream);
    NiRef<NiClodMesh> spBase = BaseLevelCopy();
    const uint16_t usBaseTriangles = spBase ? spBase->m_usActiveTriangles : 0;
    const uint16_t usBaseWedges = spBase ? spBase->m_usActiveWedges : 0;
    kStream.WriteUInt16(spBase ? spBase->m_usIdCounter : 0);
    kStream.WriteUInt16(usBaseTriangles);
    kStream.WriteUInt16(usBaseWedges);
    kStream.WriteUInt16(m_usSplits);
    kStream.WriteFloat(m_fDensity);
    kStream.WriteUInt16(m_usSlots);
    for (uint16_t i = 0; i < usBaseWedges; ++i) kStream.WriteUInt16(m_pWedges[i].id);
    for (uint16_t t = 0; t < usBaseTriangles; ++t) {
        kStream.WriteUInt16Array(spBase->m_pTriList + 3u * t, 3);
        kStream.WriteUInt16Array(spBase->m_pNeighbours + 3u * t, 3);
    }
    for (uint16_t s = 0; s < m_usSplits; ++s) {
        kStream.WriteUInt16(m_pSplits[s].key);
        kStream.WriteUInt16Array(m_pSplits[s].n, 4);
        kStream.WriteUInt16(m_pSplits[s].wedgeWord);
    }
}

bool NiClodData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTriBasedGeomData::IsEqualTo(pkOther)) return false;
    const NiClodData* pkData = NiCastTo<NiClodData>(pkOther);
    if (!pkData || pkData->m_usSplits != m_usSplits || pkData->m_usWedges != m_usWedges)
        return false;
    for (uint16_t w = 0; w < m_usWedges; ++w) {
        const NiClodWedge& a = m_pWedges[w];
        const NiClodWedge& b = pkData->m_pWedges[w];
        if (a.id != b.id || a.parent != b.parent || a.slot != b.slot) return false;
    }
    for (uint16_t s = 0; s < m_usSplits; ++s) {
        const NiClodSplit& a = m_pSplits[s];
        const NiClodSplit& b = pkData->m_pSplits[s];
        if (a.key != b.key || a.wedgeWord != b.wedgeWord || !std::equal(a.n, a.n + 4, b.n))
            return false;
    }
    return true;
}

void NiClodData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeomData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiClodData"));
    NiAppendDebugLine(kLines, NiDebugLineInt("split count", m_usSplits));
    NiAppendDebugLine(kLines, NiDebugLineInt("wedge count", m_usWedges));
    NiAppendDebugLine(kLines, NiDebugLineInt("slot count", m_usSlots));
    NiAppendDebugLine(kLines, NiDebugLineInt("minimum triangles", m_usMinTriangles));
    NiAppendDebugLine(kLines, NiDebugLineFloat("density", m_fDensity));
}
