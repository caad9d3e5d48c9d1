// NiLoadArena: chunks, the address-to-arena table, and the sanitizer's view of the blocks.
#include "engine/core/NiLoadArena.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define NI_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NI_ARENA_ASAN 1
#endif
#endif

#if NI_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#else
#include <sys/mman.h>
#endif

namespace {

#if NI_ARENA_ASAN
// Each block is preceded by its size, so that a free can poison exactly the block.
constexpr std::size_t BLOCK_HEADER = 16;
#else
constexpr std::size_t BLOCK_HEADER = 0;
#endif
// A chunk starts with its arena's address.
constexpr std::size_t CHUNK_HEADER = 16;

// Which chunk-sized pieces of the address space are arena chunks: one byte per piece, in
// leaves of 2^13 pieces made on first use and kept. Readers take no lock (objects may be
// freed on another thread than the one loading); writers take the mutex.
constexpr unsigned ADDRESS_BITS = 47;
constexpr unsigned LEAF_BITS = 13;
constexpr unsigned PIECE_BITS = ADDRESS_BITS - NiLoadArena::CHUNK_SHIFT;
constexpr std::size_t LEAF_COUNT = std::size_t{1} << (PIECE_BITS - LEAF_BITS);
constexpr std::size_t LEAF_SIZE = std::size_t{1} << LEAF_BITS;

constinit std::atomic<std::atomic<uint8_t>*> g_apLeaves[LEAF_COUNT] = {};
constinit std::atomic<uint32_t> g_uiLiveArenas{0};
// Never destroyed: objects held by statics may free arena memory at exit.
std::mutex& RegistryMutex() {
    static std::mutex* s_pkMutex = new std::mutex;
    return *s_pkMutex;
}

std::atomic<uint8_t>* PieceEntry(const void* pvAddress, bool bCreate) {
    const uintptr_t uiPiece = reinterpret_cast<uintptr_t>(pvAddress) >> NiLoadArena::CHUNK_SHIFT;
    const uintptr_t uiLeaf = uiPiece >> LEAF_BITS;
    if (uiLeaf >= LEAF_COUNT) return nullptr;
    std::atomic<uint8_t>* pkLeaf = g_apLeaves[uiLeaf].load(std::memory_order_acquire);
    if (!pkLeaf && bCreate) {
        pkLeaf = new std::atomic<uint8_t>[LEAF_SIZE]();
        g_apLeaves[uiLeaf].store(pkLeaf, std::memory_order_release);
    }
    return pkLeaf ? &pkLeaf[uiPiece & (LEAF_SIZE - 1)] : nullptr;
}

// A chunk-aligned block of CHUNK_BYTES, or null.
void* AllocateChunk(bool bLarge) {
#if NI_ARENA_ASAN
    (void)bLarge;
    // A heap block, so that leak checking follows the pointers in it.
    return std::aligned_alloc(NiLoadArena::CHUNK_BYTES, NiLoadArena::CHUNK_BYTES);
#else
    // Mapped directly (twice the size, then cut to the aligned part): chunks come and go
    // with whole loads and never split the heap.
    const std::size_t uiBytes = NiLoadArena::CHUNK_BYTES;
    void* pvMap = mmap(nullptr, 2 * uiBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
    if (pvMap == MAP_FAILED) return nullptr;
    const uintptr_t uiMap = reinterpret_cast<uintptr_t>(pvMap);
    const uintptr_t uiStart = (uiMap + uiBytes - 1) & ~(uiBytes - 1);
    if (uiStart > uiMap) munmap(pvMap, uiStart - uiMap);
    if (uiStart + uiBytes < uiMap + 2 * uiBytes) {
        munmap(reinterpret_cast<void*>(uiStart + uiBytes), uiMap + 2 * uiBytes - uiStart - uiBytes);
    }
    void* pvChunk = reinterpret_cast<void*>(uiStart);
    if (bLarge) {
#ifdef MADV_HUGEPAGE
        madvise(pvChunk, uiBytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
        // The whole chunk is faulted in by one call. A large page taken by a first
        // touch costs far more (and more the more of them a load takes) on a virtual
        // machine than the same pages made present in bulk; a large load fills its
        // chunks anyway. Kernels without it answer EINVAL and the pages come on touch.
        madvise(pvChunk, uiBytes, MADV_POPULATE_WRITE);
#endif
    }
    return pvChunk;
#endif
}

void FreeChunk(void* pvChunk) {
#if NI_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(pvChunk, NiLoadArena::CHUNK_BYTES);
    std::free(pvChunk);
#else
    munmap(pvChunk, NiLoadArena::CHUNK_BYTES);
#endif
}

}  // namespace

NiLoadArena* NiLoadArena::Create() {
    g_uiLiveArenas.fetch_add(1, std::memory_order_relaxed);
    return new NiLoadArena;
}

NiLoadArena::~NiLoadArena() {
    for (void* pvChunk : m_kChunks) {
        {
            std::lock_guard<std::mutex> kLock(RegistryMutex());
            PieceEntry(pvChunk, false)->store(0, std::memory_order_release);
        }
        FreeChunk(pvChunk);
    }
    g_uiLiveArenas.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t NiLoadArena::GetLiveArenaCount() { return g_uiLiveArenas.load(std::memory_order_relaxed); }

bool NiLoadArena::AddChunk() {
    void* pvChunk = AllocateChunk(!m_kChunks.empty());
    if (!pvChunk) return false;
    {
        std::lock_guard<std::mutex> kLock(RegistryMutex());
        std::atomic<uint8_t>* pkEntry = PieceEntry(pvChunk, true);
        if (!pkEntry) {
            FreeChunk(pvChunk);
            return false;
        }
        pkEntry->store(1, std::memory_order_release);
    }
    m_kChunks.push_back(pvChunk);
    NiLoadArena* pkSelf = this;
    std::memcpy(pvChunk, &pkSelf, sizeof(pkSelf));
    m_pucNext = static_cast<uint8_t*>(pvChunk) + CHUNK_HEADER;
    m_pucEnd = static_cast<uint8_t*>(pvChunk) + CHUNK_BYTES;
#if NI_ARENA_ASAN
    // Nothing is handed out yet.
    ASAN_POISON_MEMORY_REGION(m_pucNext, CHUNK_BYTES - CHUNK_HEADER);
#endif
    return true;
}

void* NiLoadArena::Allocate(std::size_t uiBytes, std::size_t uiAlign) {
    if (uiBytes == 0 || uiBytes > MAX_BLOCK_BYTES) return nullptr;
    if (uiAlign < alignof(std::size_t)) uiAlign = alignof(std::size_t);
    auto kPlace = [&]() -> uint8_t* {
        if (!m_pucNext) return nullptr;
        const uintptr_t uiStart =
            (reinterpret_cast<uintptr_t>(m_pucNext) + BLOCK_HEADER + uiAlign - 1) & ~(uiAlign - 1);
        uint8_t* pucBlock = reinterpret_cast<uint8_t*>(uiStart);
        return pucBlock + uiBytes <= m_pucEnd ? pucBlock : nullptr;
    };
    uint8_t* pucBlock = kPlace();
    if (!pucBlock) {
        if (!AddChunk()) return nullptr;
        pucBlock = kPlace();
    }
    m_pucNext = pucBlock + uiBytes;
    m_uiLive.fetch_add(1, std::memory_order_relaxed);
#if NI_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(pucBlock - BLOCK_HEADER, BLOCK_HEADER + uiBytes);
    std::memcpy(pucBlock - BLOCK_HEADER, &uiBytes, sizeof(uiBytes));
#endif
    return pucBlock;
}

void NiLoadArena::Release() {
    if (m_uiLive.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

NiLoadArena* NiLoadArena::Owner(const void* pvAddress) {
    if (!pvAddress) return nullptr;
    std::atomic<uint8_t>* pkEntry = PieceEntry(pvAddress, false);
    if (!pkEntry || !pkEntry->load(std::memory_order_acquire)) return nullptr;
    const uintptr_t uiChunk = reinterpret_cast<uintptr_t>(pvAddress) & ~(CHUNK_BYTES - 1);
    NiLoadArena* pkArena = nullptr;
    std::memcpy(&pkArena, reinterpret_cast<const void*>(uiChunk), sizeof(pkArena));
    return pkArena;
}

bool NiLoadArena::Free(void* pvBlock) {
    NiLoadArena* pkArena = Owner(pvBlock);
    if (!pkArena) return false;
    pkArena->FreeBlock(pvBlock);
    return true;
}

void NiLoadArena::FreeBlock(void* pvBlock) {
#if NI_ARENA_ASAN
    uint8_t* pucHeader = static_cast<uint8_t*>(pvBlock) - BLOCK_HEADER;
    if (__asan_address_is_poisoned(pucHeader) || __asan_address_is_poisoned(pvBlock)) {
        std::fprintf(stderr, "NiLoadArena: free of %p, which is not a live block of the arena\n",
                     pvBlock);
        __sanitizer_print_stack_trace();
        std::abort();
    }
    std::size_t uiBytes = 0;
    std::memcpy(&uiBytes, pucHeader, sizeof(uiBytes));
    // Cleared first: what a freed block pointed to must not look held to leak checking.
    std::memset(pucHeader, 0, BLOCK_HEADER + uiBytes);
    ASAN_POISON_MEMORY_REGION(pucHeader, BLOCK_HEADER + uiBytes);
#else
    (void)pvBlock;
#endif
    if (m_uiLive.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void* NiLoadScratch::Allocate(std::size_t uiBytes) {
    constexpr std::size_t ALIGN = 16;
    uiBytes = uiBytes ? (uiBytes + ALIGN - 1) & ~(ALIGN - 1) : ALIGN;
    const bool bFits = m_pucNext && static_cast<std::size_t>(m_pucEnd - m_pucNext) >= uiBytes;
    if (!bFits && m_bLarge && uiBytes <= NiLoadArena::CHUNK_BYTES) {
        m_kChunks.push_back(nullptr);
        if (void* pvChunk = AllocateChunk(true)) {
            m_kChunks.back() = pvChunk;
            m_pucNext = static_cast<uint8_t*>(pvChunk);
            m_pucEnd = m_pucNext + NiLoadArena::CHUNK_BYTES;
        } else {
            m_kChunks.pop_back();
        }
    }
    if (!m_pucNext || static_cast<std::size_t>(m_pucEnd - m_pucNext) < uiBytes) {
        m_kHeapBlocks.push_back(nullptr);
        m_kHeapBlocks.back() = ::operator new(uiBytes, std::align_val_t{ALIGN});
        return m_kHeapBlocks.back();
    }
    void* pvBlock = m_pucNext;
    m_pucNext += uiBytes;
    return pvBlock;
}

void NiLoadScratch::Release() {
    for (void* pvChunk : m_kChunks) FreeChunk(pvChunk);
    for (void* pvBlock : m_kHeapBlocks) {
        if (pvBlock) ::operator delete(pvBlock, std::align_val_t{16});
    }
    std::vector<void*>().swap(m_kChunks);
    std::vector<void*>().swap(m_kHeapBlocks);
    m_pucNext = nullptr;
    m_pucEnd = nullptr;
}

