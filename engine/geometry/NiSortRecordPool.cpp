// NiSortRecordPool: blocks of four records, a free list linked through each free record's
// last pointer-sized field, and the list of older blocks freed at exit.
#include "engine/geometry/NiSortRecordPool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
struct OlderBlock {
    unsigned char* pBlock;
    OlderBlock* pNext;
};

constexpr size_t LINK_OFFSET = NiSortRecordPool::RECORD_SIZE - sizeof(void*);
static_assert(NiSortRecordPool::RECORD_SIZE % alignof(void*) == 0);

void* g_pFreeList = nullptr;
unsigned char* g_pCurrentBlock = nullptr;
OlderBlock* g_pOlderBlocks = nullptr;
bool g_bExitHandler = false;

void* LinkOf(void* pRecord) {
    void* pNext;
    std::memcpy(&pNext, static_cast<unsigned char*>(pRecord) + LINK_OFFSET, sizeof(pNext));
    return pNext;
}

void SetLink(void* pRecord, void* pNext) {
    std::memcpy(static_cast<unsigned char*>(pRecord) + LINK_OFFSET, &pNext, sizeof(pNext));
}

void FreeAllAtExit() { NiSortRecordPool::FreeAll(); }
}  // namespace

void* NiSortRecordPool::Allocate(size_t uiSize) {
    if (uiSize > RECORD_SIZE) return ::operator new(uiSize, std::nothrow);
    if (g_pFreeList) {
        void* pRecord = g_pFreeList;
        g_pFreeList = LinkOf(pRecord);
        return pRecord;
    }
    unsigned char* pBlock = new (std::nothrow) unsigned char[BLOCK_RECORDS * RECORD_SIZE];
    if (!pBlock) return nullptr;
    if (g_pCurrentBlock) {
        OlderBlock* pEntry = new (std::nothrow) OlderBlock{g_pCurrentBlock, g_pOlderBlocks};
        if (!pEntry) {
            delete[] pBlock;
            return nullptr;
        }
        g_pOlderBlocks = pEntry;
    }
    g_pCurrentBlock = pBlock;
    if (!g_bExitHandler) {
        g_bExitHandler = true;
        std::atexit(FreeAllAtExit);
    }
    // Records 1, 2, 3 go on the free list in that order; record 0 is handed out.
    for (size_t i = 1; i < BLOCK_RECORDS; ++i) {
        SetLink(pBlock + i * RECORD_SIZE,
                i + 1 < BLOCK_RECORDS ? pBlock + (i + 1) * RECORD_SIZE : nullptr);
    }
    g_pFreeList = pBlock + RECORD_SIZE;
    return pBlock;
}

void NiSortRecordPool::Free(void* pRecord, size_t uiSize) {
    if (!pRecord) return;
    if (uiSize > RECORD_SIZE) {
        ::operator delete(pRecord);
        return;
    }
    SetLink(pRecord, g_pFreeList);
    g_pFreeList = pRecord;
}

void NiSortRecordPool::FreeAll() {
    delete[] g_pCurrentBlock;
    g_pCurrentBlock = nullptr;
    while (g_pOlderBlocks) {
        OlderBlock* pNext = g_pOlderBlocks->pNext;
        delete[] g_pOlderBlocks->pBlock;
        delete g_pOlderBlocks;
        g_pOlderBlocks = pNext;
    }
    g_pFreeList = nullptr;
}

size_t NiSortRecordPool::OlderBlockCount() {
    size_t uiCount = 0;
    for (const OlderBlock* p = g_pOlderBlocks; p; p = p->pNext) ++uiCount;
    return uiCount;
}
