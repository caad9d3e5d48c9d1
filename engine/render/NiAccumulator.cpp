// NiAccumulator: the collection protocol shared by every accumulator, and the free list of
// collected nodes.
#include "engine/render/NiAccumulator.h"

#include <memory>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiClassLoaderMap.h"

NI_IMPLEMENT_CLASS(NiAccumulator, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiAccumulator)

NiObject* NiAccumulator::CreateCopy() { return nullptr; }

bool NiAccumulator::BeginCollect(NiCamera* pkCamera) {
    if (m_pkCamera) return false;
    m_pkCamera = pkCamera;
    return true;
}

void NiAccumulator::EndCollect() { m_pkCamera = nullptr; }

namespace {

// Collected nodes come from blocks of four; a freed node goes to the head of the free
// list (last in, first out). The blocks live until process exit.
constexpr int SORT_NODE_BLOCK = 4;

struct SortNodePool {
    std::vector<std::unique_ptr<NiSortNode[]>> kBlocks;
    NiSortNode* pkFree = nullptr;
};

SortNodePool& GetSortNodePool() {
    static SortNodePool s_kPool;
    return s_kPool;
}

}  // namespace

NiSortNode* NiSortNode::Make(NiAVObject* pkObject, const uint32_t auiMask[4]) {
    SortNodePool& kPool = GetSortNodePool();
    if (!kPool.pkFree) {
        kPool.kBlocks.emplace_back(new NiSortNode[SORT_NODE_BLOCK]);
        NiSortNode* pkBlock = kPool.kBlocks.back().get();
        for (int i = SORT_NODE_BLOCK - 1; i >= 0; --i) {
            pkBlock[i].m_pkNext = kPool.pkFree;
            kPool.pkFree = &pkBlock[i];
        }
    }
    NiSortNode* pkNode = kPool.pkFree;
    kPool.pkFree = pkNode->m_pkNext;
    pkNode->m_pkNext = nullptr;
    pkNode->m_pkObject = pkObject;
    if (pkObject) pkObject->AddRef();
    for (int i = 0; i < 4; ++i) pkNode->m_auiInactivePlanes[i] = auiMask[i];
    return pkNode;
}

void NiSortNode::Free(NiSortNode* pkNode) {
    if (!pkNode) return;
    NiAVObject* pkObject = pkNode->m_pkObject;
    pkNode->m_pkObject = nullptr;
    SortNodePool& kPool = GetSortNodePool();
    pkNode->m_pkNext = kPool.pkFree;
    kPool.pkFree = pkNode;
    if (pkObject) pkObject->DecRefCount();
}
